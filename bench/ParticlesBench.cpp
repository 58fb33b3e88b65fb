// The spark particles and the fog controller, per frame: the update of 20,000 particles
// (with and without a stream of short-lived ones coming and going), the renderer's frame
// of 20,000 particles (one draw; on the reference device's null backend, which measures
// the vertex fill and upload, and on Mesa's llvmpipe), and one fog colour for the camera's
// view. Each reports the heap allocations a frame after the first (must be 0).
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Nature/FogController.h"
#include "Particles/ParticleMath.h"
#include "Particles/ParticleSystem.h"
#include "Platform/D3D9.h"
#include "Platform/Win32/Random.h"

#include "support/AllocationCounter.h"
#include "support/BenchDevice.h"
#include "support/GLBenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kParticleCount = 20'000;
constexpr float kFrameTime = 1.0f / 60.0f;

// The shipped movement: drag, wind and its ramp; lifetimes long enough to outlast the run.
void ShippedMovement(TParticleOptions& options, float lifeTime)
{
    options.lifeTimeFrom = options.lifeTimeTo = lifeTime;
    options.fadeInTime = 0.1f;
    options.fadeOutTime = 2.0f;
    options.airDragCoefficient = 0.3f;
    options.moveSpeedFrom = 0.0f;
    options.moveSpeedTo = 14.0f;
    options.windDirectionZ = -1.0f;
    options.windSpeed = 15.0f;
    options.windAcceleration = 20.0f;
}

void AddParticles(CParticleSystem& system, int count)
{
    using Particles::RandomInRange;
    for (int i = 0; i < count; ++i) {
        TParticleDesc desc;
        desc.position = {RandomInRange(-50, 50), RandomInRange(-50, 50), RandomInRange(0, 20)};
        desc.velocity = {RandomInRange(-5, 5), RandomInRange(-5, 5), RandomInRange(0, 10)};
        desc.size = RandomInRange(0.4f, 2.4f);
        desc.angleSpeed = RandomInRange(-5, 5);
        desc.color = RandomInRange(0, 1);
        TParticle particle;
        particle.Init(desc, system.GetOptions());
        particle.Update(0.0f);
        system.AddParticle(particle);
    }
}

std::unique_ptr<CParticleSystem> FullSystem()
{
    auto system = std::make_unique<CParticleSystem>();
    system->GetEmitter().Stop();
    ShippedMovement(system->GetOptions(), 1.0e6f);
    crt::srand(1);
    AddParticles(*system, kParticleCount);
    return system;
}

void ParticleUpdate20000(benchmark::State& state)
{
    const auto system = FullSystem();
    system->Update(kFrameTime);
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        system->Update(kFrameTime);
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(ParticleUpdate20000)->Unit(benchmark::kMicrosecond);

// 50 sparks of half a second join every frame; as many expire.
void ParticleUpdateWithStream(benchmark::State& state)
{
    const auto system = FullSystem();
    constexpr int kPerFrame = 50;
    auto frame = [&] {
        ShippedMovement(system->GetOptions(), 0.5f);
        AddParticles(*system, kPerFrame);
        system->Update(kFrameTime);
    };
    for (int warmUp = 0; warmUp < 60; ++warmUp)
        frame();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        frame();
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(ParticleUpdateWithStream)->Unit(benchmark::kMicrosecond);

// The renderer's frame; `finish` waits for what the device drew.
template <typename Finish> void RenderFrames(benchmark::State& state, IDirect3DDevice9* device, Finish finish)
{
    CDeviceManager::GetInstance()->SetDevice(device);
    {
        const auto system = FullSystem();
        CSmokeParticleRenderer& renderer = system->GetRenderer();
        device->BeginScene();
        renderer.Render();
        finish();
        if (renderer.HasFailed())
            state.SkipWithError("no particle shader");
        const uint64_t before = BenchSupport::AllocationCount();
        for (auto _ : state) {
            renderer.Render();
            finish();
        }
        BenchSupport::ReportAllocations(state, before);
        device->EndScene();
    }
    CVertexBufferManager::DestroyInstance();
    CIndexBufferManager::DestroyInstance();
}

void SmokeRender20000(benchmark::State& state)
{
    BenchSupport::ManagedDevice bench;
    RenderFrames(state, bench.Device(), [] {});
}
BENCHMARK(SmokeRender20000)->Unit(benchmark::kMicrosecond);

void SmokeRender20000OnGL(benchmark::State& state)
{
    BenchSupport::GLBenchDevice bench(1280, 720);
    RenderFrames(state, bench.Device(), [&] { bench.Finish(); });
    CDeviceManager::DestroyInstance();
}
BENCHMARK(SmokeRender20000OnGL)->Unit(benchmark::kMillisecond);

void FogControllerGetColor(benchmark::State& state)
{
    TuningControl tuning;
    FogController fog;
    fog.RegisterTuning(tuning, "Fog.Controller");
    Camera camera("Camera");
    camera.SetTargetPoint({1.0f, -2.0f, 0.5f});
    fog.SetCamera(&camera);
    D3DXCOLOR color;
    fog.GetColor(color);
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        fog.GetColor(color);
        benchmark::DoNotOptimize(color);
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(FogControllerGetColor);

} // namespace
