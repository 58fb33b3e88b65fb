// Setting up the wallpaper's desktop output off the embedded route: the frame
// target, the lockable texture the frame is read back into, the output with its
// overlay renderer, the user's background recorded, and the overlay shader.
#include "Engine/D3DApplication/D3DApplication.h"

#include "RenderToDesktop.h"

#include "Engine/D3DApplication/SystemHelpers.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/D3DX9Shader.h"
#include "Platform/Win32/ErrorNames.h"

namespace {

constexpr const char* kOverlayShaderName = "Overlay.psh";

ComReference<CManagedTexture> NewFrameSizedTarget(const D3DPRESENT_PARAMETERS& parameters)
{
    return ComReference<CManagedTexture>(
        new CManagedTexture(parameters.BackBufferWidth, parameters.BackBufferHeight, 1, D3DUSAGE_RENDERTARGET,
                            D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT));
}

const char* BufferText(ID3DXBuffer* buffer)
{
    return static_cast<const char*>(buffer->GetBufferPointer());
}

// The shader of the working folder, else the built-in one; null when neither
// assembles or the device refuses it.
ComReference<IDirect3DPixelShader9> BuildOverlayShader(IDirect3DDevice9* device)
{
    ComReference<ID3DXBuffer> code;
    ComReference<ID3DXBuffer> errors;
    if (FAILED(D3DXAssembleShaderFromFileA(kOverlayShaderName, nullptr, nullptr, 0, code.Receive(),
                                           errors.Receive())) &&
        FAILED(D3DXAssembleShaderFromResourceA(nullptr, kOverlayShaderName, nullptr, nullptr, 0,
                                               code.Receive(), errors.Receive())) &&
        errors)
        LogPrintf("%s\n", BufferText(errors.Get()));
    ComReference<IDirect3DPixelShader9> shader;
    if (!code) {
        LogPrintf("Failed to assemble overlay shader.\n");
        if (errors)
            LogPrintf("%s\n", BufferText(errors.Get()));
        return shader;
    }
    if (FAILED(device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()),
                                         shader.Receive()))) {
        LogPrintf("Failed to create pixel shader.\n");
        shader.Reset();
    }
    return shader;
}

} // namespace

bool CD3DApplication::UsesDesktopOutput() const
{
    return m_bWallpaperMode && m_bDesktopOutputReady && m_pRenderToDesktop != nullptr;
}

HRESULT CD3DApplication::SetupRenderToDesktop()
{
    m_bDesktopOutputReady = true;
    const D3DPRESENT_PARAMETERS& parameters = *GetPresentParameterSet();
    m_pWallpaperFrameTarget = NewFrameSizedTarget(parameters);
    const HRESULT hr = m_pd3dDevice->CreateTexture(parameters.BackBufferWidth, parameters.BackBufferHeight, 1,
                                                   0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   m_pWallpaperLockableTexture.Receive(), nullptr);
    if (FAILED(hr)) {
        m_bDesktopOutputReady = false;
        LogPrintf("Failed to create wallpaper lockable texture: %s\n", DXGetErrorStringA(hr));
        return hr;
    }
    m_pWallpaperYuvTarget = NewFrameSizedTarget(parameters);
    m_pRenderToDesktop = std::make_unique<RenderToDesktop>();

    // Composition off before the user's background is recorded and the overlay made;
    // from here on every way out of the process puts both back.
    if (SetDwmComposition(false))
        RestoreDesktopAtExit(m_pRenderToDesktop->SharedBackground());
    m_pRenderToDesktop->Background().Save();

    const HRESULT initialized = m_pRenderToDesktop->Initialize(static_cast<int>(parameters.BackBufferWidth),
                                                               static_cast<int>(parameters.BackBufferHeight));
    if (FAILED(initialized)) {
        m_bDesktopOutputReady = false;
        LogPrintf("Failed to initialize RenderToDesktop object: %s\n", DXGetErrorStringA(initialized));
        return initialized;
    }
    // Without the shader the frames go out as RGB and are converted on the processor.
    m_pOverlayShader = BuildOverlayShader(m_pd3dDevice);
    if (m_pOverlayShader)
        m_pRenderToDesktop->SetShaderFrames();
    return hr;
}
