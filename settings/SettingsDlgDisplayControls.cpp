// The display selection: which monitor (alone or as master of a multi-monitor run),
// the other monitors blanked, the full-screen mode or the desktop's, the aspect ratio
// and the widescreen emulation. An item's data that names nothing listed changes
// nothing.
#include "settings/SettingsDlg.h"

#include "settings/SettingsDlgControls.h"

#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/Localization/Localization.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/Windows/CommonControls.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace {

using namespace SettingsControls;

// Below this width-to-height ratio a desktop is not wide already.
constexpr float kWidescreenRatio = 1.59f;

// Pairs the untranslated text of an item with the number that goes both into the combo box as item
// data and into "MonitorAspectRatio".
struct AspectRatioItem {
    const char* text;
    int value;
};
constexpr AspectRatioItem kAspectRatioItems[] = {
    {"5:4 (most LCDs 17-19\")", kAspect5To4},       {"4:3 (CRT, most LCDs 15, 20-21\")", kAspect4To3},
    {"16:9 (widescreen LCDs)", kAspect16To9},       {"16:10 (most widescreen LCDs)", kAspect16To10},
    {"21:9 (ultra widescreen LCDs)", kAspect21To9}, {"Autodetect", kAspectAutodetect},
};

// The per-monitor names: monitor 0 writes the plain name.
std::string MonitorSettingName(const char* name, int monitor)
{
    // Monitor 2 turns "ModeWidth" into "ModeWidth2", while 0 and negative numbers give "ModeWidth"
    // itself.
    return monitor < 1 ? std::string(name) : FormatString("%s%i", name, monitor);
}

// Attaches the data to the position CB_ADDSTRING reports. The selection handlers read this data
// back through SelectedData, so they don't depend on where an item stands in the list.
int AddItem(const ATL::CWindow& comboBox, const std::string& text, LPARAM data)
{
    const auto item =
        static_cast<int>(comboBox.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    comboBox.SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(item), data);
    return item;
}

void Select(const ATL::CWindow& comboBox, int item)
{
    comboBox.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(item));
}

// The selected item's data; nothing when none is selected.
std::optional<LRESULT> SelectedData(const ATL::CWindow& comboBox)
{
    const LRESULT item = comboBox.SendMessage(CB_GETCURSEL);
    if (item == CB_ERR)
        return std::nullopt;
    // CB_GETITEMDATA reports failure as CB_ERR, which is -1, so an item must not carry -1 as its
    // data: it would read as no selection.
    const LRESULT data = comboBox.SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(item));
    if (data == CB_ERR)
        return std::nullopt;
    return data;
}

bool IsChecked(const ATL::CWindow& box)
{
    return box.SendMessage(BM_GETCHECK) == BST_CHECKED;
}

// The dialog works with the first device record of an adapter only. Null covers both a missing
// adapter and one without devices, so callers can pass the result of CurrentAdapter untested.
const DeviceRecord* ModesOf(const AdapterRecord* adapter)
{
    return adapter != nullptr && adapter->DeviceCount > 0 ? &adapter->Devices[0] : nullptr;
}

UINT ModeCountOf(const AdapterRecord* adapter)
{
    const DeviceRecord* device = ModesOf(adapter);
    // The cap keeps loops and index checks inside the Modes array even if the recorded count is
    // larger. No device counts as 0 modes.
    return device != nullptr ? std::min(device->ModeCount, kMaxModesPerDevice) : 0;
}

// The adapter's current desktop mode, asked of Direct3D now; zeros when it cannot answer.
D3DDISPLAYMODE AskDesktopMode(UINT ordinal)
{
    D3DDISPLAYMODE mode{};
    // Adopt takes over the reference that Direct3DCreate9 returns, so the temporary Direct3D
    // object is released when this block ends.
    if (const auto d3d = ComReference<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION))) {
        if (FAILED(d3d->GetAdapterDisplayMode(ordinal, &mode)))
            mode = D3DDISPLAYMODE{};
    }
    return mode;
}

bool IsAspectRatioValue(LRESULT data)
{
    return std::any_of(std::begin(kAspectRatioItems), std::end(kAspectRatioItems),
                       [&](const AspectRatioItem& item) { return item.value == data; });
}

} // namespace

AdapterRecord* CSettingsDlg::CurrentAdapter()
{
    // A monitor outside the listed adapters has none, also when the list is empty
    // and "CurMonitor" was left as stored.
    const int monitor = Setting("CurMonitor");
    if (monitor < 0 || static_cast<UINT>(monitor) >= m_AdapterCount)
        return nullptr;
    return &m_Adapters[monitor];
}

