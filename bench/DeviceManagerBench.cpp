// Cost of the device manager's state cache: a set that the cache absorbs, a set that
// reaches the device, and a push / ten sets / pop cycle. None of them may allocate;
// the "allocs" counter reports heap allocations per operation.
#include "Engine/Graphics/DeviceManager.h"
#include "Platform/D3D9.h"

#include "support/ReportAllocations.h"
#include "support/BenchDevice.h"

#include <benchmark/benchmark.h>

namespace {

CDeviceManager* Manager()
{
    static BenchSupport::ManagedDevice device;
    return CDeviceManager::GetInstance();
}

void BM_RedundantCachedSet(benchmark::State& state)
{
    CDeviceManager* manager = Manager();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        manager->SetRenderState(D3DRS_ZENABLE, TRUE); // the seeded value
        // The cache is read again each time, as a caller between draws does.
        benchmark::ClobberMemory();
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_RedundantCachedSet);

void BM_ChangedCachedSet(benchmark::State& state)
{
    CDeviceManager* manager = Manager();
    DWORD value = 0;
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        value ^= 1;
        manager->SetRenderState(D3DRS_ALPHABLENDENABLE, value);
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_ChangedCachedSet);

void BM_PushTenSetsPop(benchmark::State& state)
{
    CDeviceManager* manager = Manager();
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        manager->PushStates();
        manager->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        manager->SetRenderState(D3DRS_ZENABLE, FALSE);
        manager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        manager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        manager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        manager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        manager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        manager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        manager->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        manager->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        manager->PopStates();
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_PushTenSetsPop);

} // namespace
