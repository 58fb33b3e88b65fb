// The texts of the slider labels: the translated format with the setting's value.
#include "settings/SettingsDlg.h"

#include "settings/SettingsDlgControls.h"

#include "Engine/Utils/Localization/Localization.h"
#include "Engine/Utils/System/FormatString.h"

#include <algorithm>
#include <array>

namespace {

constexpr float kGammaPerStep = 100.0f;
constexpr float kGammaOffset = 0.5f;

// By "GraphicsQuality" 0 to 4.
constexpr std::array<const char*, SettingsControls::kQualityMax + 1> kQualityNames = {
    "Minimal", "Low", "Middle", "High", "Maximal"};

void SetText(const ATL::CWindow& label, const std::string& text)
{
    label.SetWindowText(text.c_str());
}

} // namespace

void CSettingsDlg::UpdateGammaLabel()
{
    const float gamma = static_cast<float>(Setting("GammaControl")) / kGammaPerStep + kGammaOffset;
    SetText(m_GammaLabel, FormatString(TranslateText("Gamma control: %.2f"), static_cast<double>(gamma)));
}

void CSettingsDlg::UpdateSoundsVolumeLabel()
{
    SetText(m_SoundsVolumeLabel,
            FormatString(TranslateText("Sounds volume: %.01i%%"), Setting("SoundsVolumePercentage")));
}

void CSettingsDlg::UpdateMusicVolumeLabel()
{
    SetText(m_MusicVolumeLabel,
            FormatString(TranslateText("Music volume: %.01i%%"), Setting("MusicVolumePercentage")));
}

void CSettingsDlg::UpdateQualityLabel()
{
    // A stored value outside the slider's range is named as the slider shows it.
    const int quality = std::clamp(Setting("GraphicsQuality"), 0, SettingsControls::kQualityMax);
    const std::string name = TranslateText(kQualityNames[static_cast<size_t>(quality)]);
    SetText(m_QualityLabel, FormatString(TranslateText("Graphics quality: %s"), name.c_str()));
}
