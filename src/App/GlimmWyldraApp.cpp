#include "App/GlimmWyldraApp.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Log/LogPrintf.h"

namespace {

constexpr const char* kProductName = "Glimm Wyldra";
constexpr const char* kShortName = "glimmwyldra";
constexpr const char* kVersion = "1.1";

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
    LogPrintf("Loading scene...\n");
    m_pMainScene = new Scene(m_pd3dDevice);
    m_pMainScene->Load(kMainScenePack, this);
    m_pMainScene->SetCurrentCamera(FirstCamera(*m_pMainScene));
    return 0;
}

void CGlimmWyldraApp::RenderScene()
{
    if (m_pMainScene == nullptr)
        return;
    // Without a current camera the scene still updates its tree and applies no camera.
    m_pMainScene->UpdateAndRender();
}
