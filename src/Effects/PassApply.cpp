// Pushing a pass into the device: states, textures, shaders and the declaration through
// the device manager's caches; transforms and shader constants on every apply.
#include "Engine/Effects/Pass.h"
#include "Engine/Graphics/DeviceManager.h"

#include <algorithm>

namespace {

// Stages are numbered from 0, so there are eight of them.
constexpr int kLastStage = 7;

// The first match wins, and a variant without a selector matches unconditionally. The result is
// null when nothing matches or the list is empty; otherwise it points into the list and is valid
// until that list changes.
template <typename Variants> const typename Variants::value_type* SelectVariant(const Variants& variants)
{
    for (const auto& variant : variants)
        if (!variant.selector || *variant.selector->GetDWORD() == variant.selectorValue)
            return &variant;
    return nullptr;
}

using ConstantSetter = HRESULT (IDirect3DDevice9::*)(UINT, const float*, UINT);

// Serves vertex and pixel shaders alike, because the two device methods passed as set have the
// same signature. Counts are in registers of four floats: a matrix fills 4, so an array of 3
// matrices starting at register 10 fills 10 to 21.
void UploadConstants(IDirect3DDevice9* device, ConstantSetter set,
                     const std::vector<Pass::ConstantEntry>& entries)
{
    for (const Pass::ConstantEntry& entry : entries) {
        const EffectVariable& variable = *entry.variable;
        switch (entry.type) {
        case SCTFloat4:
            (device->*set)(entry.firstRegister, &variable.GetVector()->x, 1);
            break;
        case SCTMatrix:
            (device->*set)(entry.firstRegister, &variable.GetMatrix()->m[0][0], 4);
            break;
        case SCTMatrixArray:
            // An empty array uploads nothing, and its registers keep their previous contents.
            if (variable.GetMatrixArrayCount() > 0)
                (device->*set)(entry.firstRegister, &variable.GetMatrixArray()->m[0][0],
                               variable.GetMatrixArrayCount() * 4);
            break;
        // A 4x3 array is read from the variable's vectors, so its count is already in registers
        // and is not multiplied.
        case SCTMatrixArray4x3:
        case SCTFloat4Array:
            if (variable.GetVectorArrayCount() > 0)
                (device->*set)(entry.firstRegister, &variable.GetVectorArray()->x,
                               variable.GetVectorArrayCount());
            break;
        default:
            break;
        }
    }
}

} // namespace

void Pass::DisableStagesAfter(int stage) const
{
    // The last stage has no successor to switch off.
    if (stage >= kLastStage)
        return;
    CDeviceManager* manager = CDeviceManager::GetInstance();
    const DWORD next = static_cast<DWORD>(stage + 1);
    // A disabled colour operation ends the fixed-function cascade, so switching off one stage also
    // silences those above it. With stage 2 as the highest in use, stage 3 is disabled.
    manager->SetTextureStageState(next, D3DTSS_COLOROP, D3DTOP_DISABLE);
    manager->SetTextureStageState(next, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    manager->SetTexture(next, nullptr);
}

void Pass::ApplyPixelShader(CDeviceManager& manager) const
{
    const PixelShaderVariant* variant = SelectVariant(m_PixelShaders);
    // Without a match the device returns to fixed-function pixel processing, so a shader from an
    // earlier pass does not linger, and no constants are uploaded.
    if (variant == nullptr) {
        manager.SetPixelShader(nullptr);
        return;
    }
    UploadConstants(manager.GetDevice(), &IDirect3DDevice9::SetPixelShaderConstantF, m_PixelShaderConstants);
    manager.SetPixelShader(variant->shader.Get());
}

// Without a matching variant the caller's vertex processing stays in place.
void Pass::ApplyVertexShader(CDeviceManager& manager) const
{
    const VertexShaderVariant* variant = SelectVariant(m_VertexShaders);
    if (variant == nullptr)
        return;
    UploadConstants(manager.GetDevice(), &IDirect3DDevice9::SetVertexShaderConstantF,
                    m_VertexShaderConstants);
    // Makes each stage read the coordinate set of its own number, untransformed, whatever
    // fixed-function drawing left behind. Since Apply sets the pass's own stage states earlier,
    // these values override any it had for the same two states.
    for (DWORD stage = 0; stage <= kLastStage; ++stage) {
        manager.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        manager.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    manager.SetVertexShader(variant->shader.Get());
    manager.SetVertexDeclaration(variant->declaration.Get());
}

// Reads each cell at the moment of the call, so values set on variables since the last apply take
// effect without rebuilding the pass. The stage after the highest used one is switched off once
// the pass's own stage states and textures are in place.
void Pass::Apply() const
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    for (const RenderStateEntry& entry : m_RenderStates)
        manager->SetRenderState(static_cast<D3DRENDERSTATETYPE>(entry.state), *entry.variable->GetDWORD());
    for (const StageStateEntry& entry : m_TextureStageStates)
        manager->SetTextureStageState(entry.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(entry.state),
                                      *entry.variable->GetDWORD());
    for (const StageStateEntry& entry : m_SamplerStates)
        manager->SetSamplerState(entry.stage, static_cast<D3DSAMPLERSTATETYPE>(entry.state),
                                 *entry.variable->GetDWORD());
    for (const TextureEntry& entry : m_Textures)
        manager->SetTexture(entry.stage, *entry.variable->GetTexture());
    DisableStagesAfter(m_HighestStage);
    for (const TransformEntry& entry : m_Transforms)
        manager->SetTransform(entry.state, entry.variable->GetMatrix());
    ApplyPixelShader(*manager);
    ApplyVertexShader(*manager);
}
