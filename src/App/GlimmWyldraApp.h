// CGlimmWyldraApp: the scene application of the renderer. It turns the screensaver
// shell into the animated nature scene: it loads the built-in scene and updates and
// draws it every frame.
#pragma once

#include "Engine/D3DApplication/ScreensaverApp.h"

class CGlimmWyldraApp : public CScreensaverApp {
public:
    // The pack of the scene itself; its first camera is the view until the camera tour comes.
    static constexpr const char* kMainScenePack = "GlimmWyldra.SSS";

    explicit CGlimmWyldraApp(const char* commandLine = "");
    ~CGlimmWyldraApp() override = default;

    // The frame's update: the shell's hook once a frame. Always 0.
    HRESULT FrameMove() override;
    // Builds m_pMainScene from the built-in pack and makes its first camera current.
    HRESULT InitScene() override;
    // The scene application holds nothing of the scene yet.
    void CleanupScene() override {}
    // Updates the tree and draws the scene with the current camera (none: no camera applied).
    void RenderScene() override;
    // The shell's defaults, then a quality, full-screen mode and sound levels for the adapter.
    void SetDefaultSettings() override;

    // The scene's ambient colour as D3DRS_AMBIENT takes it, from the tuned "Ambient.r/g/b".
    DWORD GetAmbientColor();

private:
    // The tuned ambient channels ("Ambient.r", ".g", ".b"); the tuning control owns them.
    float* m_pAmbient[3] = {};
};
