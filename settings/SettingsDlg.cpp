// The settings dialog's life and message map: OK saves the tree and tells a running
// renderer; Cancel and closing drop the changes; the dialog's end ends the mode.
#include "settings/SettingsDlg.h"

#include "settings/RendererNotification.h"
#include "settings/SettingsDlgControls.h"

#include "Platform/Windows/CommonControls.h"
#include "Platform/Windows/Icons.h"

namespace {

using namespace SettingsControls;

constexpr INT_PTR kDialogResult = 0;

// A command entry: the control's number together with its notification code.
struct CommandEntry {
    int control;
    WORD code;
    LRESULT (CSettingsDlg::*handler)();
};

constexpr CommandEntry kCommandEntries[] = {
    {kUseDesktopSettings, BN_CLICKED, &CSettingsDlg::OnUseDesktopSettings},
    {kVideoModeCombo, CBN_SELENDOK, &CSettingsDlg::OnVideoModeSelected},
    {kMonitorCombo, CBN_SELENDOK, &CSettingsDlg::OnMonitorSelected},
    {kShowBlankScreens, BN_CLICKED, &CSettingsDlg::OnShowBlankScreens},
    {kAspectRatioCombo, CBN_SELENDOK, &CSettingsDlg::OnAspectRatioSelected},
    {kWidescreenEmulation, BN_CLICKED, &CSettingsDlg::OnWidescreenEmulation},
    {kAspectRatioCombo, CBN_SELCHANGE, &CSettingsDlg::OnAspectRatioChanged},
};

} // namespace

CSettingsDlg& CSettingsDlg::GetInstance()
{
    // Lives until the process exits, as the dialog's binding may outlast any scope.
    static CSettingsDlg instance;
    return instance;
}

CSettingsDlg::~CSettingsDlg()
{
    m_Settings.Clear();
}

BOOL CSettingsDlg::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult, DWORD)
{
    lResult = 0;
    switch (uMsg) {
    case WM_INITDIALOG:
        lResult = OnInitDialog();
        return TRUE;
    case WM_CLOSE:
        OnEnd();
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return TRUE;
    case WM_COMMAND:
        break;
    default:
        return FALSE;
    }
    const int control = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == BN_CLICKED && control == IDOK) {
        OnOk();
        return TRUE;
    }
    if (code == BN_CLICKED && control == IDCANCEL) {
        OnEnd();
        return TRUE;
    }
    for (const CommandEntry& entry : kCommandEntries) {
        if (entry.control == control && entry.code == code) {
            lResult = (this->*entry.handler)();
            return TRUE;
        }
    }
    return FALSE;
}

void CSettingsDlg::OnOk()
{
    // The renderer hears of the change even when the save failed: it reads what is there.
    SaveSettings();
    NotifyRendererReload();
    EndDialog(kDialogResult);
}

void CSettingsDlg::OnEnd()
{
    EndDialog(kDialogResult);
}

void CSettingsDlg::OnDestroy()
{
    if (m_Icon != nullptr)
        DestroyIcon(m_Icon);
    m_Icon = nullptr;
    PostQuitMessage(0);
}
