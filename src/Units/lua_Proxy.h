// The object through which a scene script talks to the program (the class "lua_Proxy",
// seen by the script as the global "Proxy"). The script stores the functions Init,
// Render and CameraChanged on it; the host calls Init once after loading the script,
// Render every frame and OnCameraChanged on camera changes, each running the script
// function in a fresh coroutine. The script reaches the scenes, the clock, tuning
// values and the program's message listeners through its methods.
//
// Ownership: the proxy belongs to its userdata (the state deletes it when closed); the
// main scene view made by GetScene belongs to the proxy, which deletes it with its
// handles in DeleteScene; views made by GetSceneByName belong to the script.
#pragma once

#include "Engine/Utils/Timers/LocalTimer.h"
#include "Units/LuaBinding.h"

#include <lua.hpp>

#include <climits>
#include <memory>
#include <string>
#include <vector>

class LuaCtrlValue;
class ProxyMessageListener;
class Scene;
class TuningControl;
class lua_Scene;

class lua_Proxy {
public:
    static const char className[];
    static const LuaBinding<lua_Proxy>::MethodEntry methods[];
    // Between two frames; later reports are dropped.
    static constexpr size_t kMaxChangedValues = 100;

    explicit lua_Proxy(lua_State* state);
    ~lua_Proxy();
    lua_Proxy(const lua_Proxy&) = delete;
    lua_Proxy& operator=(const lua_Proxy&) = delete;

    // --- host operations --------------------------------------------------------------------
    void SetMainScene(Scene* scene) { m_pMainScene = scene; }
    void SetTuningControl(TuningControl* tuning) { m_pTuning = tuning; }
    // A further scene the script reaches with GetSceneByName (name).
    void AddScene(Scene* scene, const std::string& name);
    // Once per frame: the handles' debug drawing, then Proxy.Render; the changed
    // values are forgotten afterwards.
    void Render(lua_State* state);
    // Proxy.CameraChanged, when the script defines it.
    static void OnCameraChanged(lua_State* state);
    void UpdateCtrlValues(lua_State* state);
    void OnValueChanged(const std::string& name);
    bool IsValueChanged(const std::string& name) const;
    void ClearChangedValues() { m_ChangedValues.clear(); }
    void SendMessage(const std::string& message);
    void AddMessageListener(ProxyMessageListener* listener);
    // The first occurrence.
    void RemoveMessageListener(ProxyMessageListener* listener);
    // Deletes the main scene view and its handles; nothing without one.
    void DeleteScene();
    lua_Scene* GetMainSceneView() const { return m_pMainSceneView; }
    size_t GetCtrlValueCount() const { return m_CtrlValues.size(); }

    // --- script methods, in table order -----------------------------------------------------
    int GetScene(lua_State* state);
    int RegisterInCtrl(lua_State* state);
    int GetTime(lua_State* state);
    int GetElapsedTime(lua_State* state);
    int GetCtrlValue(lua_State* state);
    int ValueChanged(lua_State* state);
    int GetSceneByName(lua_State* state);
    int SendMessage(lua_State* state);

private:
    struct SceneEntry {
        Scene* scene;
        lua_Scene* view;
        // Keeps the script-owned view alive while the proxy answers it.
        int reference;
        std::string name;
    };

    // Makes a view of the scene through the binding and stores it as the global of the
    // name; answers the view (on top of the stack) and the reference kept to it, or
    // null with nil on top.
    lua_Scene* MakeView(lua_State* state, Scene* scene, const std::string& name, int& reference);
    // A failure of Render's script call, logged unless the last frame failed alike.
    void ReportRenderFailure(const char* format, std::string_view text);

    Scene* m_pMainScene = nullptr;
    std::string m_MainSceneName = "MainScene";
    bool m_bMainSceneBound = false;
    std::vector<std::unique_ptr<LuaCtrlValue>> m_CtrlValues;
    TuningControl* m_pTuning = nullptr;
    lua_Scene* m_pMainSceneView = nullptr;
    int m_MainSceneViewReference = LUA_NOREF;
    lua_State* m_pState;
    CLocalTimer m_Timer;
    int m_LastStackHeight = INT_MAX;
    std::vector<std::string> m_ChangedValues;
    std::vector<SceneEntry> m_Scenes;
    std::vector<ProxyMessageListener*> m_MessageListeners;
    // The last failure Render logged: its line and text; empty after a frame that ran.
    std::string m_LastRenderFailure;
};
