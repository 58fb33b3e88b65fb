// The scene script's proxy: the script functions the host runs, tuning values, scenes
// by name, messages; and the state scene scripts run in.
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/SimpleMesh.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "SceneScriptFixture.h"
#include "Units/ProxyMessageListener.h"
#include "UnitsTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using UnitsTest::LogMark;
using UnitsTest::SceneScriptFixture;

class LuaProxyTest : public SceneScriptFixture {};

TEST_F(LuaProxyTest, CameraChangedRunsOnlyWhenDefined)
{
    // A marker on the stack: the height must still be 1 after each host call, whether or not a
    // script function ran.
    lua_pushinteger(state, 7);
    const LogMark log;
    lua_Proxy::OnCameraChanged(state);
    EXPECT_EQ(lua_gettop(state), 1);
    // CameraChanged is optional, so its absence is silent, unlike a missing Init, which is logged.
    EXPECT_EQ(log.NewMessages(), "");

    // Storing self lets the test see that the host passes the Proxy as receiver, as a colon call
    // would.
    ASSERT_EQ(Run("function Proxy:CameraChanged() Changes = (Changes or 0) + 1; Self = self end"), "");
    lua_Proxy::OnCameraChanged(state);
    lua_Proxy::OnCameraChanged(state);
    EXPECT_EQ(lua_gettop(state), 1);
    EXPECT_EQ(Number("Changes"), 2.0);
    EXPECT_EQ(Run("assert(rawequal(Self, Proxy))"), "");
}

TEST_F(LuaProxyTest, InitAnswersWhetherTheScriptRan)
{
    {
        const LogMark log;
        // Each failing case has its own block, so that its LogMark sees only the messages of that
        // call.
        EXPECT_FALSE(Init(state)) << "no Init defined";
        EXPECT_NE(log.NewMessages().find("LUA: "), std::string::npos);
    }
    ASSERT_EQ(Run("function Proxy:Init() error('no scene today') end"), "");
    {
        const LogMark log;
        EXPECT_FALSE(Init(state));
        EXPECT_NE(log.NewMessages().find("no scene today"), std::string::npos) << log.NewMessages();
    }
    // Init runs where it may yield. The yield counts as success and nothing resumes it, so Resumed
    // stays nil and the joined text is "true" .. "nil".
    ASSERT_EQ(Run("function Proxy:Init() Started = true; coroutine.yield(); Resumed = true end"), "");
    EXPECT_TRUE(Init(state));
    EXPECT_EQ(Text("tostring(Started) .. tostring(Resumed)"), "truenil") << "a yield ends the call";
    EXPECT_EQ(lua_gettop(state), 0);
}

TEST_F(LuaProxyTest, RegisterInCtrlBindsATuningValue)
{
    TuningControl tuning;
    proxy->SetTuningControl(&tuning);
    // The arguments tie the script global Speed to the tuning value, which is filed under the
    // prefix "LuaVariables.", and name the function to call with it.
    ASSERT_EQ(Run("function OnSpeed(value) Seen = value end\n"
                  "Proxy:RegisterInCtrl('Speed', 'Bird.Speed', true, 'OnSpeed')"),
              "");
    EXPECT_TRUE(tuning.HasParameter("LuaVariables.Bird.Speed"));
    EXPECT_EQ(Number("Speed"), 0.0);
    // The callback has already run once during registration, with the starting value 0; otherwise
    // Seen would be nil.
    EXPECT_EQ(Number("Seen"), 0.0);
    // The callback's coroutine is kept in a global made of its name and "_coroutine", the name
    // that the error message below shows.
    EXPECT_EQ(Text("type(OnSpeed_coroutine)"), "thread");

    *tuning.GetValuePtr("LuaVariables.Bird.Speed") = 3.0f;
    // Writing the tuning value alone doesn't reach the script; this call copies it into the global
    // and runs the callback.
    proxy->UpdateCtrlValues(state);
    EXPECT_EQ(Number("Speed"), 3.0);
    EXPECT_EQ(Number("Seen"), 3.0);
    EXPECT_EQ(Number("Proxy:GetCtrlValue('LuaVariables.Bird.Speed')"), 3.0) << "read as given";
    // GetCtrlValue adds no prefix, so this asks for a different parameter. Asking also creates it,
    // with the value 0, as the next check shows.
    EXPECT_EQ(Number("Proxy:GetCtrlValue('Bird.Speed')"), 0.0);
    EXPECT_TRUE(tuning.HasParameter("Bird.Speed"));

    const LogMark log;
    ASSERT_EQ(Run("function OnSpeed(value) error('too fast') end"), "");
    // The tuning value hasn't changed since the last update, yet the callback runs again, and in
    // its new definition. Its error is logged and doesn't reach the host.
    proxy->UpdateCtrlValues(state);
    EXPECT_NE(
        log.NewMessages().find("Error while updating ctrl values (coroutine OnSpeed_coroutine).\nLUA: "),
        std::string::npos)
        << log.NewMessages();
    EXPECT_EQ(lua_gettop(state), 0);
}

