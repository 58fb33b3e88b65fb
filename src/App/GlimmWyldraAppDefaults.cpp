// The scene application's settings defaults: a graphics quality and a full-screen mode
// that suit the adapter, so that a first run without stored settings looks right, and
// the scene's sound levels. The shell loads the stored values over them.
#include "App/GlimmWyldraApp.h"

#include "Platform/D3D9Types.h"

namespace {

// PCI vendor ids of the two makers whose shader-model-1.4 parts run the scene well.
constexpr DWORD kNvidiaVendorId = 0x10DE;
constexpr DWORD kAtiVendorId = 0x1002;

// Full-screen formats as "ModeFormat" stores them (D3DFORMAT values).
constexpr int kTrueColorFormat = D3DFMT_X8R8G8B8; // 22
constexpr int kHighColorFormat = D3DFMT_R5G6B5;   // 23

constexpr DWORD kBytesPerMiB = 1024 * 1024;
// Pixel-shader versions as major x 10 + minor.
constexpr DWORD kShaderModel14 = 14;
constexpr DWORD kShaderModel30 = 30;
// Below this many MiB the adapter gets the 16-bit mode.
constexpr DWORD kHighColorBelowMiB = 16;
// An adapter that is not capable still gets quality 1 with shader model 1.4 and more
// memory than this.
constexpr DWORD kOtherAdapterQualityAboveMiB = 64;

// A capable adapter's quality by memory: the first step whose strict lower bound
// the memory exceeds; with no more than the last bound, quality 1.
struct QualityStep {
    DWORD aboveMiB;
    int quality;
    bool desktopResolution;
};
constexpr QualityStep kCapableQualitySteps[] = {
    {256, 4, true},
    {128, 3, true},
    {64, 2, false},
};
constexpr QualityStep kCapableLowestStep = {0, 1, false};

struct ModeSize {
    int width;
    int height;
};
constexpr ModeSize kCapableMode = {1024, 768};
constexpr ModeSize kOtherMode = {800, 600};

constexpr int kMusicVolumePercent = 50;
constexpr int kSoundsVolumePercent = 60;

// What the defaults depend on; all 0 before the adapters are enumerated.
struct AdapterFacts {
    DWORD memoryMiB;
    DWORD pixelShader; // major x 10 + minor
    DWORD vendorId;
};

struct DisplayDefaults {
    int quality;
    bool desktopResolution;
    ModeSize mode;
    int format;
};

bool IsCapable(const AdapterFacts& facts)
{
    const bool knownMaker = facts.vendorId == kNvidiaVendorId || facts.vendorId == kAtiVendorId;
    return (knownMaker && facts.pixelShader >= kShaderModel14) || facts.pixelShader >= kShaderModel30;
}

DisplayDefaults DefaultsFor(const AdapterFacts& facts)
{
    DisplayDefaults defaults{};
    if (IsCapable(facts)) {
        QualityStep step = kCapableLowestStep;
        for (const QualityStep& candidate : kCapableQualitySteps) {
            if (facts.memoryMiB > candidate.aboveMiB) {
                step = candidate;
                break;
            }
        }
        defaults = {step.quality, step.desktopResolution, kCapableMode, kTrueColorFormat};
    } else {
        const bool enough =
            facts.pixelShader >= kShaderModel14 && facts.memoryMiB > kOtherAdapterQualityAboveMiB;
        defaults = {enough ? 1 : 0, false, kOtherMode, kTrueColorFormat};
    }
    if (facts.memoryMiB < kHighColorBelowMiB)
        defaults.format = kHighColorFormat;
    return defaults;
}

} // namespace

void CGlimmWyldraApp::SetDefaultSettings()
{
    CScreensaverApp::SetDefaultSettings();
    // The device caps and the adapter table are filled by the adapter enumeration;
    // the first settings read comes before it.
    const DWORD shaderVersion = m_d3dCaps.PixelShaderVersion;
    const AdapterFacts facts{GetVideoMemory() / kBytesPerMiB,
                             D3DSHADER_VERSION_MAJOR(shaderVersion) * 10 +
                                 D3DSHADER_VERSION_MINOR(shaderVersion),
                             m_Adapters[0].d3dAdapterIdentifier.VendorId};
    const DisplayDefaults defaults = DefaultsFor(facts);
    m_Settings.Get("GraphicsQuality") = NodeValue(defaults.quality);
    m_Settings.Get("UseDesktopRes") = NodeValue(defaults.desktopResolution ? 1 : 0);
    m_Settings.Get("ModeWidth") = NodeValue(defaults.mode.width);
    m_Settings.Get("ModeHeight") = NodeValue(defaults.mode.height);
    m_Settings.Get("ModeFormat") = NodeValue(defaults.format);
    m_Settings.Get("MusicVolumePercentage") = NodeValue(kMusicVolumePercent);
    m_Settings.Get("SoundsVolumePercentage") = NodeValue(kSoundsVolumePercent);
}
