// The manager's look-ahead for meeting units, DetectCollisions alone: 200 units scattered
// over 30 x 30 metres (radius 0.1, so a pair farther apart than 4 is skipped before
// stepping, and most pairs are), and 20 units crowded into a few metres, where every pair
// walks both paths the full 45 steps. All walk in parallel at one speed, so no meeting is
// found and every call does the same work. "allocs" counts heap allocations per call.
#include "Units/Unit.h"
#include "Units/UnitManager.h"

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Win32/Random.h"

#include "support/BenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr float kWalkLength = 10.0f;

struct Crowd {
    Crowd()
    {
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
        crt::srand(1);
        scene = std::make_unique<Scene>(device.Device());
        manager = std::make_unique<UnitManager>(nullptr);
        manager->SetScene(scene.get());
    }

    ~Crowd()
    {
        manager.reset();
        scene.reset();
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
        ResetTimerModeForTests();
    }

    // A unit walking along +x from (x, y).
    void AddWalker(float x, float y, float radius)
    {
        const std::string number = std::to_string(manager->GetUnitCount());
        scene->AddObject(new Object("Dummy" + number));
        scene->AddObject(new GeomObject("Body" + number));
        CUnit* unit = manager->CreateUnit("Dummy" + number, "Body" + number, "U" + number);
        unit->SetRadius(radius);
        unit->SetSpeed(1.0f);
        unit->ForceSetPosition({x, y, 0.0f});
        unit->MoveTo({x + kWalkLength, y, 0.0f});
    }

    BenchSupport::ManagedDevice device;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<UnitManager> manager;
};

// Up to half a metre off its grid place, drawn with rand().
float Jitter()
{
    constexpr float kJitter = 0.5f;
    return (static_cast<float>(crt::rand()) / 32767.0f * 2.0f - 1.0f) * kJitter;
}

void Detect(benchmark::State& state, Crowd& crowd)
{
    crowd.manager->DetectCollisions();
    if (!crowd.manager->GetCollisions().empty())
        state.SkipWithError("walkers in parallel should never meet");
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        crowd.manager->DetectCollisions();
    BenchSupport::ReportAllocations(state, before);
}

void BM_DetectCollisionsScattered(benchmark::State& state)
{
    // 20 x 10 places 1.45 by 2.9 apart: no two walkers start touching.
    constexpr int kColumns = 20;
    constexpr int kRows = 10;
    constexpr float kColumnSpacing = 1.45f;
    constexpr float kRowSpacing = 2.9f;
    constexpr float kRadius = 0.1f;
    Crowd crowd;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            crowd.AddWalker(kColumnSpacing * static_cast<float>(column) + Jitter(),
                            kRowSpacing * static_cast<float>(row) + Jitter(), kRadius);
    Detect(state, crowd);
}
BENCHMARK(BM_DetectCollisionsScattered)->Unit(benchmark::kMicrosecond);

void BM_DetectCollisionsCrowded(benchmark::State& state)
{
    constexpr int kColumns = 5;
    constexpr int kRows = 4;
    constexpr float kSpacing = 1.5f;
    constexpr float kRadius = 0.5f;
    Crowd crowd;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            crowd.AddWalker(5.0f + kSpacing * static_cast<float>(column),
                            5.0f + kSpacing * static_cast<float>(row), kRadius);
    Detect(state, crowd);
}
BENCHMARK(BM_DetectCollisionsCrowded)->Unit(benchmark::kMicrosecond);

} // namespace