TEST_F(LuaProxyTest, TuningMethodsWithoutATuningTree)
{
    const LogMark log;
    // Without a tuning tree the methods log a line and answer nil, so the script itself runs to
    // its end.
    EXPECT_EQ(Run("Proxy:RegisterInCtrl('Speed', 'Bird.Speed', true, 'OnSpeed')\n"
                  "assert(Proxy:GetCtrlValue('x') == nil and Proxy:ValueChanged('x') == nil)"),
              "");
    EXPECT_EQ(log.NewMessages(), "Error at function lua_Proxy::RegisterInCtrl TunningControl is not set.\n"
                                 "Error at function lua_Proxy::GetCtrlValue TunningControl is not set.\n"
                                 "Error at function lua_Proxy::ValueChanged TunningControl is not set.\n");
    // The refused registration leaves nothing behind, neither an entry in the proxy nor the global
    // Speed.
    EXPECT_EQ(proxy->GetCtrlValueCount(), 0u);
    EXPECT_EQ(Text("tostring(Speed)"), "nil");
}

TEST_F(LuaProxyTest, ChangedValuesHoldAHundredNamesAFrame)
{
    TuningControl tuning;
    proxy->SetTuningControl(&tuning);
    // Fills the list to its limit with Value0 to Value99, so the next name is the first without
    // room and is dropped.
    for (size_t i = 0; i < lua_Proxy::kMaxChangedValues; ++i)
        proxy->OnValueChanged("Value" + std::to_string(i));
    proxy->OnValueChanged("OneTooMany");
    EXPECT_FALSE(proxy->IsValueChanged("OneTooMany"));
    EXPECT_EQ(Run("assert(Proxy:ValueChanged('Value99') and not Proxy:ValueChanged('OneTooMany'))"), "");

    ASSERT_EQ(Run("function Proxy:Render() end"), "");
    // Rendering ends the frame and empties the list, after which the name refused before fits in.
    proxy->Render(state);
    EXPECT_FALSE(proxy->IsValueChanged("Value0"));
    proxy->OnValueChanged("OneTooMany");
    EXPECT_TRUE(proxy->IsValueChanged("OneTooMany"));
}

TEST_F(LuaProxyTest, ScenesByNameAreMadeOnce)
{
    proxy->AddScene(scene.get(), "Second");
    // Clearing the global and collecting must not lead to a second handle for the same scene.
    // rawequal compares identity, so an equal but newly made handle would fail. An unknown name
    // answers nil.
    EXPECT_EQ(
        Run("local a = Proxy:GetSceneByName('Second')\n"
            "Second = nil; collectgarbage('collect')\n"
            "assert(rawequal(Proxy:GetSceneByName('Second'), a))\n"
            "assert(Proxy:GetSceneByName('Third') == nil)\n"
            "assert(rawequal(Proxy:GetScene(), Proxy:GetScene()) and rawequal(MainScene, Proxy:GetScene()))\n"
            "assert(a:GetObject('Door01'):GetName() == 'Door01')"),
        "");
}

