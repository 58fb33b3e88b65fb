// One frame: the device check, the scene's move and render, the fade-in over the
// first frames after loading, and the frame statistics.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/ColorChannels.h"
#include "Engine/Utils/Timers/MultimediaTimer.h"
#include "Platform/Win32/ErrorNames.h"

#include <array>
#include <cstdint>

namespace {

// Runs one pass of the frame loop on the device and timer that FinishDeviceCreation left ready.
// RenderFrame first asks whether the device can draw, then moves the scene, chooses the wallpaper
// target if needed, renders, lays the fade over the result, calls PostRender and counts the frame.
// A failed move or render leaves early, so such a frame is neither faded nor counted. The fade
// shows the loading picture while there is one, and otherwise a plain quad drawn through the
// device manager's states.
constexpr DWORD kDeviceLostPauseMs = 100;
// The loading picture is gone once the scene is this close to fully visible.
constexpr float kFadeEnd = 254.0f / 255.0f;
// The shortest span over which a frame rate is averaged.
constexpr double kMeasurementSeconds = 1.0;

// The member order is fixed by kColorVertexFVF: a position already in screen coordinates with its
// rhw, then the diffuse colour.
struct ColorVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};
// Four floats and one 32-bit colour make 20 bytes. The size is also the stride of the draw call,
// so padding would shift every vertex after the first.
static_assert(sizeof(ColorVertex) == 20);
constexpr DWORD kColorVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// The wallpaper's desktop output reads the frame from its own target; a target that
// cannot be selected turns the output off and the frame goes to the back buffer.
void DrawIntoWallpaperFrameTarget(CD3DApplication& app)
{
    // Each step runs only if the one before succeeded, so hr keeps the first failure for the log.
    // A missing texture brings in the target's own last result.
    IDirect3DTexture9* texture = app.m_pWallpaperFrameTarget->GetTexture();
    ComReference<IDirect3DSurface9> surface;
    ComReference<IDirect3DSurface9> depth;
    HRESULT hr = texture != nullptr ? texture->GetSurfaceLevel(0, surface.Receive())
                                    : app.m_pWallpaperFrameTarget->GetLastResult();
    if (SUCCEEDED(hr))
        hr = app.m_pd3dDevice->GetDepthStencilSurface(depth.Receive());
    if (SUCCEEDED(hr))
        hr = app.m_pd3dDevice->SetRenderTarget(0, surface.Get());
    if (SUCCEEDED(hr))
        hr = app.m_pd3dDevice->SetDepthStencilSurface(depth.Get());
    if (FAILED(hr)) {
        app.m_bDesktopOutputReady = false;
        LogPrintf("Failed to set render target: %s\n", DXGetErrorStringA(hr));
    }
}

} // namespace

HRESULT CD3DApplication::RenderFrame()
{
    // A lost device and one waiting for a reset both return 0, so the caller sees no error and
    // simply tries again; other failures are passed on.
    HRESULT hr = m_pd3dDevice->TestCooperativeLevel();
    if (hr == D3DERR_DEVICELOST) {
        // Scene time stands still while nothing can be drawn, and the pause limits the checks to
        // about ten a second.
        m_pFrameTimer->Pause();
        Sleep(kDeviceLostPauseMs);
        return 0;
    }
    if (hr == D3DERR_DEVICENOTRESET) {
        ResetDevice();
        return 0;
    }
    if (FAILED(hr)) {
        LogPrintf("TestCooperativeLevel FAILED: %s\n", DXGetErrorStringA(hr));
        return hr;
    }

    // The timer advances before FrameMove, so that the move works with this frame's time.
    m_pFrameTimer->Update();
    if (m_bFrameMoving || m_bSingleStep) {
        if (FAILED(hr = FrameMove()))
            return hr;
        // Cleared only after a successful move, so a failed single step remains requested.
        m_bSingleStep = FALSE;
    }
    if (UsesDesktopOutput())
        DrawIntoWallpaperFrameTarget(*this);
    if (FAILED(hr = Render()))
        return hr;
    // The overlay blends with what Render has drawn, so it must come after it and before
    // PostRender.
    DrawFadeOverlay(m_fFadeLevel);
    PostRender();
    CountFrame();
    if (m_bFirstFrame) {
        // The scene time and the heartbeat start with the first shown frame.
        m_bFirstFrame = false;
        m_pFrameTimer->Resume();
        m_SecondsTimer.SetTime(0.0f);
    }
    return 0;
}

