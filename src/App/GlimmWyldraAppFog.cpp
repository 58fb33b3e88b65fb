// The scene's fixed-function fog: the device states every frame, from values read once.
#include "App/FogTuning.h"
#include "App/GlimmWyldraApp.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/System/ColorChannels.h"

#include <bit>

void CGlimmWyldraApp::SetupFog(const std::string& prefix)
{
    ReadDeviceFogOnce(prefix);
    // Through the state cache: the unchanged states of later frames make no device call.
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    deviceManager->SetRenderState(D3DRS_FOGENABLE, m_DeviceFog.mode != D3DFOG_NONE ? TRUE : FALSE);
    deviceManager->SetRenderState(D3DRS_FOGCOLOR, m_DeviceFog.color);
    deviceManager->SetRenderState(D3DRS_FOGVERTEXMODE, m_DeviceFog.mode);
    if (m_DeviceFog.mode == D3DFOG_LINEAR) {
        deviceManager->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(m_DeviceFog.linearStart));
        deviceManager->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(m_DeviceFog.linearEnd));
    } else {
        deviceManager->SetRenderState(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(m_DeviceFog.density));
    }
}

void CGlimmWyldraApp::ReadDeviceFogOnce(const std::string& prefix)
{
    if (m_bDeviceFogRead)
        return;
    m_bDeviceFogRead = true;
    D3DXCOLOR color;
    m_FogController.GetColor(color);
    m_DeviceFog.color = PackColorChannels(color.a, color.r, color.g, color.b);
    // Missing values take the shipped ones.
    m_DeviceFog.mode = FogTuning::ModeOf(*m_Tuning.GetValue(prefix + "Mode", FogTuning::kDefaultMode));
    m_DeviceFog.density = *m_Tuning.GetValue(prefix + "Density", FogTuning::kDefaultDensity);
    m_DeviceFog.linearStart = *m_Tuning.GetValue(prefix + "LinearStart", FogTuning::kDefaultLinearStart);
    m_DeviceFog.linearEnd = *m_Tuning.GetValue(prefix + "LinearEnd", FogTuning::kDefaultLinearEnd);
}
