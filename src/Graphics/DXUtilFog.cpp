// DXUtil::TFogParams: fog states from a description, through the state cache.
#include "Engine/Graphics/DXUtil.h"

#include "Engine/Graphics/DeviceManager.h"

#include <bit>

namespace DXUtil {

namespace {

// Linear fog runs from start to end; the exponential modes use the density.
void SetFogRange(CDeviceManager& states, const TFogParams& fog)
{
    if (fog.FogMode == D3DFOG_LINEAR) {
        states.SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(fog.Start));
        states.SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(fog.End));
    } else {
        states.SetRenderState(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(fog.Density));
    }
}

} // namespace

void TFogParams::ApplyTableFog() const
{
    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.SetRenderState(D3DRS_FOGENABLE, TRUE);
    states.SetRenderState(D3DRS_FOGCOLOR, Color);
    states.SetRenderState(D3DRS_FOGTABLEMODE, FogMode);
    SetFogRange(states, *this);
}

void TFogParams::ApplyVertexFog() const
{
    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.SetRenderState(D3DRS_FOGENABLE, FogMode != D3DFOG_NONE ? TRUE : FALSE);
    states.SetRenderState(D3DRS_FOGCOLOR, Color);
    states.SetRenderState(D3DRS_FOGVERTEXMODE, FogMode);
    SetFogRange(states, *this);
    if (RangeFog)
        states.SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
}

} // namespace DXUtil
