// The unit's behaviour coroutines and its per-frame update.
#include "Units/Unit.h"

#include "Units/AnimationController.h"
#include "Units/UnitManager.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Object.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <cstdio>

namespace {

// lua_tostring gives null for nil, a boolean or a table, hence the fallback. The text belongs to
// Lua, so use it while the value is still on the stack.
const char* ErrorText(lua_State* state, int index)
{
    const char* text = lua_tostring(state, index);
    return text != nullptr ? text : "(error object is not a string)";
}

// Pushes coroutine.<field>, or nil when the coroutine library is missing.
void PushCoroutineFunction(lua_State* state, const char* field)
{
    lua_getglobal(state, "coroutine");
    if (lua_istable(state, -1))
        lua_getfield(state, -1, field);
    else
        lua_pushnil(state);
    // Drops the table from below the result, so either branch leaves exactly one value.
    lua_remove(state, -2);
}

} // namespace

bool CUnit::CreateCoroutine(lua_State* state, const std::string& functionName)
{
    return MakeCoroutine(state, functionName, m_Name + "_coroutine",
                         "Error in CUnit::CreateCoroutine (unit: %s, coroutine: %s).\n");
}

bool CUnit::AddCoroutine(lua_State* state, const std::string& functionName)
{
    constexpr size_t kGlobalNameSize = 512;
    char globalName[kGlobalNameSize];
    // The number is the list size plus one: a unit "guard" with one coroutine gets
    // "guard_coroutine2". Names over 511 characters are cut.
    std::snprintf(globalName, sizeof globalName, "%s_coroutine%zd", m_Name.c_str(),
                  static_cast<ssize_t>(m_Coroutines.size() + 1));
    return MakeCoroutine(state, functionName, globalName,
                         "Error in CUnit::AddCoroutine (unit: %s, coroutine: %s).\n");
}

bool CUnit::MakeCoroutine(lua_State* state, const std::string& functionName, const std::string& globalName,
                          const char* errorFormat)
{
    PushCoroutineFunction(state, "create");
    // The function is looked up through the unit's script object, so its methods and its
    // own fields both serve; anything that cannot be indexed gives nil and a logged error.
    lua_getglobal(state, m_Name.c_str());
    if (lua_istable(state, -1) || lua_isuserdata(state, -1))
        lua_getfield(state, -1, functionName.c_str());
    else
        lua_pushnil(state);
    lua_remove(state, -2);
    // Replaces the create function and its argument with one value, the thread or the error
    // object. A missing create or unit function ends here as a caught error.
    const bool created = lua_pcall(state, 1, 1, 0) == 0;
    if (!created) {
        LogPrintf(errorFormat, m_Name.c_str(), functionName.c_str());
        LogPrintf("LUA: %s\n", ErrorText(state, -1));
    }
    lua_pushvalue(state, -1);
    lua_setglobal(state, globalName.c_str());
    const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
    // The entry is filed even after a failure, with the error object in the thread's place; the
    // first resume then raises, and ResumeCoroutines marks the entry stopped.
    m_Coroutines.push_back({globalName, reference, false});
    return created;
}

void CUnit::ReleaseCoroutines(lua_State* state)
{
    for (const UnitCoroutine& coroutine : m_Coroutines)
        luaL_unref(state, LUA_REGISTRYINDEX, coroutine.ref);
    m_Coroutines.clear();
}

void CUnit::PushScriptObject(lua_State* state)
{
    // -1 is also LUA_REFNIL, which luaL_ref gives for nil: while the global is unset, each call
    // looks it up again and pushes nil.
    if (m_LuaRef == -1) {
        lua_getglobal(state, m_Name.c_str());
        m_LuaRef = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, m_LuaRef);
}

void CUnit::ResumeCoroutines(lua_State* state)
{
    for (UnitCoroutine& coroutine : m_Coroutines) {
        if (coroutine.stopped)
            continue;
        const int top = lua_gettop(state);
        if (m_pManager != nullptr && m_pManager->GetResumeRef() != -1)
            lua_rawgeti(state, LUA_REGISTRYINDEX, m_pManager->GetResumeRef());
        else
            PushCoroutineFunction(state, "resume");
        lua_rawgeti(state, LUA_REGISTRYINDEX, coroutine.ref);
        // Passed on every resume: the coroutine's function gets it as its first argument, and
        // later each yield returns it.
        PushScriptObject(state);
        int errorIndex = 0;
        // A raised error lies on top of the stack. A coroutine that failed or had already ended
        // makes resume return just false and a message: with top at 5, the boolean is at 6 and the
        // message at 7. Yielded values follow a true and are no error.
        if (lua_pcall(state, 2, LUA_MULTRET, 0) != 0)
            errorIndex = -1;
        else if (lua_gettop(state) - top == 2 && lua_isboolean(state, top + 1) &&
                 !lua_toboolean(state, top + 1))
            errorIndex = top + 2;
        if (errorIndex != 0) {
            LogPrintf("Error while updating units (coroutine %s).\n", coroutine.name.c_str());
            LogPrintf("LUA: %s\n", ErrorText(state, errorIndex));
            coroutine.stopped = true;
        }
        // Drops the yielded values, however many, so nothing builds up between coroutines.
        lua_settop(state, top);
    }
}

// Culling settles m_bInFrustum before RefreshUnskinnedHierarchy reads it. The debug strings are
// cleared after drawing, even with debug output off, so they don't pile up.
void CUnit::Update(lua_State* state)
{
    UpdateAnimationSet();
    ResumeCoroutines(state);
    if (m_bUseFrustumCulling)
        ApplyFrustumCulling();
    RefreshUnskinnedHierarchy();
    UpdateSpeedDependentAnimations();
    UpdateCollisionAnimation();
    DrawDebugInfo();
    m_DebugStrings.clear();
}

void CUnit::ApplyFrustumCulling()
{
    m_bInFrustum = TestFrustum();
    if (m_pMeshObject != nullptr)
        m_pMeshObject->SetVisible(m_bInFrustum, true);
    m_pAnimationController->SetSkinningEnabled(m_bInFrustum);
}

// A mesh the processor skins takes its bones' matrices of this frame: the dummy's
// hierarchy is brought up to date now, with the skinning held so that it runs once.
void CUnit::RefreshUnskinnedHierarchy()
{
    if (m_pMeshObject == nullptr || m_pDummyObject == nullptr)
        return;
    if (!m_pMeshObject->IsVisible() || !m_bInFrustum)
        return;
    bool processorSkinned = false;
    for (int index = 0; index < m_pMeshObject->GetMeshCount(); ++index)
        processorSkinned = processorSkinned || !m_pMeshObject->GetMesh(index)->IsSkinning();
    if (!processorSkinned)
        return;
    m_pAnimationController->SetSkinningEnabled(false);
    D3DXMATRIX parentWorld;
    D3DXMatrixIdentity(&parentWorld);
    if (Object* parent = m_pDummyObject->GetParent())
        parentWorld = parent->GetWorldMatrix();
    m_pDummyObject->UpdateTransform(parentWorld);
    m_pDummyObject->UpdateHierarchy();
    // Only units in the frustum get here, so switching skinning back on agrees with
    // ApplyFrustumCulling.
    m_pAnimationController->SetSkinningEnabled(true);
}
