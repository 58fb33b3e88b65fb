// The settings tree of the dialog: the settings program's own defaults (a quality and
// display mode that suit the adapter, so the dialog first shows what a first run
// would use), the stored values over them, and the whole tree written back on OK.
// The renderer keeps its own defaults for the same names.
#include "settings/SettingsDlg.h"

#include "settings/ProductFiles.h"

#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/Localization/Localization.h"
#include "Platform/Windows/MessageBox.h"

namespace {

// PCI vendor ids of the two makers whose shader-model-2 parts run the scene well.
constexpr DWORD kNvidiaVendorId = 0x10DE;
constexpr DWORD kAtiVendorId = 0x1002;

constexpr int kTrueColorFormat = D3DFMT_X8R8G8B8; // 22
constexpr int kHighColorFormat = D3DFMT_R5G6B5;   // 23

constexpr int kMebibyteShift = 20;
// Pixel-shader versions as major x 10 + minor.
constexpr DWORD kShaderModel14 = 14;
constexpr DWORD kShaderModel20 = 20;
constexpr DWORD kShaderModel30 = 30;
constexpr DWORD kHighColorBelowMiB = 16;
constexpr DWORD kWeakAdapterQualityAboveMiB = 64;
// The top quality also needs textures this wide.
constexpr DWORD kTopQualityTextureWidth = 8192;

constexpr int kMusicVolumePercent = 50;
constexpr int kSoundsVolumePercent = 70;

struct FixedDefault {
    const char* name;
    int value;
};
// "MonitorAspectRatio" 4 lets the renderer detect the aspect ratio.
constexpr FixedDefault kFixedDefaults[] = {
    {"EnableMultiMonitorMode", 1},
    {"ShowBlackScreens", 1},
    {"ShowFPS", 0},
    {"GammaControl", 50},
    {"DisableOnMouseActivate", 1},
    {"SoundsVolumePercentage", kSoundsVolumePercent},
    {"MusicVolumePercentage", kMusicVolumePercent},
    {"DisableSound", 0},
    {"DisableMusic", 0},
    {"MonitorAspectRatio", 4},
    {"WidescreenMode", 0},
    {"GraphicsQuality", 0},
};

// A strong adapter's quality by memory: the first step whose strict lower bound the
// memory exceeds (and whose texture width it has); else quality 1.
struct QualityStep {
    DWORD aboveMiB;
    DWORD minTextureWidth;
    int quality;
    bool desktopResolution;
};
constexpr QualityStep kStrongQualitySteps[] = {
    {256, kTopQualityTextureWidth, 4, true},
    {128, 0, 3, true},
    {64, 0, 2, false},
};
constexpr QualityStep kStrongLowestStep = {0, 0, 1, false};

struct ModeSize {
    int width;
    int height;
};
constexpr ModeSize kStrongMode = {1024, 768};
constexpr ModeSize kWeakMode = {800, 600};

struct AdapterFacts {
    DWORD memoryMiB;
    DWORD pixelShader; // major x 10 + minor
    DWORD vendorId;
    DWORD maxTextureWidth;
};

struct DisplayDefaults {
    int quality;
    bool desktopResolution;
    ModeSize mode;
    int format;
};

bool IsStrong(const AdapterFacts& facts)
{
    const bool knownMaker = facts.vendorId == kNvidiaVendorId || facts.vendorId == kAtiVendorId;
    return (knownMaker && facts.pixelShader >= kShaderModel20) || facts.pixelShader >= kShaderModel30;
}

DisplayDefaults DefaultsFor(const AdapterFacts& facts)
{
    DisplayDefaults defaults{};
    if (IsStrong(facts)) {
        QualityStep step = kStrongLowestStep;
        for (const QualityStep& candidate : kStrongQualitySteps) {
            if (facts.memoryMiB > candidate.aboveMiB && facts.maxTextureWidth >= candidate.minTextureWidth) {
                step = candidate;
                break;
            }
        }
        defaults = {step.quality, step.desktopResolution, kStrongMode, kTrueColorFormat};
    } else {
        const bool enough =
            facts.pixelShader >= kShaderModel14 && facts.memoryMiB > kWeakAdapterQualityAboveMiB;
        defaults = {enough ? 1 : 0, false, kWeakMode, kTrueColorFormat};
    }
    if (facts.memoryMiB < kHighColorBelowMiB)
        defaults.format = kHighColorFormat;
    return defaults;
}

} // namespace

int CSettingsDlg::LoadSettings()
{
    if (const auto d3d = ComReference<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION))) {
        d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &m_Caps);
        d3d->GetAdapterIdentifier(0, 0, &m_Adapters[0].Identifier);
    }
    SetDefaultSettings();
    m_Settings.Load(HKEY_LOCAL_MACHINE, kProductKey);
    return 0;
}

void CSettingsDlg::SetDefaultSettings()
{
    for (const FixedDefault& entry : kFixedDefaults)
        m_Settings.Get(entry.name) = NodeValue(entry.value);
    const DWORD shaderVersion = m_Caps.PixelShaderVersion;
    const AdapterFacts facts{GetVideoMemory() >> kMebibyteShift,
                             D3DSHADER_VERSION_MAJOR(shaderVersion) * 10 +
                                 D3DSHADER_VERSION_MINOR(shaderVersion),
                             m_Adapters[0].Identifier.VendorId, m_Caps.MaxTextureWidth};
    const DisplayDefaults defaults = DefaultsFor(facts);
    m_Settings.Get("GraphicsQuality") = NodeValue(defaults.quality);
    m_Settings.Get("UseDesktopRes") = NodeValue(defaults.desktopResolution ? 1 : 0);
    m_Settings.Get("ModeWidth") = NodeValue(defaults.mode.width);
    m_Settings.Get("ModeHeight") = NodeValue(defaults.mode.height);
    m_Settings.Get("ModeFormat") = NodeValue(defaults.format);
    m_Settings.Get("MusicVolumePercentage") = NodeValue(kMusicVolumePercent);
    m_Settings.Get("SoundsVolumePercentage") = NodeValue(kSoundsVolumePercent);
}

int CSettingsDlg::SaveSettings()
{
    if (!m_Settings.Save(HKEY_LOCAL_MACHINE, kProductKey)) {
        const std::string text =
            TranslateText("Error writing to the system registry. Please NOTE: You need to have "
                          "sufficient administrative rights to run this program successfully.");
        const std::string caption = TranslateText("Error!");
        MessageBoxA(m_hWnd, text.c_str(), caption.c_str(), MB_ICONERROR);
    }
    return 0;
}
