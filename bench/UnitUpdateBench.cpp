// A frame of 100 units on a full 30 x 30 net: each takes its path step toward a node
// of its own (a new one, drawn with rand(), when it arrives), as its script would, then
// the manager updates every unit and resumes its coroutine. With the collision switch
// off the units test, push, resolve and avoid each other; with it on they leave that to
// the manager. "allocs" counts the heap allocations per frame.
#include "Units/Unit.h"
#include "Units/UnitManager.h"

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
#include <vector>

namespace {

constexpr int kSide = 30;
constexpr int kUnitsPerRow = 10;
constexpr int kUnitCount = kUnitsPerRow * kUnitsPerRow;
constexpr float kUnitSpacing = 2.9f;
constexpr float kUnitRadius = 0.4f;
constexpr float kFrameTime = 0.02f;

D3DXVECTOR3 RandomNode()
{
    return {static_cast<float>(crt::rand() % kSide), static_cast<float>(crt::rand() % kSide), 0.0f};
}

struct UnitField {
    UnitField()
    {
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
        GetGlobalTimer()->SetSpeed(kFrameTime);
        crt::srand(1);
        state = luaL_newstate();
        luaL_openlibs(state);
        scene = std::make_unique<Scene>(device.Device());
        net = BenchSupport::LoadFullNet(kSide);
        manager = std::make_unique<UnitManager>(state);
        manager->SetScene(scene.get());
        manager->SetSurfaceNet(net.get());
        for (int index = 0; index < kUnitCount; ++index)
            AddUnit(index);
    }

    ~UnitField()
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
        CUnit* unit = manager->CreateUnit("Dummy" + number, "Body" + number, "U" + number);
        unit->SetRadius(kUnitRadius);
        unit->SetAllowAvoidingCollisions(true);
        unit->SetPushLowerPriorityFromPath(true);
        const float x = 1.0f + kUnitSpacing * static_cast<float>(index % kUnitsPerRow);
        const float y = 1.0f + kUnitSpacing * static_cast<float>(index / kUnitsPerRow);
        unit->ForceSetPosition({x, y, 0.0f});
        const std::string script =
            "U" + number + " = { Think = function(self) while true do coroutine.yield() end end }";
        luaL_dostring(state, script.c_str());
        unit->CreateCoroutine(state, "Think");
        goals.push_back(RandomNode());
    }

    void Frame()
    {
        GetGlobalTimer()->Update();
        for (int index = 0; index < kUnitCount; ++index) {
            CUnit* unit = manager->GetUnitAt(index);
            unit->FollowPath(goals[static_cast<size_t>(index)]);
            if (unit->OnPosition())
                goals[static_cast<size_t>(index)] = RandomNode();
        }
        manager->Update(state);
    }

    BenchSupport::ManagedDevice device;
    lua_State* state = nullptr;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SurfaceNet> net;
    std::unique_ptr<UnitManager> manager;
    std::vector<D3DXVECTOR3> goals;
};

void UpdateUnits(benchmark::State& state, bool collisionPass)
{
    SetUnitCollisionsEnabled(collisionPass);
    UnitField field;
    // A second of frames first: every unit has planned and is under way.
    for (int frame = 0; frame < 50; ++frame)
        field.Frame();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        field.Frame();
    BenchSupport::ReportAllocations(state, before);
    SetUnitCollisionsEnabled(false);
}

// One unit of the field walking the row between the first two rows of units, all the way
// and back to its start again: a plain step, near others but touching none, allocates
// nothing.
void BM_UnitStepAlongPath(benchmark::State& state)
{
    UnitField field;
    CUnit* unit = field.manager->GetUnitAt(0);
    unit->ForceSetPosition({0.0f, 2.0f, 0.0f});
    const D3DXVECTOR3 farCorner(kSide - 1.0f, 2.0f, 0.0f);
    unit->FollowPath(farCorner);
    unit->FollowPath(farCorner);
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        // Back to the start before the end: the step never meets an arrival.
        if (unit->GetPathPosition() > unit->GetPathLength() - 1.0f)
            unit->SetPositionOnPath(0.0f);
        unit->FollowPath(farCorner);
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_UnitStepAlongPath)->Unit(benchmark::kMicrosecond);

void BM_UnitFrameOwnCollisions(benchmark::State& state)
{
    UpdateUnits(state, false);
}
BENCHMARK(BM_UnitFrameOwnCollisions)->Unit(benchmark::kMicrosecond);

void BM_UnitFrameCollisionSwitchOn(benchmark::State& state)
{
    UpdateUnits(state, true);
}
BENCHMARK(BM_UnitFrameCollisionSwitchOn)->Unit(benchmark::kMicrosecond);

} // namespace
