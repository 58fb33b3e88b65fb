// libFuzzer target: the screensaver entry program's command line from arbitrary bytes.
// Beyond not crashing or reading past the text, the result keeps its promises: a known
// mode, no number for Test and Run, never a negative number.
#include "settings/ScreensaverCommandLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process command line is a zero-terminated text: it ends at the first zero.
    const std::string line(reinterpret_cast<const char*>(data), size);
    const ScreensaverCommand command = ParseScreensaverCommandLine(line.c_str());
    switch (command.mode) {
    case ScreensaverMode::Run:
    case ScreensaverMode::Test:
        if (command.window != 0)
            std::abort();
        break;
    case ScreensaverMode::Configure:
    case ScreensaverMode::Preview:
    case ScreensaverMode::ChangePassword:
        if (command.window < 0)
            std::abort();
        break;
    default:
        std::abort();
    }
    return 0;
}
