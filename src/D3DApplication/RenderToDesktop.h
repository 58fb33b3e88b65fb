// The wallpaper's desktop output on the overlay route: owns the desktop renderers
// and the record of the user's desktop background, and hands finished frames to the
// active renderer.
#pragma once

#include "DesktopBackground.h"

#include "Platform/Types.h"

#include <memory>

class DesktopRenderer;
class OverlayRenderer;
class BitBltRenderer;

class RenderToDesktop {
public:
    RenderToDesktop();
    // Releases what Release has not.
    ~RenderToDesktop();
    RenderToDesktop(const RenderToDesktop&) = delete;
    RenderToDesktop& operator=(const RenderToDesktop&) = delete;

    // Starts the overlay renderer at the frame size; on failure it is gone again.
    // Either way the output then keys the system background colour.
    HRESULT Initialize(int width, int height);
    // bits: width x height X8R8G8B8 pixels, rows top to bottom, width x 4 bytes a row.
    // E_FAIL without an initialised active renderer.
    HRESULT Present(const void* bits);
    // Shows the overlay under the key colour and makes the key colour the desktop's
    // background colour.
    HRESULT SetKeyColor();
    // Frames come converted to YUV by the overlay shader.
    void SetShaderFrames();
    bool IsInitialized() const { return m_bInitialized; }
    // Lets go of the renderers' DirectDraw objects, device contexts and bitmaps.
    void Release();

    // Shared with the restore that runs at process exit, which may outlive this output.
    DesktopBackground& Background() { return *m_pBackground; }
    const std::shared_ptr<DesktopBackground>& SharedBackground() const { return m_pBackground; }

    bool m_bInitialized = false;
    DesktopRenderer* m_pActiveRenderer = nullptr; // one of the two below
    std::unique_ptr<OverlayRenderer> m_pOverlayRenderer;
    std::unique_ptr<BitBltRenderer> m_pBitBltRenderer; // no live path makes it

private:
    std::shared_ptr<DesktopBackground> m_pBackground;
};

// Puts the user's background back and composition on when the process ends by any
// way that does not pass the shell's own restore (a crash report, a failed start,
// the end of testing mode). Armed once the output has switched composition off; a
// later restore of the same background changes nothing.
void RestoreDesktopAtExit(std::shared_ptr<DesktopBackground> background);
// What runs at exit, also for tests: restores the armed background, switches
// composition on, and disarms; disarmed, it does nothing.
void RunDesktopExitRestore();

// The next presented frame counts as the process's first again.
void ForgetFirstWallpaperPresentForTests();
