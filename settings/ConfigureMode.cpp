#include "settings/ConfigureMode.h"

#include "settings/SettingsDlg.h"
#include "settings/WindowModeSetUp.h"

#include "Platform/Win32/Com.h"

#include <cstdint>

void RunConfigure(int windowNumber)
{
    const HWND owner = reinterpret_cast<HWND>(static_cast<intptr_t>(windowNumber));
    // The dialog's result is not used: every way out ends the mode with 0.
    CSettingsDlg::GetInstance().DoModal(owner, 0);
    GetAppModule().Term();
    CoUninitialize();
}
