/*
 * Prepares the process for windows in a fixed order: COM, then its security, which needs COM
 * initialised, then the common controls and the shared WTL module.
 */
#include "settings/WindowModeSetUp.h"

#include "Platform/Win32/Com.h"
#include "Platform/Win32/ComSecurity.h"
#include "Platform/Windows/CommonControls.h"

WTL::CAppModule& GetAppModule()
{
    static WTL::CAppModule module;
    return module;
}

void SetUpWindowModes(HINSTANCE instance)
{
    // The monitor names are read through WMI on this thread.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // With -1 and no list, COM chooses the authentication services itself.
    constexpr LONG kDefaultServiceCount = -1;
    CoInitializeSecurity(nullptr, kDefaultServiceCount, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                         RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    GetAppModule().Init(nullptr, instance);
}
