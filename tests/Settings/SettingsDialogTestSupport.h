// The settings dialog run modally over configured adapters and a product key, with
// a script playing the user and what the script saw of the controls.
#pragma once

#include "SettingsDlgTestSupport.h"

#include "settings/SettingsDlgControls.h"

#include "Engine/Utils/Localization/Localization.h"
#include "Platform/Windows/CommonControls.h"
#include "Platform/Windows/DialogScript.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/WindowText.h"

#include <string>
#include <vector>

namespace SettingsTest {

namespace Script = Platform::DialogScript;
namespace Controls = SettingsControls;

struct ComboItem {
    std::string text;
    LRESULT data;
    bool operator==(const ComboItem&) const = default;
};

inline void PrintTo(const ComboItem& item, std::ostream* out)
{
    *out << '"' << item.text << "\" " << item.data;
}

inline std::string TextOf(HWND dialog, int control)
{
    char text[512] = {};
    GetWindowTextA(GetDlgItem(dialog, control), text, sizeof text);
    return text;
}

inline bool Enabled(HWND dialog, int control)
{
    return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE;
}

inline bool Checked(HWND dialog, int control)
{
    return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}

inline std::vector<ComboItem> ItemsOf(HWND dialog, int control)
{
    std::vector<ComboItem> items;
    const auto count = SendDlgItemMessageA(dialog, control, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = {};
        SendDlgItemMessageA(dialog, control, CB_GETLBTEXT, static_cast<WPARAM>(i),
                            reinterpret_cast<LPARAM>(text));
        items.push_back(
            {text, SendDlgItemMessageA(dialog, control, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)});
    }
    return items;
}

inline LRESULT SelectedItem(HWND dialog, int control)
{
    return SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0);
}

inline std::string SelectedText(HWND dialog, int control)
{
    const LRESULT item = SelectedItem(dialog, control);
    const std::vector<ComboItem> items = ItemsOf(dialog, control);
    return item >= 0 && static_cast<size_t>(item) < items.size() ? items[static_cast<size_t>(item)].text
                                                                 : std::string();
}

// What the program sends when the selection changes: the notification alone.
inline void Notify(HWND dialog, int control, WORD code)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, code),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

// The selection moved to the item by the program, then the notification.
inline void SelectAndNotify(HWND dialog, int control, LRESULT item, WORD code)
{
    SendDlgItemMessageA(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    Notify(dialog, control, code);
}

class SettingsDialogFixture : public SettingsDlgFixture {
protected:
    void SetUp() override
    {
        SettingsDlgFixture::SetUp();
        // As the program's start-up does: the table of this suite's resources, English.
        CLocalization::GetInstance().Init("", CLocalization::kSettingsResourceId);
        Script::Reset();
        DeleteRegistryValue(HKEY_CURRENT_USER, kRunKey, kRunValue, true);
    }
    void TearDown() override
    {
        Script::Reset();
        DeleteRegistryValue(HKEY_CURRENT_USER, kRunKey, kRunValue, true);
        // The dialog chose its language and text block; the next test starts in English.
        CLocalization::GetInstance().SetLanguage("en");
        SettingsDlgFixture::TearDown();
    }

    // Runs the dialog with the actions; afterwards takes this thread's messages, and
    // tells whether WM_QUIT was among them.
    bool RunDialog(std::vector<Script::Action> actions)
    {
        Script::QueueForNextDialog(std::move(actions));
        EXPECT_EQ(m_Dialog->DoModal(nullptr, 0), 0);
        bool quit = false;
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                quit = true;
            else
                DispatchMessageA(&message);
        }
        return quit;
    }

    // Runs the dialog, looks at it once it is open, then closes it.
    void Look(std::function<void(HWND dialog)> look) { RunDialog({Script::Run(std::move(look))}); }

    int Setting(const char* name) { return m_Dialog->m_Settings.Get(name).GetInt(); }

    static constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const char* kRunValue = "TarnwickAnimatedWallpaper";
};

// Adapters side by side with these desktop sizes, each offering its desktop mode and
// the default ones.
inline Platform::ReferenceDeviceConfig AdaptersWithDesktops(const std::vector<std::pair<UINT, UINT>>& sizes)
{
    std::vector<Platform::MonitorPlacement> placements;
    LONG left = 0;
    for (const auto& [width, height] : sizes) {
        placements.push_back({width, height, kMonitorRate, left, 0});
        left += static_cast<LONG>(width);
    }
    return Platform::ReferenceDeviceConfig::WithMonitors(placements);
}

} // namespace SettingsTest
