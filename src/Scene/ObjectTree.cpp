#include "Engine/Scene/ObjectTree.h"

#include "Engine/Scene/Object.h"

size_t CollectObjectTree(Object* object, std::vector<Object*>& list)
{
    list.push_back(object);
    // Indices, not iterators: the list grows while it is walked.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == nullptr)
            continue;
        for (Object* child : list[i]->GetChildren())
            list.push_back(child);
    }
    return list.size();
}
