// The shell's one-time start once the device exists: the debug tuning bindings, the
// widescreen-emulation viewport, the font, gamma, texture size and filters, the hot
// keys, the frame-rate limit, the splash target, the scene and the last loading screen.
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "RenderToDesktop.h"

#include "Engine/D3DApplication/FrameworkTuning.h"
#include "Engine/D3DApplication/HotKeyHandler.h"
#include "Engine/Effects/MapLoadSettings.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Engine/Utils/System/SaturatingCast.h"
#include "Platform/Windows/Input.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/Messages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// Screens wider than 32:9 are emulated at 32:9.
constexpr float kUltraWideAspect = 32.0f / 9.0f;
// A monitor counts as wide above 16:10 (1.6 as a float, less a millionth).
constexpr double kWideMonitorAspect = 1.599999023841858;
// A display mode narrower than this asks for the emulation under "MonitorAspectRatio" 4.
constexpr float kNarrowModeAspect = 1.59f;
constexpr int kAspect5To4 = 0;
constexpr int kAspect4To3 = 1;
constexpr int kAspectFromDisplayMode = 4;
constexpr int kNeutralGamma = 50;
constexpr int kFullSizeQuality = 2;
// The frame rate "CustomFPSLimit" 0 asks for on a display that reports no refresh rate.
constexpr float kUnknownDisplayFrameRate = 60.0f;
// The font's line height that the text scale is measured against, at 768 lines.
constexpr float kReferenceLineHeight = 15.0f;
constexpr float kReferenceScreenHeight = 768.0f;
// The last loading screen: an increment that drives the count past any total.
constexpr DWORD kFinishLoading = 100000;

// The settings tree's integer entry, or 0 when it is missing or not an integer.
int SettingInt(Node& settings, const char* name)
{
    return settings.Has(name, NodeValue::KIND_INT) ? settings.Get(name).GetInt() : 0;
}

// A viewport length truncated toward zero and kept within 0 .. limit.
DWORD FitInside(float length, DWORD limit)
{
    return std::min(SaturatingCast<DWORD>(length), limit);
}

bool ReadMakerValue(const char* name, std::string& text)
{
    return SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, CScreensaverApp::kMakerKey, name, text, true));
}

