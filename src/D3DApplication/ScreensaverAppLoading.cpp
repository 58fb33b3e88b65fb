// The loading screen drawn while the scene loads: the logo on black, the progress
// text and bar, the hot-key list; and the loading progress that drives it.
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "Engine/D3DApplication/LoadingScreenLayout.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/ColorChannels.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/Files/Resources.h"
#include "Platform/Win32/ErrorNames.h"
#include "Platform/Win32/Time.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"

#include <array>
#include <cstdint>

namespace {

constexpr const char* kLogoFile = "logo.jpg";
constexpr WORD kLogoResource = 104;
constexpr DWORD kFullPercent = 100;
// In seconds, which limits the redraws below 100 % to about 20 a second, so drawing does not slow
// the loading much.
constexpr float kRedrawInterval = 0.05f;
constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr DWORD kAllChannels = 0xF;
// Red, green and blue without alpha; kAllChannels adds alpha.
constexpr DWORD kColourChannels = 0x7;

// The loading screen's colours: tuning name and default of each channel.
enum LoadingColor { kHelpColor, kProgressTextColor, kBarBackgroundColor, kBarForegroundColor };
// The one value is the default for red, green and blue alike, so the defaults are greys.
struct LoadingColorDefault {
    const char* name;
    float value;
};
// The rows must keep the order of LoadingColor, because m_LoadingColors is filled by row and read
// by those names.
constexpr std::array<LoadingColorDefault, 4> kLoadingColors = {{
    {"LoadingColors.Help", 0.549f},
    {"LoadingColors.ProgressText", 0.431f},
    {"LoadingColors.ProgressLineBackground", 0.549f},
    {"LoadingColors.ProgressLineForeground", 1.0f},
}};

// The members must match kBarFvf in order and size. The positions are already in pixels, and rhw =
// 1 leaves them untransformed.
struct BarVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};
constexpr DWORD kBarFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// The corners run clockwise from the top left, and the two triangles share the diagonal from
// corner 0 to corner 2. The caller has to set the vertex format and the render states first.
void DrawQuad(IDirect3DDevice9* device, float left, float top, float right, float bottom, D3DCOLOR color)
{
    static constexpr uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    const BarVertex vertices[4] = {
        {left, top, 0.0f, 1.0f, color},
        {right, top, 0.0f, 1.0f, color},
        {right, bottom, 0.0f, 1.0f, color},
        {left, bottom, 0.0f, 1.0f, color},
    };
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kIndices, D3DFMT_INDEX16, vertices,
                                   sizeof(BarVertex));
}

} // namespace

// Picks the scale of the first width that is not smaller than the back buffer: 1024 takes the
// third entry, 1100 the fourth, and anything above 1280 gets 1.0.
float CScreensaverApp::GetTextScale() const
{
    static constexpr UINT kWidths[4] = {640, 800, 1024, 1280};
    const UINT width = m_d3dsdBackBuffer.Width;
    for (size_t i = 0; i < 4; ++i)
        if (width <= kWidths[i])
            return m_TextScales[i];
    return 1.0f;
}

