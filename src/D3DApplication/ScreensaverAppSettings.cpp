// The shell's settings: base defaults, loading them from the product's key, and
// the language of its own texts.
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "Engine/Utils/Localization/Localization.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/RegistryValues.h"

#include <array>
#include <utility>

namespace {

// The base defaults, in the order they are set.
constexpr std::array<std::pair<const char*, int>, 12> kBaseDefaults = {{
    {"EnableMultiMonitorMode", 1},
    {"ShowBlackScreens", 1},
    {"ShowFPS", 0},
    {"GammaControl", 50},
    {"DisableOnMouseActivate", 1},
    {"SoundsVolumePercentage", 100},
    {"MusicVolumePercentage", 100},
    {"DisableSound", 0},
    {"DisableMusic", 0},
    {"MonitorAspectRatio", 4},
    {"WidescreenMode", 0},
    {"HighQualityTextures", 1},
}};

// Set by the first Localize of the process: later changes of the stored language
// take effect at the next start.
bool g_LanguageChosen = false;

} // namespace

void CScreensaverApp::SetDefaultSettings()
{
    for (const auto& [name, value] : kBaseDefaults)
        m_Settings.Get(name) = NodeValue(value);
}

int CScreensaverApp::ReadSettings()
{
    LogPrintf("Reading m_Settings\n");
    SetDefaultSettings();
    if (m_Settings.Has("GraphicsQuality", NodeValue::KIND_INT))
        LogPrintf("Autodetected graphics quality: %i\n", m_Settings.Get("GraphicsQuality").GetInt());
    if (!m_Settings.Load(HKEY_LOCAL_MACHINE, SettingsKey()))
        LogPrintf("Warning: Can't load m_Settings!\n");
    return 0;
}

std::string CScreensaverApp::GetLanguage()
{
    std::string stored;
    ReadRegistryString(HKEY_LOCAL_MACHINE, SettingsKey().c_str(), "Language", stored, true);
    for (const char* tag : {"de", "fr", "ru"})
        if (stored == std::string("3: ") + tag)
            return tag;
    return "en";
}

std::string CScreensaverApp::Localize(const std::string& text)
{
    if (!g_LanguageChosen) {
        g_LanguageChosen = true;
        CLocalization& localization = CLocalization::GetInstance();
        localization.SetLanguage(GetLanguage());
        localization.SetTextBlock("Screensaver");
    }
    return TranslateText(text);
}
