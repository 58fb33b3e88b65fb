#include "App/GlimmWyldraApp.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kProductName = "Glimm Wyldra";
constexpr const char* kShortName = "glimmwyldra";
constexpr const char* kVersion = "1.1";
constexpr const char* kAmbientNames[3] = {"Ambient.r", "Ambient.g", "Ambient.b"};

// A colour channel of 0..1 as a byte, rounded to nearest.
DWORD ChannelByte(float value)
{
    return static_cast<DWORD>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// The pack's first camera in name order; null when it has none.
Camera* FirstCamera(const Scene& scene)
{
    Camera* first = nullptr;
    scene.ForEachObject("Camera.*", [&first](Object* object) {
        if (first == nullptr)
            first = dynamic_cast<Camera*>(object);
    });
    return first;
}

} // namespace

CGlimmWyldraApp::CGlimmWyldraApp(const char* commandLine) : CScreensaverApp(commandLine)
{
    // Set last, so the shell's constructor sees its own defaults.
    m_strName = kProductName;
    m_strScreensaverName = m_strName + " 3D Screensaver";
    m_strWallpaperName = m_strName + " 3D Animated Wallpaper";
    m_strId = kShortName;
    m_strVersion = kVersion;
}

HRESULT CGlimmWyldraApp::FrameMove()
{
    OnFrameMoveHook();
    return 0;
}

HRESULT CGlimmWyldraApp::InitScene()
{
    for (int channel = 0; channel < 3; ++channel)
        m_pAmbient[channel] = m_Tuning.GetValue(kAmbientNames[channel], 0.0f);
    LogPrintf("Loading scene...\n");
    m_pMainScene = new Scene(m_pd3dDevice);
    // Parsed first, so the loading screen knows how many items come.
    m_nLoadingTotal += m_pMainScene->ParseSceneFile(kMainScenePack);
    m_pMainScene->Load(kMainScenePack, this);
    m_pMainScene->SetCurrentCamera(FirstCamera(*m_pMainScene));
    return 0;
}

void CGlimmWyldraApp::RenderScene()
{
    if (m_pMainScene == nullptr)
        return;
    // Through the state cache: an unchanged colour makes no device call.
    CDeviceManager::GetInstance()->SetRenderState(D3DRS_AMBIENT, GetAmbientColor());
    // Without a current camera the scene still updates its tree and applies no camera.
    m_pMainScene->UpdateAndRender();
}

DWORD CGlimmWyldraApp::GetAmbientColor()
{
    DWORD color = 0xFF000000;
    for (int channel = 0; channel < 3; ++channel) {
        const float value = m_pAmbient[channel] != nullptr ? *m_pAmbient[channel] : 0.0f;
        color |= ChannelByte(value) << (16 - 8 * channel);
    }
    return color;
}