// Adds the increment to the progress and redraws if that is worth it. The result is 0 on all
// paths, so callers cannot tell whether anything was drawn.
int CScreensaverApp::DrawLoadingScreen(DWORD increment)
{
    if (m_bCloseWhileLoading || m_pd3dDevice == nullptr)
        return 0;
    // The colours are read on the first call that has a device, so later tuning edits do not reach
    // the loading screen.
    if (!m_bLoadingColorsRead) {
        m_bLoadingColorsRead = true;
        for (size_t i = 0; i < kLoadingColors.size(); ++i) {
            const std::string name = kLoadingColors[i].name;
            const float value = kLoadingColors[i].value;
            const DWORD b = ColorChannelByte(*m_Tuning.GetValue(name + ".B", value));
            const DWORD g = ColorChannelByte(*m_Tuning.GetValue(name + ".G", value));
            const DWORD r = ColorChannelByte(*m_Tuning.GetValue(name + ".R", value));
            m_LoadingColors[i] = D3DCOLOR_ARGB(255, r, g, b);
        }
        // Dating the last draw one second back makes the interval test pass on the first call.
        m_fLastLoadingDraw = static_cast<float>(timeGetTime()) / 1000.0f - 1.0f;
    }
    const HRESULT cooperative = m_pd3dDevice->TestCooperativeLevel();
    // The device can be restored now, so it is reset and drawing goes on. With other failures,
    // such as a device still lost, the call ends before the increment is counted.
    if (cooperative == D3DERR_DEVICENOTRESET) {
        LogPrintf("DrawLoadingScreen: RestoreDeviceObjects\n");
        ResetDevice();
    } else if (FAILED(cooperative)) {
        LogPrintf("DrawLoadingScreen FAILED: %s\n", DXGetErrorString(cooperative));
        return 0;
    }
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    // The screen is laid out for 800 x 600. A window of 1600 x 1200 gives 2 for both factors,
    // which puts the progress text at (800, 940).
    const float wx = static_cast<float>(window.right - window.left) / 800.0f;
    const float wy = static_cast<float>(window.bottom - window.top) / 600.0f;

    m_nLoadingCount += static_cast<int>(increment);
    const auto count = static_cast<uint32_t>(m_nLoadingCount);
    const auto total = static_cast<uint32_t>(m_nLoadingTotal);
    // The fraction is cut off, so 199 of 200 steps show 99 %. A total of 0 would divide by zero
    // and gives 0 here.
    DWORD percent =
        total != 0 ? static_cast<DWORD>(static_cast<float>(count) / static_cast<float>(total) * 100.0f) : 0;
    // More steps than expected: the first such call still draws 100 % if that has not been shown,
    // and later ones release the logo and draw nothing.
    if (count > total) {
        if (m_dwLastLoadingPercent >= kFullPercent) {
            m_pLogo.Reset();
            return 0;
        }
        percent = kFullPercent;
    }
    const float now = static_cast<float>(timeGetTime()) / 1000.0f;
    const bool due = now - m_fLastLoadingDraw > kRedrawInterval;
    // 100 % is drawn without waiting, as that frame may have to fill the splash target. Below it,
    // both the interval and a changed percentage are required.
    if (!(percent == kFullPercent || (due && percent != m_dwLastLoadingPercent)))
        return 0;
    m_fLastLoadingDraw = now;
    DrawLoadingFrame(wx, wy, percent);
    return 0;
}