// The leading decimal integer of a "CustomFPSLimit" text (blanks and a sign may lead).
// Text that does not begin with a number, or a number beyond 32 bits, counts as absent.
std::optional<int32_t> ParseFrameRateLimit(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t\n\v\f\r");
    if (first == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(first);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

} // namespace

HRESULT CScreensaverApp::InitDeviceObjects()
{
    CDebugInfo* debugInfo = CDebugInfo::GetInstance();
    BindDebugTuningHandlers(m_Tuning, *debugInfo, *m_pFrameTimer, m_bDebugControls);
    g_pSoundLoadingProgressHandler = this;
    SetUpViewports();
    SetUpWidescreenEmulation();
    InitFont();
    m_pDeviceManager = CDeviceManager::GetInstance();
    ApplyGamma();
    ChooseTextureSize();
    if (!m_bWallpaperMode && !m_bWindowed)
        SetCursor(nullptr);
    SetTextureFiltering();
    RegisterShellHotKeys();
    if (!m_bWallpaperMode)
        ReadFrameRateLimit();
    // The overlay shows only where the desktop is key-coloured: the program's picture
    // goes up before the scene loads.
    if (UsesDesktopOutput() && m_pRenderToDesktop->IsInitialized())
        m_pRenderToDesktop->Background().Apply();
    // The desktop watch belongs to wallpaper mode only.
    m_hDesktopKeyEvent = nullptr;
    m_hDesktopKey = nullptr;
    CreateSplashTarget();
    InitScene();
    StartSounds();
    m_nShowFPS = (!m_bShowFPSDisabled && SettingInt(m_Settings, "ShowFPS") != 0) ? 1 : 0;
    if (m_nLoadingCount != m_nLoadingTotal)
        LogPrintf("Loading index: %u of %u (diff. %i)\n", static_cast<unsigned>(m_nLoadingCount),
                  static_cast<unsigned>(m_nLoadingTotal), m_nLoadingCount - m_nLoadingTotal);
    DrawLoadingScreen(kFinishLoading);
    return 0;
}

// The full viewport of the device, and the centred part of it at the target aspect
// ratio, measured in the monitor's physical proportions.
void CScreensaverApp::SetUpViewports()
{
    m_pd3dDevice->GetViewport(&m_FullViewport);
    m_EmulationViewport = m_FullViewport;
    const auto width = static_cast<float>(m_FullViewport.Width);
    const auto height = static_cast<float>(m_FullViewport.Height);
    if (width <= 0.0f || height <= 0.0f)
        return;
    const float aspect = width / height;
    if (aspect > kUltraWideAspect) {
        m_fTargetAspect = kUltraWideAspect;
        m_bUltraWide = true;
    }
    const float pixelAspect = GetMonitorAspectRatio() * height / width;
    const float target = m_fTargetAspect;
    // A monitor setting that does not fit the screen could ask for more than the
    // screen: the part is kept inside it, since a viewport cannot leave the target.
    if (target > aspect) {
        const DWORD emulatedHeight = FitInside(width / target * pixelAspect, m_FullViewport.Height);
        m_EmulationViewport.Height = emulatedHeight;
        m_EmulationViewport.Y =
            FitInside((height - static_cast<float>(emulatedHeight)) * 0.5f, m_FullViewport.Height);
    } else {
        const DWORD emulatedWidth = FitInside(height * target / pixelAspect, m_FullViewport.Width);
        m_EmulationViewport.Width = emulatedWidth;
        m_EmulationViewport.X =
            FitInside((width - static_cast<float>(emulatedWidth)) * 0.5f, m_FullViewport.Width);
    }
}

void CScreensaverApp::SetUpWidescreenEmulation()
{
    m_bWidescreenEmulation = false;
    if (!m_bWallpaperMode && SettingInt(m_Settings, "WidescreenMode") != 0) {
        const int choice = SettingInt(m_Settings, "MonitorAspectRatio");
        if (choice == kAspect5To4 || choice == kAspect4To3)
            m_bWidescreenEmulation = true;
        else if (choice == kAspectFromDisplayMode && GetMonitorAspectRatio() < kNarrowModeAspect)
            m_bWidescreenEmulation = true;
    }
    m_fMonitorAspect = (m_bWidescreenEmulation || m_bUltraWide) ? m_fTargetAspect : GetMonitorAspectRatio();
    m_bWideMonitor = static_cast<double>(GetMonitorAspectRatio()) > kWideMonitorAspect;
}

void CScreensaverApp::InitFont()
{
    if (GetLanguage() == "ru") {
        m_Font.LoadFromResource("rusfont.fnt");
    } else if (!m_Font.LoadFromFile("newfont.fnt")) {
        m_Font.LoadFromResource("newfont.fnt");
    }
    m_Text.SetFont(&m_Font);
    // An empty font has no line height; its texts show nothing, whatever the scale.
    const int32_t lineHeight = m_Font.GetLineHeight();
    const float lineScale = lineHeight > 0 ? kReferenceLineHeight / static_cast<float>(lineHeight) : 1.0f;
    m_fDefaultTextScale =
        static_cast<float>(m_d3dsdBackBuffer.Height) / kReferenceScreenHeight * lineScale * GetTextScale();
}

void CScreensaverApp::ApplyGamma()
{
    const int control = SettingInt(m_Settings, "GammaControl");
    m_fGamma = static_cast<float>(control) / 100.0f + 0.5f;
    if (control == kNeutralGamma)
        return;
    DXUtil::ApplyGammaRamp(m_pd3dDevice, m_fGamma <= 1.0f ? &DXUtil::GammaScale : &DXUtil::GammaPower,
                           static_cast<double>(m_fGamma));
}

void CScreensaverApp::ChooseTextureSize()
{
    if (m_Settings.Has("GraphicsQuality", NodeValue::KIND_INT))
        m_bFullSizeTextures = SettingInt(m_Settings, "GraphicsQuality") >= kFullSizeQuality ? TRUE : FALSE;
    else
        m_bFullSizeTextures = SettingInt(m_Settings, "HighQualityTextures") != 0 ? TRUE : FALSE;
    SetTextureSizeModifier(this);
}

void CScreensaverApp::RegisterShellHotKeys()
{
    std::string videoRecording;
    const bool recordingEnabled =
        ReadMakerValue("EnableVideoRecording", videoRecording) && videoRecording == "1";
    struct TShellHotKey {
        DWORD code;
        const char* name;
        const char* help;
        bool wanted;
    };
    const TShellHotKey keys[] = {
        {VK_F1, "F1", "- Help", true},
        {'W', "W", "- Widescreen emulation", !m_bWideMonitor},
        {'F', "F", "- Show FPS", !m_bShowFPSDisabled},
        {'M', "M", "- Mute", true},
        {'P', "P", "- Take a screenshot to My Pictures", true},
        {'S', "S", "- Open settings", !m_bWallpaperMode},
        {VK_F9, "F9", "- Start/stop video recording", recordingEnabled},
    };
    for (const TShellHotKey& key : keys)
        if (key.wanted)
            RegisterHotKey(key.code, 0, WM_KEYDOWN, key.name, Localize(key.help),
                           BindHotKeyAction<CScreensaverApp>(*this, &CScreensaverApp::OnHotKey), key.code);
}

void CScreensaverApp::ReadFrameRateLimit()
{
    std::string text;
    if (!ReadMakerValue("CustomFPSLimit", text))
        return;
    const std::optional<int32_t> limit = ParseFrameRateLimit(text);
    if (!limit)
        return;
    if (*limit > 0)
        m_fFrameRateLimit = static_cast<float>(*limit);
    else // the display's rate; a display that reports none gets the common one
        m_fFrameRateLimit = m_fRefreshRate > 0.0f ? m_fRefreshRate : kUnknownDisplayFrameRate;
}

void CScreensaverApp::CreateSplashTarget()
{
    auto splash = std::make_unique<CRenderToTexture>();
    if (FAILED(splash->Init(m_pd3dDevice, false, m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight)))
        return;
    m_pLoadingPicture = std::move(splash);
}
