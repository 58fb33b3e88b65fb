/*
 * Lists a subtree level by level with a first-in, first-out queue; the root is dereferenced at
 * once and must not be null.
 */
#include "Units/ObjectTreeListing.h"

#include "Engine/Scene/Object.h"

#include <deque>

std::vector<Object*> ListBreadthFirst(Object* root)
{
    std::vector<Object*> listed;
    std::deque<Object*> waiting{root};
    while (!waiting.empty()) {
        Object* node = waiting.front();
        waiting.pop_front();
        listed.push_back(node);
        waiting.insert(waiting.end(), node->GetChildren().begin(), node->GetChildren().end());
    }
    return listed;
}