// One drawn loading screen: into the splash target at 100 %, otherwise presented.
void CScreensaverApp::DrawLoadingFrame(float wx, float wy, DWORD percent)
{
    CRenderToTexture* splash = m_pLoadingPicture.get();
    const bool intoSplash = percent == kFullPercent && splash != nullptr && splash->IsInitialised();
    // Begin comes before the clear so that the whole frame lands in the splash target, and End
    // follows EndScene.
    if (intoSplash)
        splash->Begin(true);
    m_dwLastLoadingPercent = percent;
    LoadLogo();

    IDirect3DDevice9* device = m_pd3dDevice;
    // Through the state cache, so later drawing sees what the device has.
    CDeviceManager* states = CDeviceManager::GetInstance();
    // The clear writes alpha as well, making the target opaque. Alpha writes then go off, so the
    // logo and the text cannot change it.
    states->SetRenderState(D3DRS_COLORWRITEENABLE, kAllChannels);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    states->SetRenderState(D3DRS_COLORWRITEENABLE, kColourChannels);
    device->BeginScene();
    if (m_pLogo)
        DXUtil::DrawRectAlpha(device, m_rcLogo, m_pLogo.Get(), 255);

    // The text list is shared with the rest of the shell, so leftovers would appear on the loading
    // screen.
    m_Text.Clear();
    // The localized text is itself the format, so a translation must keep the integer placeholder
    // and the doubled percent sign.
    const std::string text = FormatString(Localize("Loading... %.1i%%"), static_cast<int>(percent));
    m_Text.AddTextAligned(text.c_str(), wx * 400.0f, wy * 470.0f, 0.5f, 0.5f,
                          D3DXCOLOR(m_LoadingColors[kProgressTextColor]), 1.5f * m_fDefaultTextScale);
    // The list scales with m_fWidthScale and m_fHeightScale instead of wx and wy, so 645 is not a
    // position in the 800 x 600 layout.
    if (!m_bWallpaperMode)
        DrawHotKeyList(m_LoadingColors[kHelpColor], 37, 645, 15);

    // The progress bar changes many states; they are restored by PopStates after the frame has
    // been presented.
    states->PushStates();
    DrawProgressBar(wx, wy, percent);
    DrawLoadingExtras();
    // The texts queued above are drawn here, after the bar, so they lie over it.
    m_Text.Draw();
    device->EndScene();
    if (intoSplash) {
        splash->End();
    } else if (UsesDesktopOutput()) {
        PresentToDesktop();
    } else {
        // The additional heads are presented before the main swap chain.
        if (m_wNumAdditionalSwapChains > 0)
            PresentAdditionalHeads();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    states->PopStates();
}

// The logo, loaded once: "logo.jpg" of the working folder, else the built-in picture;
// scaled to the back-buffer height (width on portrait screens), centred, and kept
// above the progress text.
void CScreensaverApp::LoadLogo()
{
    if (m_bLogoTried)
        return;
    // Set before the attempt, so a failed load is not repeated with every redraw.
    m_bLogoTried = true;
    CDeviceManager* manager = CDeviceManager::GetInstance();
    D3DXIMAGE_INFO info{};
    // The built-in picture is tried just when the file fails. Whichever succeeds also fills info,
    // whose size the layout below needs.
    if (FAILED(manager->CreateTextureFromFileEx(kLogoFile, &info, m_pLogo.Receive())) &&
        FAILED(manager->CreateTextureFromResourceEx(MAKEINTRESOURCEA(kLogoResource), &info,
                                                    m_pLogo.Receive()))) {
        m_pLogo.Reset();
        return;
    }
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    m_rcLogo = LayOutLoadingLogo(info.Width, info.Height, m_d3dsdBackBuffer.Width, m_d3dsdBackBuffer.Height,
                                 m_fMonitorAspect, static_cast<float>(window.bottom - window.top));
}

// Draws two untextured quads with the same left, top and bottom edges; just the right edge of the
// foreground depends on the percentage.
void CScreensaverApp::DrawProgressBar(float wx, float wy, DWORD percent)
{
    CDeviceManager* states = CDeviceManager::GetInstance();
    const LoadingBarLayout bar = LayOutLoadingBar(wx, wy, m_d3dsdBackBuffer.Height, percent);
    states->SetTexture(0, nullptr);
    states->SetTexture(1, nullptr);
    states->SetRenderState(D3DRS_ZENABLE, FALSE);
    states->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // With no texture or shader bound, stage 0 passes the vertex colour through unchanged and
    // stage 1 is off.
    states->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    states->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    states->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    states->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    states->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    states->SetFVF(kBarFvf);
    states->SetVertexShader(nullptr);
    states->SetPixelShader(nullptr);
    // The background goes first; with depth testing off, the later quad covers it.
    DrawQuad(m_pd3dDevice, bar.left, bar.top, bar.backgroundRight, bar.bottom,
             m_LoadingColors[kBarBackgroundColor]);
    DrawQuad(m_pd3dDevice, bar.left, bar.top, bar.foregroundRight, bar.bottom,
             m_LoadingColors[kBarForegroundColor]);
}

// The arguments are ignored: a call counts as one step, and the percentage comes from the shell's
// own counters.
void CScreensaverApp::OnLoadingProgress(int32_t /*index*/, int32_t /*total*/)
{
    DrawLoadingScreen(1);
    MSG message{};
    // Loading runs on the window's thread, so the queue is emptied here to keep the window
    // responding. Input dispatched now does not end the screensaver, because m_bSceneShown is not
    // set yet.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_CLOSE) {
            // Closing in the middle of the loading would skip the clean-up (and leave a
            // wallpaper's desktop replaced): Create posts it again once the start is done.
            m_bCloseWhileLoading = true;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
