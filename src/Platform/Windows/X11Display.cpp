#include "Platform/Windows/X11Display.h"

namespace Platform::Windowing {

std::optional<ScreenSize> X11ScreenSize()
{
    return std::nullopt;
}

void SyncNativeWindow(HWND) {}

void DestroyNativeWindow(HWND) {}

void PumpNativeEvents() {}

} // namespace Platform::Windowing
