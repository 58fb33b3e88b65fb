// Cost of applying an effect pass whose states are all unchanged since its last apply:
// ten literal render states and three stage textures. Such a pass must make no device
// call and no allocation: "deviceCalls" counts the device calls of one apply (from the
// reference device's call log, outside the timed loop), "allocs" the allocations per
// apply.
#include "Engine/Effects/Pass.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9TestHooks.h"

#include "support/ReportAllocations.h"
#include "support/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

struct LiteralState {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

constexpr LiteralState kLiteralStates[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_ALPHATESTENABLE, TRUE},
    {D3DRS_ALPHAREF, 0x80},
    {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
    {D3DRS_FOGENABLE, FALSE},
};

constexpr DWORD kTextureCount = 3;

class BenchPass {
public:
    BenchPass()
    {
        for (const LiteralState& literal : kLiteralStates)
            m_Pass.AddRenderState(literal.state, literal.value, nullptr);
        for (DWORD stage = 0; stage < kTextureCount; ++stage) {
            if (FAILED(m_Device.Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                        &m_Textures[stage], nullptr)))
                std::abort();
            auto variable = std::make_shared<EffectVariable>("Texture", "");
            variable->SetTexture(m_Textures[stage]);
            m_Pass.AddTexture(stage, variable);
        }
    }
    ~BenchPass()
    {
        for (IDirect3DTexture9* texture : m_Textures)
            texture->Release();
    }
    BenchPass(const BenchPass&) = delete;
    BenchPass& operator=(const BenchPass&) = delete;

    const Pass& Get() const { return m_Pass; }

private:
    BenchSupport::ManagedDevice m_Device;
    IDirect3DTexture9* m_Textures[kTextureCount] = {};
    Pass m_Pass;
};

// The device calls of one apply of a pass that was applied just before.
double DeviceCallsOfRepeatedApply(const Pass& pass)
{
    Platform::D3D9TestHooks& hooks = Platform::GetD3D9TestHooks();
    pass.Apply();
    hooks.EnableCallLog();
    hooks.ClearCallLog();
    pass.Apply();
    const double calls = static_cast<double>(hooks.CallLog().size());
    hooks.DisableCallLog();
    return calls;
}

void BM_ApplyUnchangedPass(benchmark::State& state)
{
    BenchPass pass;
    state.counters["deviceCalls"] = DeviceCallsOfRepeatedApply(pass.Get());
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        pass.Get().Apply();
        benchmark::ClobberMemory();
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_ApplyUnchangedPass);

} // namespace
