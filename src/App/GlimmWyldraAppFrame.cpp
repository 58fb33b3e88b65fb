// The frame: the screen's, sounds' and music's fade-in, then the scene's update and
// draw in its fixed order.
#include "App/GlimmWyldraApp.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/System/ColorChannels.h"
#include "Engine/Utils/System/SaturatingCast.h"
#include "Particles/SparkEmitter.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// The screen, sounds and music rise from nothing over the first seconds.
constexpr double kFadeInSeconds = 1.5;
constexpr double kTourFadesAfterSeconds = 5.0;
constexpr double kFullPercent = 100.0;
// Samplers 0-7 take the tuned level-of-detail bias.
constexpr DWORD kBiasedSamplers = 8;

// Looked up by name every frame, so that an edited value shows at once.
const std::string kLodBiasName = "MipMapLODBias";
const std::string kFogPrefix = "Fog.";
// Strings made once: the frame looks the values up by name without allocating.
const std::string kAmbientNames[3] = {CGlimmWyldraApp::kListedAmbientNames[0],
                                      CGlimmWyldraApp::kListedAmbientNames[1],
                                      CGlimmWyldraApp::kListedAmbientNames[2]};

} // namespace

HRESULT CGlimmWyldraApp::FrameMove()
{
    ReadFrameMoveSettingsOnce();
    const double t = m_RunTimer.GetTime();
    // Once the start is over, the screen follows the tour's fades to black and back.
    m_fFadeLevel = t > kTourFadesAfterSeconds ? m_CameraControl.GetBrightness() : 1.0f;
    if (t <= kFadeInSeconds) {
        // Screen, sounds and music rise together along a quarter sine.
        const double e = t / kFadeInSeconds;
        m_fFadeLevel = static_cast<float>(std::sin(e * std::numbers::pi / 2.0));
        if (m_bSoundReady)
            SetSoundsVolume(SaturatingCast<int32_t>(e * kFullPercent), false);
        if (m_bMusicReady && m_pMusicPlayer != nullptr)
            SetMusicLevel(SaturatingCast<int>(static_cast<float>(m_nMusicVolumePercent) * m_fFadeLevel));
    }
    // At the first frame, however late it comes: a clock already past the fade-in
    // would otherwise leave the run without music.
    StartMusicOnce();
    if (t > kFadeInSeconds) {
        SetSoundsVolume(static_cast<int32_t>(kFullPercent), false);
        if (m_pMusicPlayer != nullptr)
            SetMusicLevel(m_nMusicVolumePercent);
    }
    OnFrameMoveHook();
    if (m_pMusicPlayer != nullptr)
        m_pMusicPlayer->Update();
    return 0;
}

void CGlimmWyldraApp::ReadFrameMoveSettingsOnce()
{
    if (m_bFrameMoveSettingsRead)
        return;
    m_bFrameMoveSettingsRead = true;
    m_nMusicVolumePercent = IntSetting("MusicVolumePercentage");
}

void CGlimmWyldraApp::RenderScene()
{
    if (m_pMainScene == nullptr)
        return;
    ApplyLodBiasAndAmbient();
    StepCameraTour();
    m_pMainScene->GetRoot()->UpdateHierarchy();
    ApplyCurrentCamera();
    // Before the fog's first read: the device fog colour is taken once, for this view.
    m_FogController.SetCamera(m_pCurrentCamera);
    SetupFog(kFogPrefix);
    UpdateButterflies();
    m_Water.RenderTextures(m_pCurrentCamera);
    D3DXCOLOR fogColor;
    m_FogController.GetColor(fogColor);
    BeginGlowOrFogBackground(fogColor);
    // The water is drawn without the fixed-function fog, the rest of the scene with it.
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    m_GlimmManager.Update();
    if (m_bSparksEnabled)
        EmitSparks(m_SparkSystem);
    deviceManager->SetRenderState(D3DRS_FOGENABLE, FALSE);
    RenderWater(fogColor);
    deviceManager->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_pMainScene->UpdateAndRender();
    DrawGrass();
    DrawLeaves();
    DrawLightningBugs();
    if (m_bSparksEnabled)
        m_SparkSystem.UpdateAndRender();
    m_GlimmManager.DrawGlimms();
    EndGlow();
}

void CGlimmWyldraApp::ApplyLodBiasAndAmbient()
{
    // Through the state cache: unchanged values make no device call.
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    const float bias = *m_Tuning.GetValue(kLodBiasName, 0.0f);
    for (DWORD sampler = 0; sampler < kBiasedSamplers; ++sampler)
        deviceManager->SetSamplerState(sampler, D3DSAMP_MIPMAPLODBIAS, std::bit_cast<DWORD>(bias));
    float ambient[3];
    for (int channel = 0; channel < 3; ++channel)
        ambient[channel] = *m_Tuning.GetValue(kAmbientNames[channel], 0.0f);
    deviceManager->SetRenderState(D3DRS_AMBIENT, OpaqueColor(ambient[0], ambient[1], ambient[2]));
}

void CGlimmWyldraApp::StepCameraTour()
{
    m_CameraControl.Update();
    // An idle tour (no tour camera in the scene) leaves the scene its own camera.
    if (Camera* camera = m_CameraControl.GetCurrentCamera())
        m_pMainScene->SetCurrentCamera(camera);
}

void CGlimmWyldraApp::ApplyCurrentCamera()
{
    // A frame without a current camera draws with the device's last view.
    Camera* camera = m_pMainScene->GetCurrentCamera();
    if (camera != nullptr)
        camera->Apply(m_pd3dDevice);
    m_pCurrentCamera = camera;
}
