// A frame of 50 units that scripts made through the manager: each unit's AI coroutine
// walks net paths to random nodes (FollowPath once a frame, a new goal on arrival), and
// the manager's update resumes every coroutine. The figure is the manager's update per
// frame; "allocs" counts the heap allocations per frame.
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Units/UnitScriptClasses.h"

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Nature/SurfaceNet.h"
#include "Platform/Win32/Random.h"

#include "support/BenchDevice.h"
#include "support/ReportAllocations.h"
#include "support/UnitBenchNet.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>
#include <string>

namespace {

constexpr int kSide = 30;
constexpr int kUnitsPerRow = 10;
constexpr int kUnitCount = 50;
constexpr float kUnitSpacing = 2.9f;
constexpr float kFrameTime = 0.02f;
// A second of frames: every unit has planned and is under way.
constexpr int kWarmUpFrames = 50;

// The AI of every unit: to a random node of the net and on to the next.
constexpr const char* kWalkScript = R"(
function Unit:Walk()
  self:SetRadius(0.4)
  self:AllowAvoidingCollisions(true)
  while true do
    local x, y = math.random(0, 29), math.random(0, 29)
    repeat
      self:FollowPath(x, y, 0)
      coroutine.yield()
    until self:OnPosition()
  end
end
)";

struct ScriptUnitField {
    ScriptUnitField()
    {
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
        GetGlobalTimer()->SetSpeed(kFrameTime);
        crt::srand(1);
        state = luaL_newstate();
        luaL_openlibs(state);
        RegisterUnitClasses(state);
        luaL_dostring(state, "math.randomseed(1)");
        luaL_dostring(state, kWalkScript);
        scene = std::make_unique<Scene>(device.Device());
        net = BenchSupport::LoadFullNet(kSide);
        manager = std::make_unique<UnitManager>(state);
        manager->SetScene(scene.get());
        manager->SetSurfaceNet(net.get());
        for (int index = 0; index < kUnitCount; ++index)
            AddUnit(index);
    }

    ~ScriptUnitField()
    {
        manager.reset();
        scene.reset();
        lua_close(state);
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
        ResetTimerModeForTests();
    }

    void AddUnit(int index)
    {
        const std::string number = std::to_string(index);
        scene->AddObject(new Object("Dummy" + number));
        scene->AddObject(new GeomObject("Body" + number));
        CUnit* unit = manager->AddUnit("Dummy" + number, "Body" + number, "U" + number, "Walk");
        const float x = 1.0f + kUnitSpacing * static_cast<float>(index % kUnitsPerRow);
        const float y = 1.0f + kUnitSpacing * static_cast<float>(index / kUnitsPerRow);
        unit->ForceSetPosition({x, y, 0.0f});
    }

    void Frame()
    {
        GetGlobalTimer()->Update();
        manager->Update(state);
    }

    BenchSupport::ManagedDevice device;
    lua_State* state = nullptr;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SurfaceNet> net;
    std::unique_ptr<UnitManager> manager;
};

void BM_ScriptUnitsFrame(benchmark::State& state)
{
    ScriptUnitField field;
    for (int frame = 0; frame < kWarmUpFrames; ++frame)
        field.Frame();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        field.Frame();
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_ScriptUnitsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
