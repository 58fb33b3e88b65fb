// The screensaver command line Windows passes to the entry program: which action it
// asks for and the window that action belongs to.
#pragma once

enum class ScreensaverMode {
    Configure = 0,
    Preview = 1,
    Run = 2,
    Test = 3,
    ChangePassword = 4,
};

struct ScreensaverCommand {
    ScreensaverMode mode = ScreensaverMode::Configure;
    // The window number of "/c", "/p" and "/a"; 0 for every other mode.
    int window = 0;
};

// Reads the whole process command line, the program name included.
ScreensaverCommand ParseScreensaverCommandLine(const char* commandLine);
