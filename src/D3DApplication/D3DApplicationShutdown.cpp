// How the application ends: the final clean-up on WM_CLOSE, the program entry's last
// steps, and the message box for start-up failures.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Windows/MessageBox.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"

namespace {

// The message box holds this many characters at most, its terminating zero included.
constexpr size_t kErrorMessageBufferSize = 512;

} // namespace

HRESULT CD3DApplication::FinalCleanup()
{
    // Messages held back while the log was suspended are written now.
    GetProgramLog().SetLineLimit(CLogFile::kUnlimited);
    m_bActive = FALSE;
    m_bReady = FALSE;
    if (m_pd3dDevice != nullptr) {
        InvalidateDeviceObjects();
        DeleteDeviceObjects();
        // The other heads' chains hold the device, and a reset refuses them; they go first.
        ReleaseAdditionalSwapChains();
        if (m_bResetBeforeExit)
            m_pd3dDevice->Reset(GetPresentParameterSet());
        ShowWindow(m_hWnd, SW_HIDE);
        UpdateWindow(m_hWnd);
        LogPrintf("Release m_pd3dDevice\n");
        m_pd3dDevice->Release();
        m_pd3dDevice = nullptr;
        LogPrintf("Release m_pD3D\n");
        if (m_pD3D != nullptr) {
            m_pD3D->Release();
            m_pD3D = nullptr;
        }
    }
    LogPrintf("FinalCleanup\n");
    return OnFinalCleanup();
}

void CD3DApplication::Cleanup3DEnvironment()
{
    if (m_pd3dDevice != nullptr && m_bResetBeforeExit) {
        ReleaseAdditionalSwapChains();
        m_pd3dDevice->Reset(GetPresentParameterSet());
    }
    ShowWindow(m_hWnd, SW_HIDE);
    UpdateWindow(m_hWnd);
    if (m_bEmbeddedRoute)
        RefreshDesktop();
    LogPrintf("Release m_pd3dDevice\n");
    if (m_pd3dDevice != nullptr) {
        ReleaseAdditionalSwapChains();
        m_pd3dDevice->Release();
        m_pd3dDevice = nullptr;
    }
    LogPrintf("Release m_pD3D\n");
    if (m_pD3D != nullptr) {
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
    DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

std::string CD3DApplication::ComposeErrorMsg(HRESULT code)
{
    const D3DAppErrorText error = GetD3DAppErrorText(code);
    std::string text = error.translated ? Localize(error.text) : error.text;
    text += "\n\n";
    text += Localize("This screensaver will now exit.");
    if (text.size() > kErrorMessageBufferSize - 1)
        text.resize(kErrorMessageBufferSize - 1);
    return text;
}

HRESULT CD3DApplication::DisplayErrorMsg(HRESULT code)
{
    const std::string text = ComposeErrorMsg(code);
    MessageBoxA(nullptr, text.c_str(), m_strWindowTitle.c_str(), MB_ICONERROR);
    if (m_hWnd != nullptr) {
        m_bActive = FALSE;
        PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    }
    return code;
}
