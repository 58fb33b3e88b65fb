// The process-wide state that an application's start-up and a shell's frames leave
// behind, put back as a new process finds it, so that no test of a running shell
// depends on the one before it in its process.
#pragma once

#include "Engine/D3DApplication/ApplicationClock.h"
#include "Engine/D3DApplication/MessageList.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Win32/Version.h"
#include "Platform/Windows/MessageBox.h"
#include "Platform/Windows/Power.h"
#include "Platform/Windows/SystemParameters.h"

namespace TestSupport {

// The session and machine answers start-up reads and changes (the screensaver-running
// flag, composition, power, the Windows version, the message boxes shown) and the
// clocks, which testing mode switches to fixed steps.
inline void ResetSessionGlobals()
{
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
    DwmEnableComposition(DWM_EC_ENABLECOMPOSITION);
    Platform::Power::Reset();
    Platform::Version::Reset();
    Platform::ClearRecordedMessageBoxes();
    CApplicationClock::GetInstance().Reset();
    ResetTimerModeForTests();
}

// What a started shell's frames leave: the gamma ramp saved before a fade and the
// on-screen messages.
inline void ResetShellFrameGlobals()
{
    DXUtil::ForgetSavedGammaRamp();
    CMessageList::GetInstance().GetMessages().clear();
}

} // namespace TestSupport