// A broken Render must not fill the log: one line per run of frames failing alike.
TEST_F(LuaProxyTest, RenderFailuresAreLoggedOncePerRun)
{
    // Level 0 keeps the script position out of the message, so the error text is exactly the
    // string in Failure.
    ASSERT_EQ(Run("function Proxy:Render() if Failure then error(Failure, 0) end end"), "");
    struct Frame {
        const char* failure;
        bool logged;
    };
    // "boom" is logged once and its repeats are silent; "bang" is a different text and is logged.
    // The frame with false succeeds and ends the run, so the same "bang" is logged again after it.
    const Frame frames[] = {{"'boom'", true}, {"'boom'", false}, {"'boom'", false}, {"'bang'", true},
                            {"false", false}, {"'bang'", true},  {"'bang'", false}};
    for (const Frame& frame : frames) {
        ASSERT_EQ(Run(std::string("Failure = ") + frame.failure), "");
        const LogMark log;
        proxy->Render(state);
        EXPECT_EQ(log.Count("Proxy:Render() failed : "), frame.logged ? 1u : 0u) << frame.failure;
    }

    // A missing Render follows the same rule: three failing frames, one line.
    ASSERT_EQ(Run("Proxy.Render = nil"), "");
    const LogMark log;
    for (int frame = 0; frame < 3; ++frame)
        proxy->Render(state);
    EXPECT_EQ(log.Count("LUA: "), 1u) << log.NewMessages();
    EXPECT_EQ(lua_gettop(state), 0);
}

// The host's calls run under lua_pcall: a script that replaced what they use gets a
// logged error, not one that would end the program.
TEST_F(LuaProxyTest, HostCallsSurviveReplacedGlobals)
{
    // The originals are kept under other names, since the script can't get them back once the
    // globals are replaced.
    ASSERT_EQ(Run("OriginalProxy = Proxy; OriginalCoroutine = coroutine"), "");
    for (const char* replacement :
         {"coroutine = nil", "Proxy = 5", "setmetatable(_G, {__newindex = error})"}) {
        // Render is defined first, because after "Proxy = 5" there would be no table to put it in.
        // The metatable case makes each assignment to a new global raise an error.
        ASSERT_EQ(Run(std::string("function Proxy:Render() end; ") + replacement), "");
        const LogMark log;
        proxy->Render(state);
        lua_Proxy::OnCameraChanged(state);
        EXPECT_FALSE(Init(state)) << replacement;
        EXPECT_GE(log.Count("LUA: "), 2u) << replacement;
        EXPECT_EQ(lua_gettop(state), 0) << replacement;
        // Undoes all three replacements whichever one was made, so each case starts from the same
        // globals.
        ASSERT_EQ(Run("setmetatable(_G, nil); Proxy = OriginalProxy; coroutine = OriginalCoroutine"), "");
    }
}

TEST_F(LuaProxyTest, MessagesReachTheListenersInOrder)
{
    // Both listeners write to one shared list, and the name in front of each message shows who
    // heard it and in which order.
    struct Listener : ProxyMessageListener {
        explicit Listener(std::vector<std::string>& heard, const char* name) : heard(heard), name(name) {}
        void OnMessage(const std::string& message) override { heard.push_back(name + message); }
        std::vector<std::string>& heard;
        std::string name;
    };
    // Declared before the listeners, which hold a reference to it and so must not outlive it.
    std::vector<std::string> heard;
    Listener first(heard, "1:");
    Listener second(heard, "2:");
    proxy->AddMessageListener(&first);
    proxy->AddMessageListener(&second);
    ASSERT_EQ(Run("Proxy:SendMessage('door open')"), "");
    proxy->RemoveMessageListener(&first);
    // The number reaches the listener as the text "12", and only the second listener is left to
    // hear it.
    ASSERT_EQ(Run("Proxy:SendMessage(12)"), "");
    EXPECT_EQ(heard, (std::vector<std::string>{"1:door open", "2:door open", "2:12"}));
}

