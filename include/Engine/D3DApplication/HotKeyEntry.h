// One entry of the screensaver shell's hot-key table.
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <functional>
#include <string>

struct HotKeyEntry {
    DWORD keyCode = 0; // compared with the message's wParam
    UINT message = 0;  // the window message the entry answers
    // Called with the argument; true when it consumed the input.
    std::function<bool(uintptr_t)> action;
    std::string keyName;
    std::string helpText; // already translated
    uintptr_t argument = 0;
};