// The loading picture, or black, over the first frames, fading out as the scene
// application raises the fade level.
void CD3DApplication::DrawFadeOverlay(float fadeLevel)
{
    // The picture is freed once, on the first frame that reaches the limit of about 0.996; later
    // frames return at once.
    if (fadeLevel >= kFadeEnd) {
        if (m_pLoadingPicture) {
            LogPrintf("Deleting splash screen\n");
            m_pLoadingPicture.reset();
        }
        return;
    }
    // Only the alpha changes: a fade level of 0.25 gives 0.75, which leaves a quarter of the scene
    // visible.
    m_FadeColor[3] = 1.0f - fadeLevel;
    if (m_pLoadingPicture && m_pLoadingPicture->IsInitialised()) {
        D3DVIEWPORT9 viewport{};
        m_pd3dDevice->GetViewport(&viewport);
        const RECT rect{0, 0, static_cast<LONG>(viewport.Width - viewport.X),
                        static_cast<LONG>(viewport.Height - viewport.Y)};
        m_pd3dDevice->BeginScene();
        // The texture is made on the first frame that draws the picture and then reused.
        if (m_pLoadingPicture->GetTexture() == nullptr)
            m_pLoadingPicture->CreateTexture();
        // The opacity goes from 0 to 255 here: at a fade level of 0.25, 0.75 * 255 is cut to 191.
        DXUtil::DrawRectAlpha(m_pd3dDevice, rect, m_pLoadingPicture->GetTexture(),
                              static_cast<DWORD>((1.0f - fadeLevel) * 255.0f), false);
        m_pd3dDevice->EndScene();
        return;
    }
    const D3DPRESENT_PARAMETERS& mainSet = *GetPresentParameterSet();
    DrawColorQuad(m_pd3dDevice, m_FadeColor, static_cast<float>(mainSet.BackBufferWidth),
                  static_cast<float>(mainSet.BackBufferHeight));
}

void CD3DApplication::CountFrame()
{
    ++m_dwFramesRendered;
    ++m_dwFramesSinceMeasurement;
    // Started by the first counted frame, so that loading does not lower the first measured rate.
    if (!m_bFrameRateTimerStarted) {
        m_FrameRateTimer.SetTime(0.0f);
        m_bFrameRateTimerStarted = true;
    }
    const double now = m_FrameRateTimer.GetTime();
    // The divisor is above one second whenever the rate is computed, so it cannot be zero. 61
    // frames in 1.016 seconds give about 60.0; between measurements m_fFPS keeps its last value.
    if (now - m_dLastMeasurement > kMeasurementSeconds) {
        m_fFPS = static_cast<float>(m_dwFramesSinceMeasurement / (now - m_dLastMeasurement));
        m_dLastMeasurement = now;
        m_dwFramesSinceMeasurement = 0;
    }
}

// The colour holds red, green, blue and alpha in that order, each from 0 to 1, while the packing
// call takes alpha first. State changes lie between PushStates and PopStates, so an early return
// added here would leave the pair unbalanced.
void CD3DApplication::DrawColorQuad(IDirect3DDevice9* device, const float color[4], float width, float height)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    manager->PushStates();
    manager->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    manager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    manager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    manager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    const D3DCOLOR packed = PackColorChannels(color[3], color[0], color[1], color[2]);
    // The corners are in pixels. Starting at -1 puts the first row and column well inside the
    // quad.
    const std::array<ColorVertex, 4> vertices{{
        {-1.0f, -1.0f, 0.0f, 1.0f, packed},
        {width, -1.0f, 0.0f, 1.0f, packed},
        {width, height, 0.0f, 1.0f, packed},
        {-1.0f, height, 0.0f, 1.0f, packed},
    }};
    // Two triangles share the diagonal from corner 0 to corner 2. Both run clockwise on the
    // screen, so the default culling keeps them.
    static constexpr std::array<uint16_t, 6> kIndices{0, 1, 2, 0, 2, 3};

    const D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    device->SetViewport(&viewport);
    // With the depth test off the quad covers the scene whatever depth it left behind.
    manager->SetRenderState(D3DRS_ZENABLE, FALSE);
    manager->SetRenderState(D3DRS_FOGENABLE, FALSE);
    manager->SetRenderState(D3DRS_COLORVERTEX, TRUE);

    device->BeginScene();
    manager->SetTexture(0, nullptr);
    // Stage 0 passes on the vertex colour and alpha alone, as no texture is bound.
    manager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    manager->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    manager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    manager->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    for (DWORD stage = 1; stage <= 2; ++stage) {
        manager->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        manager->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    // Bindings through the manager, so that its cache stays true for the next pass.
    manager->SetVertexShader(nullptr);
    manager->SetPixelShader(nullptr);
    manager->SetFVF(kColorVertexFVF);
    // Direct3D reads the arrays during the call, so they may be locals. It also clears stream 0
    // and the index buffer, so the next draw from buffers has to set its own.
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kIndices.data(), D3DFMT_INDEX16,
                                   vertices.data(), sizeof(ColorVertex));
    device->EndScene();
    manager->PopStates();
}
