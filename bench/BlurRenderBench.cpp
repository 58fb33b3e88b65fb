// The nature renderers' render helpers on Mesa's llvmpipe: the random blur of a
// 512 x 512 texture at total blur 30 (five passes, one draw each), the brilliance glow
// of a 1280 x 720 frame (2 x NumSteps + 1 draws a direction) and the texture mixer (at
// most two draws). Each reports ms a frame and the heap allocations a frame after the
// first (must be 0).
#include "Engine/Graphics/BlurRender.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/RandomBlur.h"
#include "Engine/Graphics/TextureMixer.h"
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"

#include "support/AllocationCounter.h"
#include "support/GLManagedBenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using GLBenchDevice = BenchSupport::GLManagedBenchDevice;

IDirect3DTexture9* GradientTexture(IDirect3DDevice9* device, UINT size)
{
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < size; ++y)
        for (UINT x = 0; x < size; ++x)
            static_cast<D3DCOLOR*>(locked.pBits)[y * locked.Pitch / 4 + x] =
                0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8;
    texture->UnlockRect(0);
    return texture;
}

void RandomBlur512AtThirty(benchmark::State& state)
{
    GLBenchDevice bench(64, 64);
    IDirect3DDevice9* device = bench.Device();
    IDirect3DTexture9* source = GradientTexture(device, 512);
    {
        CRandomBlur blur(device, source, 512, 0, false);
        blur.SetTotalBlur(30);
        device->BeginScene();
        if (blur.Render() == source) // first use makes the targets
            state.SkipWithError("the blur did not draw");
        bench.Finish();
        const uint64_t before = BenchSupport::AllocationCount();
        for (auto _ : state) {
            blur.Render();
            bench.Finish();
        }
        BenchSupport::ReportAllocations(state, before);
        device->EndScene();
    }
    source->Release();
}
BENCHMARK(RandomBlur512AtThirty)->Unit(benchmark::kMillisecond);

void Glow1280x720(benchmark::State& state)
{
    GLBenchDevice bench(1280, 720);
    IDirect3DDevice9* device = bench.Device();
    CBlurRender::SetGlowSize(512, 512);
    CBlurRender glow(device);
    glow.SetParameters(0, 90, 3, 3, 250);
    auto frame = [&] {
        device->BeginScene();
        glow.BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        if (FAILED(glow.Render(1, 1, 1, 1)))
            state.SkipWithError("the glow did not draw");
        device->EndScene();
        bench.Finish();
    };
    frame();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        frame();
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(Glow1280x720)->Unit(benchmark::kMillisecond);

void TextureMixerFrame(benchmark::State& state)
{
    GLBenchDevice bench(64, 64);
    IDirect3DDevice9* device = bench.Device();
    IDirect3DTexture9* texture1 = GradientTexture(device, 256);
    IDirect3DTexture9* texture2 = GradientTexture(device, 256);
    IDirect3DTexture9* target = nullptr;
    device->CreateTexture(512, 512, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target,
                          nullptr);
    IDirect3DSurface9* targetSurface = nullptr;
    IDirect3DSurface9* readBack = nullptr;
    target->GetSurfaceLevel(0, &targetSurface);
    device->CreateOffscreenPlainSurface(512, 512, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack, nullptr);
    // The mix is finished once its target has been read.
    auto finish = [&] { device->GetRenderTargetData(targetSurface, readBack); };
    {
        TextureMixer mixer(texture1, texture2, target);
        mixer.SetMixMode(static_cast<unsigned>(state.range(0)));
        mixer.SetMoveSpeed1(D3DXVECTOR2(0.04f, 0.02f));
        device->BeginScene();
        if (FAILED(mixer.Render(device))) // chooses the technique
            state.SkipWithError("the mixer did not draw");
        finish();
        const uint64_t before = BenchSupport::AllocationCount();
        for (auto _ : state) {
            mixer.Render(device);
            finish();
        }
        BenchSupport::ReportAllocations(state, before);
        device->EndScene();
    }
    readBack->Release();
    targetSurface->Release();
    target->Release();
    texture2->Release();
    texture1->Release();
}
// Mix mode 0 (technique 1, one draw) and 2 (technique 5, two draws).
BENCHMARK(TextureMixerFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
