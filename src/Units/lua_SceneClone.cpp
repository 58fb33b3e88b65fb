// Copies of a unit's hierarchy for a scene script: every geometry object under the
// unit's root, renamed so that bone names keep their "_Dummy01" / "_Bip01" ending.
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Units/LuaStack.h"
#include "Units/ObjectTreeListing.h"
#include "Units/lua_Scene.h"

#include <map>
#include <regex>
#include <vector>

namespace {

// "<unit>_Dummy01" becomes "<unit><suffix>_Dummy01", and so for "_Bip01"; any other
// name keeps the clone's own (name + suffix).
void NameClone(GeomObject& clone, const std::string& sourceName, const std::string& suffix)
{
    // Compiled once, on first use. The whole name must match and at least one character must come
    // before the ending: with the suffix "_2", "Orc_Dummy01" splits into "Orc" and "_Dummy01" and
    // becomes "Orc_2_Dummy01", while "Orc_Head" is left alone.
    static const std::regex boneName("(.+)(_Dummy01|_Bip01)", std::regex::ECMAScript);
    std::smatch parts;
    if (std::regex_match(sourceName, parts, boneName))
        clone.SetName(parts[1].str() + suffix + parts[2].str());
}

} // namespace

// Takes an object name, a suffix and an optional boolean, and returns the name with the suffix
// appended. On an error it returns nothing.
int lua_Scene::CloneUnitObject(lua_State* state)
{
    bool copyVertexData = true;
    // The optional flag is recognised by its type. When it is left out the suffix is already on
    // top and vertex data is copied.
    if (lua_gettop(state) > 0 && lua_type(state, -1) == LUA_TBOOLEAN)
        PopBoolean(state, copyVertexData);
    std::string suffix;
    std::string objectName;
    if (!PopString(state, -1, suffix)) {
        LogPrintf("Error at function Scene::CloneUnitObject bad parameter 2, expected string.\n");
        return 0;
    }
    if (!PopString(state, -1, objectName)) {
        LogPrintf("Error at function Scene::CloneUnitObject bad parameter 1, expected string.\n");
        return 0;
    }
    GeomObject* object = m_pScene != nullptr ? m_pScene->GetGeomObject(objectName) : nullptr;
    // Copying starts at the object's parent, so an object without one is refused. The object's
    // siblings are therefore copied along with it.
    if (object == nullptr || object->GetParent() == nullptr) {
        LogPrintf("Error at function Scene::CloneUnitObject. Failed to find unit object %s in scene.\n",
                  objectName.c_str());
        return 0;
    }
    CloneHierarchy(object->GetParent(), suffix, copyVertexData);
    lua_pushstring(state, (objectName + suffix).c_str());
    return 1;
}

void lua_Scene::CloneHierarchy(Object* root, const std::string& suffix, bool copyVertexData)
{
    std::map<const Object*, GeomObject*> clones;
    // Breadth-first order visits a parent before its children, so a copied parent is already in
    // the map when its children look it up.
    for (Object* source : ListBreadthFirst(root)) {
        if (source->GetType() != Object::kTypeGeomObject)
            continue;
        // A child goes under its parent's copy if there is one, otherwise under the original
        // parent. For a non-geometry root R with A below it and B below A, the copy of A hangs
        // under R and the copy of B under the copy of A.
        const auto parentClone = clones.find(source->GetParent());
        Object* parent = parentClone != clones.end() ? parentClone->second : source->GetParent();
        GeomObject* clone = static_cast<GeomObject*>(source)->Clone(suffix, m_pScene, parent, true,
                                                                    copyVertexData, false, false);
        if (parent != nullptr)
            parent->AddChild(clone);
        // Done before AddObject, so the scene receives the clone under its final name.
        NameClone(*clone, source->GetName(), suffix);
        clones[source] = clone;
        m_pScene->AddObject(clone);
    }
    // Skinned meshes look for their bones under the copies' names.
    for (const auto& [source, clone] : clones)
        for (int mesh = 0; mesh < clone->GetMeshCount(); ++mesh)
            clone->GetMesh(mesh)->AppendBoneNameSuffix(suffix);
}
