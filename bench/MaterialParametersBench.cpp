// Cost of recomputing a material's shader parameters before a pass: a technique that
// uses eleven parameters (transforms, camera, fog, ambient, time and four light arrays of
// capacity 4) with three active lights. The "allocs" counter reports heap allocations
// per update: the scratch arrays keep their memory, so it must be 0.
#include "Engine/Effects/MaterialParameters.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/LightManager.h"
#include "Platform/D3D9.h"

#include "support/ReportAllocations.h"
#include "support/BenchDevice.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct LightDeleter {
    void operator()(Object* object) const { delete object; }
};

// A reference device with three active lights and a scene's worth of render states.
class BenchScene {
public:
    BenchScene()
    {
        CDeviceManager* manager = CDeviceManager::GetInstance();
        manager->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(10.0f));
        manager->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(110.0f));
        manager->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
        D3DMATERIAL9 material{};
        material.Diffuse = material.Ambient = material.Specular = {1, 1, 1, 1};
        m_Device.Device()->SetMaterial(&material);

        m_LightManager = std::make_unique<LightManager>();
        for (int i = 0; i < 3; ++i) {
            m_Lights.emplace_back(new Light("L" + std::to_string(i)));
            Light& light = *m_Lights.back();
            light.Enable();
            light.SetDiffuse(1, 1, 1);
            light.SetShaderRange(100.0f);
            light.SetShaderAttenuationSmooth(4.0f);
            m_LightManager->AddLight(&light, true);
        }
        m_LightManager->Update();
    }
    ~BenchScene()
    {
        m_LightManager.reset();
        m_Lights.clear();
    }

private:
    BenchSupport::ManagedDevice m_Device;
    std::unique_ptr<LightManager> m_LightManager;
    std::vector<std::unique_ptr<Light, LightDeleter>> m_Lights;
};

void EnsureScene()
{
    static BenchScene scene;
}

void Use(Technique& technique, const char* name)
{
    technique.AddVariableReference(name, 0, "", "", "", "");
}

void UseArray(Technique& technique, const char* name)
{
    Use(technique, name);
    EffectVariablePtr variable = technique.GetVariable(name);
    variable->SetCapacity(4);
    variable->SetVectorArray(nullptr, 0);
}

void BM_UpdateElevenParametersThreeLights(benchmark::State& state)
{
    EnsureScene();
    Technique technique;
    for (const char* name : {"WorldViewProjectionMatrix", "WorldMatrix", "InverseTransposeWorldMatrix",
                             "EyePosition", "FogLinearParameters", "AmbientColor", "Time"})
        Use(technique, name);
    for (const char* name : {"LightPosition", "LightMaterialDiffuse", "LightRange", "ShaderLightParameters"})
        UseArray(technique, name);
    MaterialParameters parameters;
    parameters.Bind(technique);
    if (parameters.GetBindings().size() != 11)
        std::abort();

    MaterialParameterInputs inputs;
    parameters.Update(0, inputs); // sizes the scratch arrays
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
        inputs.time += 0.001f;
        parameters.Update(0, inputs);
        benchmark::ClobberMemory();
    }
    BenchSupport::ReportAllocations(state, before);
}
BENCHMARK(BM_UpdateElevenParametersThreeLights);

} // namespace
