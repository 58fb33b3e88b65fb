// The dialog's opening: language, settings and device list, then every control set
// from the settings with its enable rules and label.
#include "settings/SettingsDlg.h"

#include "settings/ProductFiles.h"
#include "settings/SettingsDlgControls.h"
#include "settings/WallpaperStartCommand.h"

#include "Engine/Utils/Localization/Localization.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/Windows/CommonControls.h"
#include "Platform/Windows/Icons.h"

namespace {

using namespace SettingsControls;

constexpr const char* kTextBlock = "Screensaver Settings Dialog";
constexpr const char* kVersion = "1.1";

// MAKELPARAM packs minimum and maximum into 16 bits each, so the maximum has to fit a word.
void SetSliderRange(const ATL::CWindow& slider, int maximum)
{
    constexpr WPARAM kRedraw = TRUE;
    slider.SendMessage(TBM_SETRANGE, kRedraw, MAKELPARAM(0, maximum));
}

// The track bar clamps the position to its range, so the range has to be set first. Only the
// display is clamped; the setting keeps its value.
void SetSliderPosition(const ATL::CWindow& slider, int position)
{
    constexpr WPARAM kRedraw = TRUE;
    slider.SendMessage(TBM_SETPOS, kRedraw, position);
}

void Check(const ATL::CWindow& box, bool checked)
{
    box.SendMessage(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

} // namespace

int CSettingsDlg::Setting(const char* name)
{
    return m_Settings.Get(name).GetInt();
}

// Changes the settings tree in memory only. The registry is written when SaveSettings runs.
void CSettingsDlg::SetSetting(const std::string& name, int value)
{
    m_Settings.Get(name) = NodeValue(value);
}

// The order matters. The language comes before any translated text, and the handles before any
// control is touched. LoadSettings supplies the values and device caps, and BuildDeviceList the
// adapters, which the widescreen rule and both display lists read.
LRESULT CSettingsDlg::OnInitDialog()
{
    CLocalization& localization = CLocalization::GetInstance();
    localization.SetLanguage(ReadLanguageSetting());
    localization.SetTextBlock(kTextBlock);
    localization.TranslateWindow(m_hWnd);
    GetControlHandles();
    LoadSettings();
    BuildDeviceList();
    InitOptionControls();
    FillAspectRatioCombo(m_AspectRatioCombo);
    InitSoundControls();
    InitRunAtStartup();
    InitMusicControls();
    SetSliderRange(m_QualitySlider, kQualityMax);
    SetSliderPosition(m_QualitySlider, Setting("GraphicsQuality"));
    UpdateQualityLabel();
    FillMonitorCombo();
    FillVideoModeCombo();
    SetCaptionAndIcon();
    // TRUE lets Windows give the keyboard focus to the first suitable control.
    return TRUE;
}

void CSettingsDlg::GetControlHandles()
{
    // Ties each member to its dialog id. A new control needs a row here, or its member has no
    // window when the Init methods use it.
    const std::pair<ATL::CWindow*, int> controls[] = {
        {&m_UseDesktopSettings, kUseDesktopSettings},
        {&m_VideoModeCombo, kVideoModeCombo},
        {&m_ShowBlankScreens, kShowBlankScreens},
        {&m_MonitorCombo, kMonitorCombo},
        {&m_ExitOnMouseMove, kExitOnMouseMove},
        {&m_GammaLabel, kGammaLabel},
        {&m_GammaSlider, kGammaSlider},
        {&m_WidescreenEmulation, kWidescreenEmulation},
        {&m_AspectRatioCombo, kAspectRatioCombo},
        {&m_QualitySlider, kQualitySlider},
        {&m_QualityLabel, kQualityLabel},
        {&m_RunAtStartup, kRunAtStartup},
        {&m_EnableSounds, kEnableSounds},
        {&m_SoundsVolumeLabel, kSoundsVolumeLabel},
        {&m_SoundsVolumeSlider, kSoundsVolumeSlider},
        {&m_EnableMusic, kEnableMusic},
        {&m_MusicVolumeLabel, kMusicVolumeLabel},
        {&m_MusicVolumeSlider, kMusicVolumeSlider},
        {&m_PlayMyMusic, kPlayMyMusic},
        {&m_EditPlaylist, kEditPlaylist},
    };
    for (const auto& [control, id] : controls)
        control->m_hWnd = GetDlgItem(id);
}

// The mouse option, gamma and widescreen emulation.
void CSettingsDlg::InitOptionControls()
{
    // The setting is the reverse of the box: 0 ticks it, and the default of 1 leaves it clear.
    Check(m_ExitOnMouseMove, Setting("DisableOnMouseActivate") == 0);

    // Without full-screen gamma support the slider and label are disabled but still show the
    // stored value. The default of 50 reads as 50 / 100 + 0.5 = 1.00.
    const bool gamma = (m_Caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA) != 0;
    m_GammaSlider.EnableWindow(gamma);
    m_GammaLabel.EnableWindow(gamma);
    SetSliderRange(m_GammaSlider, kPercentMax);
    SetSliderPosition(m_GammaSlider, Setting("GammaControl"));
    UpdateGammaLabel();

    Check(m_WidescreenEmulation, Setting("WidescreenMode") != 0);
    // Uses the stored ratio, unlike OnAspectRatioChanged, which passes the highlighted one.
    m_WidescreenEmulation.EnableWindow(WidescreenApplies(Setting("MonitorAspectRatio"), CurrentAdapter()));
}

void CSettingsDlg::InitSoundControls()
{
    const bool sound = Setting("DisableSound") == 0;
    Check(m_EnableSounds, sound);
    SetSliderRange(m_SoundsVolumeSlider, kPercentMax);
    SetSliderPosition(m_SoundsVolumeSlider, Setting("SoundsVolumePercentage"));
    UpdateSoundsVolumeLabel();
    // This only disables. With sound on, the controls keep the state the dialog gave them.
    if (!sound) {
        m_SoundsVolumeSlider.EnableWindow(FALSE);
        m_SoundsVolumeLabel.EnableWindow(FALSE);
    }
}

// Checked only when the Run value is exactly the command this installation would write.
void CSettingsDlg::InitRunAtStartup()
{
    const std::string command = BuildWallpaperStartCommand();
    // An absent Run value reads as empty, and so does a command without a known folder. Without
    // the first test those two would match and tick the box.
    Check(m_RunAtStartup, !command.empty() && ReadWallpaperRunValue() == command);
}

void CSettingsDlg::InitMusicControls()
{
    const bool music = Setting("DisableMusic") == 0;
    const bool playlist = Setting("UsePlaylist") != 0;
    Check(m_EnableMusic, music);
    Check(m_PlayMyMusic, playlist);
    SetSliderRange(m_MusicVolumeSlider, kPercentMax);
    SetSliderPosition(m_MusicVolumeSlider, Setting("MusicVolumePercentage"));
    UpdateMusicVolumeLabel();
    // Two rules overlap here. With music on and no playlist only the edit button is disabled; with
    // music off all four controls are, whatever the playlist setting says.
    if (!playlist)
        m_EditPlaylist.EnableWindow(FALSE);
    if (!music) {
        for (const ATL::CWindow* control :
             {&m_MusicVolumeSlider, &m_MusicVolumeLabel, &m_PlayMyMusic, &m_EditPlaylist})
            control->EnableWindow(FALSE);
    }
}

void CSettingsDlg::SetCaptionAndIcon()
{
    const std::string caption = FormatString(TranslateText("%s %s Configuration"), kProductName, kVersion);
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption.c_str()));
    ShowWindow(SW_SHOWNORMAL);
    // With zero sizes, LR_DEFAULTSIZE picks the system's icon size. The icon is loaded without
    // LR_SHARED, so the handle belongs to this program and is kept in m_Icon.
    m_Icon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kIconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    SetIcon(m_Icon, TRUE);
}
