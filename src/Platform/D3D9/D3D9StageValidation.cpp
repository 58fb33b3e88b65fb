// ValidateDevice's answer for the fixed-function texture stages.
#include "Platform/D3D9/D3D9StageValidation.h"

namespace Platform {

namespace {

// TextureOpCaps holds one bit per operation, bit (operation - 1).
bool OperationSupported(const D3DCAPS9& caps, DWORD operation)
{
    // The range check keeps the shift below within 0 to 31; operation 0 would otherwise wrap
    // around. D3DTOP_MODULATE, which is 4, tests bit 3.
    if (operation < D3DTOP_DISABLE || operation > 32)
        return false;
    return (caps.TextureOpCaps & (1u << (operation - 1))) != 0;
}

UINT ActiveStageCount(const D3D9DeviceState& state)
{
    UINT count = 0;
    while (count < D3D9DeviceState::kTextureStages &&
           state.stageStates[count][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        ++count;
    return count;
}

UINT BoundTextureCount(const StageTextures& textures)
{
    UINT count = 0;
    for (const void* texture : textures)
        if (texture != nullptr)
            ++count;
    return count;
}

} // namespace

HRESULT ValidateTextureStages(const D3DCAPS9& caps, const D3D9DeviceState& state,
                              const StageTextures& textures)
{
    const UINT activeStages = ActiveStageCount(state);
    // The two limits count differently: a texture bound to a stage after the first disabled one
    // still counts towards MaxSimultaneousTextures, though that stage is not active.
    if (activeStages > caps.MaxTextureBlendStages ||
        BoundTextureCount(textures) > caps.MaxSimultaneousTextures)
        return D3DERR_TOOMANYOPERATIONS;
    for (UINT stage = 0; stage < activeStages; ++stage) {
        if (!OperationSupported(caps, state.stageStates[stage][D3DTSS_COLOROP]))
            return D3DERR_UNSUPPORTEDCOLOROPERATION;
        // Only the colour operation ends the chain. An active stage whose alpha operation is
        // D3DTOP_DISABLE is still checked, and needs bit 0 of TextureOpCaps.
        if (!OperationSupported(caps, state.stageStates[stage][D3DTSS_ALPHAOP]))
            return D3DERR_UNSUPPORTEDALPHAOPERATION;
    }
    return D3D_OK;
}

} // namespace Platform