// Tells whether the emulation box is enabled. The two narrow ratios always allow it and the listed
// wide ones never do. Autodetect decides by the desktop: 1280 x 1024 gives 1.25 and allows it,
// 1920 x 1080 gives about 1.78 and does not.
bool CSettingsDlg::WidescreenApplies(int aspectRatio, const AdapterRecord* adapter) const
{
    if (aspectRatio == kAspect5To4 || aspectRatio == kAspect4To3)
        return true;
    // The height test also keeps the division below from dividing by zero when the desktop mode is
    // unknown.
    if (aspectRatio != kAspectAutodetect || adapter == nullptr || adapter->DesktopMode.Height == 0)
        return false;
    const float ratio =
        static_cast<float>(adapter->DesktopMode.Width) / static_cast<float>(adapter->DesktopMode.Height);
    return ratio < kWidescreenRatio;
}

// Lists each usable monitor once on its own and, where a multi-monitor run is possible, a second
// time as master. The item data tells the two apart: monitor 1 is 1 in the first group and
// kMultiMonitorItemBase + 1 in the second. OnMonitorSelected undoes this coding.
void CSettingsDlg::FillMonitorCombo()
{
    m_MonitorCombo.SendMessage(CB_RESETCONTENT);
    const bool several = m_MonitorCount > 1;
    m_ShowBlankScreens.SendMessage(BM_SETCHECK,
                                   Setting("ShowBlackScreens") != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_ShowBlankScreens.EnableWindow(several);
    m_MonitorCombo.EnableWindow(several);

    const int current = Setting("CurMonitor");
    std::vector<int> listed;
    for (UINT i = 0; i < std::min(m_MonitorCount, static_cast<UINT>(kMaxMonitors)); ++i) {
        // A monitor without an adapter record or display modes is left out. Item positions can
        // then differ from monitor numbers, which is why the number travels as item data.
        if (i >= m_AdapterCount || ModeCountOf(&m_Adapters[i]) == 0)
            continue;
        const int item = AddItem(m_MonitorCombo, FormatString("%s", m_Monitors[i].MonitorName), i);
        listed.push_back(static_cast<int>(i));
        if (static_cast<int>(i) == current)
            Select(m_MonitorCombo, item);
    }
    // Master items need more than one monitor and also an adapter group with more than one head,
    // as the device caps report it.
    if (!several || m_Caps.NumberOfAdaptersInGroup <= 1)
        return;
    const std::string format = TranslateText("Multi-monitor: %s master");
    const bool multiMonitor = Setting("EnableMultiMonitorMode") != 0;
    for (const int monitor : listed) {
        const int item = AddItem(m_MonitorCombo, FormatString(format, m_Monitors[monitor].MonitorName),
                                 kMultiMonitorItemBase + monitor);
        if (multiMonitor && current == monitor) {
            // Replaces the selection the first loop made for the same monitor, so the master item
            // wins when multi-monitor mode is on.
            Select(m_MonitorCombo, item);
            m_ShowBlankScreens.EnableWindow(FALSE);
        }
    }
}

void CSettingsDlg::FillVideoModeCombo()
{
    m_VideoModeCombo.SendMessage(CB_RESETCONTENT);
    const int monitor = Setting("CurMonitor");
    // Asks for the numbered name, such as "ModeWidth1", and hands over the plain "ModeWidth" as
    // the default. Monitor 0 is numbered here too, although its changes are stored under the plain
    // name.
    const auto numbered = [&](const char* name) {
        return m_Settings.GetWithDefault(FormatString("%s%i", name, monitor), name).GetInt();
    };
    const bool useDesktop = numbered("UseDesktopRes") != 0;
    const int width = numbered("ModeWidth");
    const int height = numbered("ModeHeight");
    const int format = numbered("ModeFormat");

    const AdapterRecord* adapter = CurrentAdapter();
    // The third field is the refresh rate. It stays 0 because the lookup below uses only width,
    // height and format.
    D3DDISPLAYMODE wanted{static_cast<UINT>(width), static_cast<UINT>(height), 0,
                          static_cast<D3DFORMAT>(format)};
    if (useDesktop)
        wanted = adapter != nullptr ? AskDesktopMode(adapter->AdapterOrdinal) : D3DDISPLAYMODE{};
    const UINT selected = FindModeIndex(monitor, wanted.Width, wanted.Height, wanted.Format);

    m_UseDesktopSettings.SendMessage(BM_SETCHECK, useDesktop ? BST_CHECKED : BST_UNCHECKED);
    m_VideoModeCombo.EnableWindow(!useDesktop);
    const DeviceRecord* device = ModesOf(adapter);
    // Without a device the count is 0, so the null pointer is never followed. The item data is the
    // index into Modes, which OnVideoModeSelected uses to find the record again.
    for (UINT k = 0; k < ModeCountOf(adapter); ++k) {
        const ModeRecord& mode = device->Modes[k];
        const int item = AddItem(
            m_VideoModeCombo,
            FormatString("%ld x %ld", static_cast<long>(mode.Width), static_cast<long>(mode.Height)), k);
        // If no index matches, the combo box stays without a selection, since the reset above
        // cleared it.
        if (k == selected)
            Select(m_VideoModeCombo, item);
    }
}

void CSettingsDlg::FillAspectRatioCombo(HWND comboBox)
{
    const ATL::CWindow combo(comboBox);
    // Maps each ratio value to the position of its item, so the stored setting can be turned into
    // a selection.
    std::map<int, int> items;
    for (const AspectRatioItem& entry : kAspectRatioItems)
        items[entry.value] = AddItem(combo, TranslateText(entry.text), entry.value);
    // A value of none of the items shows the first; the setting keeps its value.
    const auto found = items.find(Setting("MonitorAspectRatio"));
    Select(combo, found != items.end() ? found->second : 0);
}

LRESULT CSettingsDlg::OnMonitorSelected()
{
    const std::optional<LRESULT> data = SelectedData(m_MonitorCombo);
    if (!data)
        return 0;
    const bool multiMonitor = *data >= kMultiMonitorItemBase;
    const LRESULT monitor = multiMonitor ? *data - kMultiMonitorItemBase : *data;
    // Checked before the first write, so rejected data leaves both settings as they were.
    if (monitor < 0 || monitor >= static_cast<LRESULT>(m_MonitorCount))
        return 0;
    SetSetting("EnableMultiMonitorMode", multiMonitor ? 1 : 0);
    SetSetting("CurMonitor", static_cast<int>(monitor));
    // Must follow the write of "CurMonitor", because the refill reads that setting to choose the
    // adapter and the stored mode.
    FillVideoModeCombo();
    m_ShowBlankScreens.EnableWindow(!multiMonitor);
    return 0;
}

LRESULT CSettingsDlg::OnVideoModeSelected()
{
    const std::optional<LRESULT> data = SelectedData(m_VideoModeCombo);
    AdapterRecord* adapter = CurrentAdapter();
    // ModeCountOf is at least 1 once this passes, which also proves that Devices[0] exists for the
    // lines below.
    if (!data || adapter == nullptr || *data < 0 || static_cast<UINT>(*data) >= ModeCountOf(adapter))
        return 0;
    DeviceRecord& device = adapter->Devices[0];
    // Remembered in the record so that OnUseDesktopSettings can return to this mode when its box
    // is cleared.
    device.CurrentMode = static_cast<UINT>(*data);
    const ModeRecord& mode = device.Modes[device.CurrentMode];
    const int monitor = Setting("CurMonitor");
    SetSetting(MonitorSettingName("ModeWidth", monitor), static_cast<int>(mode.Width));
    SetSetting(MonitorSettingName("ModeHeight", monitor), static_cast<int>(mode.Height));
    SetSetting(MonitorSettingName("ModeFormat", monitor), static_cast<int>(mode.Format));
    return 0;
}

LRESULT CSettingsDlg::OnUseDesktopSettings()
{
    const bool useDesktop = IsChecked(m_UseDesktopSettings);
    const int monitor = Setting("CurMonitor");
    SetSetting(MonitorSettingName("UseDesktopRes", monitor), useDesktop ? 1 : 0);
    m_VideoModeCombo.EnableWindow(!useDesktop);
    const AdapterRecord* adapter = CurrentAdapter();
    if (adapter == nullptr)
        return 0;
    // The desktop mode as listed, not asked again; the stored mode stays as it is.
    const D3DDISPLAYMODE& desktop = adapter->DesktopMode;
    // Ticking the box shows the desktop's mode, and clearing it goes back to CurrentMode. Either
    // index is used directly as an item position, so the combo box must keep the order in which
    // FillVideoModeCombo added the modes.
    const UINT item = useDesktop ? FindModeIndex(monitor, desktop.Width, desktop.Height, desktop.Format)
                                 : adapter->Devices[0].CurrentMode;
    Select(m_VideoModeCombo, static_cast<int>(item));
    return 0;
}

LRESULT CSettingsDlg::OnShowBlankScreens()
{
    SetSetting("ShowBlackScreens", IsChecked(m_ShowBlankScreens) ? 1 : 0);
    return 0;
}

LRESULT CSettingsDlg::OnAspectRatioSelected()
{
    const std::optional<LRESULT> data = SelectedData(m_AspectRatioCombo);
    // Only values from the ratio table reach the setting; no selection or other data leaves it
    // alone.
    if (data && IsAspectRatioValue(*data))
        SetSetting("MonitorAspectRatio", static_cast<int>(*data));
    return 0;
}

LRESULT CSettingsDlg::OnAspectRatioChanged()
{
    // Follows the item under the pointer; the setting waits for CBN_SELENDOK.
    const std::optional<LRESULT> data = SelectedData(m_AspectRatioCombo);
    // Passes the highlighted value instead of the stored one, so the box already reacts while the
    // list is open: 4:3 enables it, 16:9 disables it.
    if (data && IsAspectRatioValue(*data))
        m_WidescreenEmulation.EnableWindow(WidescreenApplies(static_cast<int>(*data), CurrentAdapter()));
    return 0;
}

LRESULT CSettingsDlg::OnWidescreenEmulation()
{
    SetSetting("WidescreenMode", IsChecked(m_WidescreenEmulation) ? 1 : 0);
    return 0;
}
