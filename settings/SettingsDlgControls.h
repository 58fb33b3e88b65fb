// The control numbers of the settings dialog's template (resources/dialogs/Settings.dlg),
// and the values its lists carry.
#pragma once

namespace SettingsControls {

inline constexpr int kVideoModeCombo = 1001;
inline constexpr int kMonitorCombo = 1002;
inline constexpr int kUseDesktopSettings = 1012;
inline constexpr int kShowBlankScreens = 1013;
inline constexpr int kEnableSounds = 1022;
inline constexpr int kExitOnMouseMove = 1023;
inline constexpr int kEnableMusic = 1032;
inline constexpr int kGammaLabel = 1042;
inline constexpr int kGammaSlider = 1043;
inline constexpr int kMusicVolumeSlider = 1044;
inline constexpr int kMusicVolumeLabel = 1045;
inline constexpr int kSoundsVolumeLabel = 1046;
inline constexpr int kSoundsVolumeSlider = 1047;
inline constexpr int kAspectRatioCombo = 1058;
inline constexpr int kWidescreenEmulation = 1059;
inline constexpr int kPlayMyMusic = 1069;
inline constexpr int kQualitySlider = 1070;
inline constexpr int kQualityLabel = 1071;
inline constexpr int kRunAtStartup = 1072;
inline constexpr int kEditPlaylist = 4;
inline constexpr int kVisitWebsite = 6;

// The program icon, also the dialog's.
inline constexpr int kIconId = 100;

// Monitor list items: a monitor alone carries its index, the same monitor as master
// of a multi-monitor run this base plus its index.
inline constexpr int kMultiMonitorItemBase = 1000;

// The values of "MonitorAspectRatio".
inline constexpr int kAspect5To4 = 0;
inline constexpr int kAspect4To3 = 1;
inline constexpr int kAspect16To9 = 2;
inline constexpr int kAspect16To10 = 3;
inline constexpr int kAspectAutodetect = 4;
inline constexpr int kAspect21To9 = 5;

// Slider ranges.
inline constexpr int kPercentMax = 100;
inline constexpr int kQualityMax = 4;

} // namespace SettingsControls
