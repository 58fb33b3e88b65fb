// The registered window classes, for window creation.
#pragma once

#include "Platform/Windows/WindowClass.h"

#include <optional>
#include <string>

namespace Platform::Windowing {

struct WindowClassInfo {
    std::string name; // as registered
    ATOM atom = 0;
    WNDCLASSA definition{};
};

// By name (without case) or atom.
std::optional<WindowClassInfo> FindWindowClass(LPCSTR name);

} // namespace Platform::Windowing
