// Starting another program.
#pragma once

// Starts programPath with commandLine. When the screensaver asks for the log-on
// screen on resume ("ScreenSaverIsSecure" is "1"), the system's ExecDLL.dll is asked
// first; otherwise, or when that fails, the program starts through the shell
// (useShell) or as a process. True when it was started by any route.
bool LaunchProcess(const char* commandLine, const char* programPath, bool useShell);
