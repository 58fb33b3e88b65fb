// What tests of the GTK view ask of it, without GTK's headers.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

#include <optional>
#include <string>

namespace Platform::GtkView {

// Where a control's widget is on the screen.
std::optional<RECT> ScreenRectOfControl(HWND control);
// The dialog's title as GTK shows it (UTF-8); empty when the dialog has no window.
std::string TitleOf(HWND dialog);
// Whether the dialog's window shows an icon.
bool HasIcon(HWND dialog);
// Lets GTK handle what arrives for that long, or until `done` holds.
bool PumpUntil(bool (*done)(void* context), void* context, DWORD milliseconds);

} // namespace Platform::GtkView