TEST_F(LuaProxyTest, TimeRunsOnTheFrameTimer)
{
    const double start = Number("Proxy:GetTime()");
    // The timer is set by hand, so the result doesn't depend on how long the test takes.
    GetGlobalTimer()->SetTime(2.5f);
    EXPECT_NEAR(Number("Proxy:GetTime()") - start, 2.5, 1e-5);
}

TEST_F(LuaProxyTest, RenderDrawsTheCubesOfHandlesWithDebugOutput)
{
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    // The overlay is shared by the whole program. It is emptied here so that earlier lines aren't
    // counted, and again at the end so that these don't reach other tests.
    overlay->Reset();
    // Door01 gets a handle but doesn't ask for debug output, so its cube must not appear.
    ASSERT_EQ(Run("function Proxy:Render() end\n"
                  "local scene = Proxy:GetScene(); scene:GetObject('Door01')\n"
                  "local parent = scene:GetObject('Parent'); parent:OutputDebugInfo(true); "
                  "parent:SetBoundingBoxSize(2)"),
              "");
    proxy->Render(state);
    constexpr size_t kCubeEdges = 12;
    const SimpleMesh& lines = overlay->GetLines();
    // Each edge is a line with two indices: 2 * 12 = 24. A second cube would give 48.
    ASSERT_EQ(lines.GetIndexCount(), 2 * kCubeEdges) << "one cube, for the handle that asked";
    for (const auto& corner : lines.GetVertices()) {
        // A box of size 2 reaches 1 to each side of Parent at (5, 0, 0), so x is 4 or 6, and y and
        // z are -1 or 1.
        EXPECT_NEAR(std::abs(corner.x - 5.0f), 1.0f, 1e-5f);
        EXPECT_NEAR(std::abs(corner.y), 1.0f, 1e-5f);
        EXPECT_NEAR(std::abs(corner.z), 1.0f, 1e-5f);
    }
    overlay->Reset();
}

using SceneScriptState = SceneScriptFixture;

// Scene scripts come from storage a folder can override: no files, processes, native
// code or bytecode.
TEST_F(SceneScriptState, OffersNoFilesProcessesOrBytecode)
{
    // The name is the assertion message, so a failure tells which function is present. load must
    // refuse dumped bytecode by answering nil and a message, while source text still loads.
    EXPECT_EQ(Run("for _, name in ipairs({'io', 'require', 'dofile', 'loadfile', 'package', 'debug', 'jit', "
                  "'ffi'}) do\n"
                  "  assert(_G[name] == nil, name)\n"
                  "end\n"
                  "for _, name in ipairs({'execute', 'remove', 'rename', 'exit', 'tmpname', 'getenv', "
                  "'setlocale'}) do\n"
                  "  assert(os[name] == nil, 'os.' .. name)\n"
                  "end\n"
                  "assert(coroutine.create and os.clock and string.format and table.insert and math.random "
                  "and unpack)\n"
                  "local chunk, message = load(string.dump(function() end))\n"
                  "assert(chunk == nil and message)\n"
                  "assert(loadstring('return 1')() == 1)"),
              "");
    const std::string bytecode = "\x1bLJ\x02";
    // The host's own loader has to refuse bytecode as well, not just the load that scripts see.
    EXPECT_NE(LoadLuaText(state, bytecode), 0);
    // Removes what the failed load left on the stack.
    lua_settop(state, 0);
    // The chain of "and" yields its last operand only if each global before it exists, so "yes"
    // stands for all four.
    EXPECT_EQ(
        Text("Proxy ~= nil and lua_Scene ~= nil and lua_Object ~= nil and lua_GeomObject ~= nil and 'yes'"),
        "yes");
}

} // namespace
