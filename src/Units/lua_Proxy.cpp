/*
 * Runs the script's per-frame and camera callbacks and keeps the state shared between host and
 * script: scene views, tuning values, changed value names and message listeners. Names reported
 * through OnValueChanged gather until Render has run the script, then they are cleared. Callback
 * errors end as log lines, and the Lua stack is put back to its entry height after each callback.
 * Teardown needs the Lua state given to the constructor, which must therefore still be usable when
 * the proxy is destroyed.
 */
#include "Units/lua_Proxy.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Units/LuaCtrlValue.h"
#include "Units/LuaStack.h"
#include "Units/ProxyMessageListener.h"
#include "Units/ScriptCoroutine.h"
#include "Units/lua_Scene.h"

#include <algorithm>

namespace {

constexpr ScriptFunctionCall kRenderCall{"Proxy", "Render", "Proxy_Coroutine", true, false};
constexpr ScriptFunctionCall kCameraChangedCall{"Proxy", "CameraChanged", "Proxy_Coroutine", true, true};

} // namespace

const char lua_Proxy::className[] = "lua_Proxy";

// The order is the script interface.
const LuaBinding<lua_Proxy>::MethodEntry lua_Proxy::methods[] = {
    {"GetScene", &lua_Proxy::GetScene},
    {"RegisterInCtrl", &lua_Proxy::RegisterInCtrl},
    {"GetTime", &lua_Proxy::GetTime},
    {"GetElapsedTime", &lua_Proxy::GetElapsedTime},
    {"GetCtrlValue", &lua_Proxy::GetCtrlValue},
    {"ValueChanged", &lua_Proxy::ValueChanged},
    {"GetSceneByName", &lua_Proxy::GetSceneByName},
    {"SendMessage", &lua_Proxy::SendMessage},
    {nullptr, nullptr},
};

lua_Proxy::lua_Proxy(lua_State* state) : m_pState(state), m_Timer(1.0f, 0.0, GetGlobalTimer())
{
    // OnValueChanged stops at the same limit and clear keeps the capacity, so the vector does not
    // reallocate while names are collected.
    m_ChangedValues.reserve(kMaxChangedValues);
}

lua_Proxy::~lua_Proxy()
{
    // The main view goes first, as its handles are removed through the Lua state. For the other
    // scenes only the registry reference is released, because their views belong to the script;
    // luaL_unref ignores the LUA_NOREF of a scene that has no view yet.
    DeleteScene();
    m_CtrlValues.clear();
    for (const SceneEntry& entry : m_Scenes)
        luaL_unref(m_pState, LUA_REGISTRYINDEX, entry.reference);
    LogPrintf("Lua proxy deleted.\n");
}

void lua_Proxy::AddScene(Scene* scene, const std::string& name)
{
    m_Scenes.push_back({scene, nullptr, LUA_NOREF, name});
}

void lua_Proxy::DeleteScene()
{
    if (m_pMainSceneView == nullptr)
        return;
    const int entry = lua_gettop(m_pState);
    // The handles are deleted while their view still exists, and Detach uses the reference before
    // it is reset. Clearing the pointer makes a second call, such as the destructor's, return at
    // once.
    m_pMainSceneView->DeleteLuaObjects(m_pState);
    LuaBinding<lua_Scene>::Detach(m_pState, m_MainSceneViewReference);
    delete m_pMainSceneView;
    m_pMainSceneView = nullptr;
    m_MainSceneViewReference = LUA_NOREF;
    CheckStackSize(m_pState, "lua_Proxy::DeleteScene", entry);
}

// Coroutine errors never leave here: each ends in a log line.
void lua_Proxy::Render(lua_State* state)
{
    if (m_pMainSceneView != nullptr)
        m_pMainSceneView->DrawDebugInfo();
    const int entry = lua_gettop(state);
    // INT_MAX marks the first frame, which has nothing to compare with. A height going from 3 to 4
    // is logged once; 4 then becomes the new baseline.
    if (m_LastStackHeight != INT_MAX && entry != m_LastStackHeight)
        LogPrintf("ERROR stack size is changing.");
    m_LastStackHeight = entry;
    std::string_view error;
    switch (RunInFreshCoroutine(state, kRenderCall, 0, error)) {
    case ECoroutineOutcome::CallFailed:
        ReportRenderFailure("LUA: %.*s\n", error);
        break;
    case ECoroutineOutcome::ScriptFailed:
        ReportRenderFailure("Proxy:Render() failed : %.*s\n", error);
        break;
    case ECoroutineOutcome::Finished:
    case ECoroutineOutcome::NotDefined:
        // A frame that ran, or a script without Render, forgets the last failure, so the same
        // error is logged again if it returns later.
        m_LastRenderFailure.clear();
        break;
    }
    lua_settop(state, entry);
    // Cleared after the script ran, even if it failed, so a name is visible to one Render call
    // only.
    m_ChangedValues.clear();
}

// A broken Render fails every frame with the same text: the first is enough.
void lua_Proxy::ReportRenderFailure(const char* format, std::string_view text)
{
    const std::string_view line(format);
    // Compares against format plus text without building the joined string. "LUA: %.*s\n" has 10
    // characters, so with a 20 character error the stored line must be 30 long, start with the
    // format and end with the error.
    if (m_LastRenderFailure.size() == line.size() + text.size() && m_LastRenderFailure.starts_with(line) &&
        m_LastRenderFailure.ends_with(text))
        return;
    m_LastRenderFailure.assign(line).append(text);
    LogPrintf(format, static_cast<int>(text.size()), text.data());
}

void lua_Proxy::OnCameraChanged(lua_State* state)
{
    const int entry = lua_gettop(state);
    std::string_view error;
    const ECoroutineOutcome outcome = RunInFreshCoroutine(state, kCameraChangedCall, 0, error);
    // A script without CameraChanged is passed over silently. Unlike Render, a repeated failure is
    // logged every time.
    if (outcome == ECoroutineOutcome::CallFailed || outcome == ECoroutineOutcome::ScriptFailed)
        LogPrintf("LUA: %.*s\n", static_cast<int>(error.size()), error.data());
    lua_settop(state, entry);
    CheckStackSize(state, "lua_Proxy::OnCameraChanged", entry);
}

void lua_Proxy::UpdateCtrlValues(lua_State* state)
{
    for (const auto& value : m_CtrlValues)
        value->Update(state);
}

void lua_Proxy::OnValueChanged(const std::string& name)
{
    // Duplicates are kept and each takes one of the 100 places. IsValueChanged answers false for a
    // name that was dropped.
    if (m_ChangedValues.size() < kMaxChangedValues)
        m_ChangedValues.push_back(name);
}

bool lua_Proxy::IsValueChanged(const std::string& name) const
{
    return std::find(m_ChangedValues.begin(), m_ChangedValues.end(), name) != m_ChangedValues.end();
}

void lua_Proxy::SendMessage(const std::string& message)
{
    // A listener must not add or remove listeners from OnMessage, since changing the vector
    // invalidates the iterators of this loop.
    for (ProxyMessageListener* listener : m_MessageListeners)
        listener->OnMessage(message);
}

void lua_Proxy::AddMessageListener(ProxyMessageListener* listener)
{
    // The pointer is neither owned nor checked: it must not be null and must be removed before the
    // listener dies. One added twice gets each message twice and needs two removals.
    m_MessageListeners.push_back(listener);
}

void lua_Proxy::RemoveMessageListener(ProxyMessageListener* listener)
{
    const auto found = std::find(m_MessageListeners.begin(), m_MessageListeners.end(), listener);
    if (found != m_MessageListeners.end())
        m_MessageListeners.erase(found);
}
