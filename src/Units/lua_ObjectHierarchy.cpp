// The tree methods of a scene-object handle: linking, unlinking, copies, the parent's
// name and the subtree written to the log.
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Units/LuaStack.h"
#include "Units/lua_Object.h"

#include <utility>
#include <vector>

namespace {

bool IsSelfOrAncestor(const Object* candidate, const Object* of)
{
    for (const Object* node = of; node != nullptr; node = node->GetParent())
        if (node == candidate)
            return true;
    return false;
}

// The subtree in depth-first order (each parent followed at once by its first child's
// subtree), each with its depth below `root`.
void CollectSubtree(Object* root, int depth, std::vector<std::pair<Object*, int>>& out)
{
    out.emplace_back(root, depth);
    for (Object* child : root->GetChildren())
        CollectSubtree(child, depth + 1, out);
}

} // namespace

lua_Object* lua_Object::PopLinkedHandle(lua_State* state, const char* method)
{
    lua_Object* child = LuaBinding<lua_Object>::Check(state, -1);
    if (m_pObject == nullptr || child == nullptr) {
        LogPrintf("lua_Object::%s wrong argument passed\n", method);
        return nullptr;
    }
    lua_pop(state, 1);
    if (child->m_pObject == nullptr) {
        LogPrintf("lua_Object::%s lua_Object does not have attached Object\n", method);
        return nullptr;
    }
    return child;
}

// The child keeps its place in the world: local x old parent's world x inverse of the
// new parent's world (row vectors).
void lua_Object::Reparent(Object* child, Object* newParent)
{
    D3DXMATRIX oldParentWorld;
    D3DXMatrixIdentity(&oldParentWorld);
    if (child->GetParent() != nullptr)
        oldParentWorld = child->GetParent()->GetWorldMatrix();
    D3DXMATRIX inverse;
    D3DXMatrixIdentity(&inverse);
    D3DXMatrixInverse(&inverse, nullptr, &newParent->GetWorldMatrix());
    child->SetLocalMatrix(child->GetLocalMatrix() * oldParentWorld * inverse);
    newParent->AddChild(child);
}

int lua_Object::Link(lua_State* state)
{
    lua_Object* child = PopLinkedHandle(state, "Link");
    if (child == nullptr)
        return 0;
    Object* object = child->m_pObject;
    // A node linked under itself or its own subtree would make the tree a cycle, which
    // every later update would walk for ever.
    if (IsSelfOrAncestor(object, m_pObject)) {
        LogPrintf("lua_Object::Link \"%s\" can't be linked under itself or its own child \"%s\"\n",
                  object->GetName().c_str(), m_pObject->GetName().c_str());
        return 0;
    }
    Reparent(object, m_pObject);
    return 0;
}

int lua_Object::Unlink(lua_State* state)
{
    lua_Object* child = PopLinkedHandle(state, "Unlink");
    if (child == nullptr || m_pScene == nullptr)
        return 0;
    m_pObject->RemoveChild(child->m_pObject);
    Reparent(child->m_pObject, m_pScene->GetRoot());
    return 0;
}

int lua_Object::Clone(lua_State* state)
{
    if (!HasSceneObject("Clone"))
        return 0;
    std::string suffix;
    if (!PopString(state, -1, suffix) || m_pScene == nullptr) {
        LogPrintf("Object Error: bad parameters at function lua_Object::Clone\n");
        LogObjectName();
        return 0;
    }
    auto* copy = new Object(*m_pObject, m_pObject->GetName() + suffix);
    m_pScene->AddObject(copy);
    // A name the scene holds already: the scene logged it and left the copy to us.
    if (m_pScene->GetObject(copy->GetName(), Object::kTypeObject) != copy)
        delete copy;
    return 0;
}

int lua_Object::GetParentName(lua_State* state)
{
    const Object* parent = HasSceneObject("GetParentName") ? m_pObject->GetParent() : nullptr;
    if (parent != nullptr)
        lua_pushstring(state, parent->GetName().c_str());
    else
        lua_pushstring(state, m_pObject != nullptr ? m_pObject->GetParentName().c_str() : "");
    return 1;
}

int lua_Object::PrintHierarchyToLog(lua_State*)
{
    if (!HasSceneObject("PrintHierarchyToLog"))
        return 0;
    std::vector<std::pair<Object*, int>> subtree;
    CollectSubtree(m_pObject, 0, subtree);
    LogPrintf("Hierarchy.\n");
    for (const auto& [object, depth] : subtree) {
        for (int level = 0; level < depth; ++level)
            LogPrintf("-");
        LogPrintf("\"%s\"\n", object->GetName().c_str());
    }
    return 0;
}
