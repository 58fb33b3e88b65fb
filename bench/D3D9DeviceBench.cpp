// Cost of the reference device's hottest calls with the call log off: a redundant
// SetRenderState and a validated DrawIndexedPrimitive. Each benchmark reports the
// heap allocations per call, which must be 0.
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9TestHooks.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"

#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// A windowed device with a 1000-vertex stream and 3000 indices bound, in a scene.
class BenchDevice {
public:
    BenchDevice()
    {
        Platform::ResetReferenceDeviceConfig();
        // The front end alone: validation and counting, no rendering backend.
        Platform::GetReferenceDeviceConfig().renderBackend = Platform::RenderBackendKind::Null;
        Platform::GetD3D9TestHooks().Reset();
        m_reference.emplace(
            Platform::WindowedDeviceDesc{.width = 64, .height = 64, .depthFormat = D3DFMT_D24S8});
        m_device = m_reference->Device();
        m_device->CreateVertexBuffer(1000 * 16, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE,
                                     D3DPOOL_MANAGED, &m_vertices, nullptr);
        m_device->CreateIndexBuffer(3000 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_indices,
                                    nullptr);
        m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        m_device->SetStreamSource(0, m_vertices, 0, 16);
        m_device->SetIndices(m_indices);
        m_device->BeginScene();
    }
    ~BenchDevice()
    {
        m_device->EndScene();
        m_indices->Release();
        m_vertices->Release();
    }
    IDirect3DDevice9* Device() const { return m_device; }

private:
    std::optional<Platform::WindowedDevice> m_reference;
    IDirect3DDevice9* m_device = nullptr;
    IDirect3DVertexBuffer9* m_vertices = nullptr;
    IDirect3DIndexBuffer9* m_indices = nullptr;
};

void RedundantSetRenderState(benchmark::State& state)
{
    BenchDevice bench;
    IDirect3DDevice9* device = bench.Device();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE));
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(RedundantSetRenderState);

void DrawIndexedPrimitive(benchmark::State& state)
{
    BenchDevice bench;
    IDirect3DDevice9* device = bench.Device();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 1000, 0, 1000));
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(DrawIndexedPrimitive);

// For comparison: the same state call while the call log records into its ring.
void SetRenderStateWithCallLog(benchmark::State& state)
{
    BenchDevice bench;
    IDirect3DDevice9* device = bench.Device();
    Platform::GetD3D9TestHooks().EnableCallLog(4096);
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE));
    BenchSupport::ReportAllocations(state, before);
    Platform::GetD3D9TestHooks().Reset();
}
BENCHMARK(SetRenderStateWithCallLog);

} // namespace
