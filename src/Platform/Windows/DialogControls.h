// The window procedures of the dialog class and of the control classes, and what
// they share.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

namespace Platform::Windowing {

// Registers "#32770" and the control classes unless they are there.
void EnsureDialogClasses();

LRESULT ButtonProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TrackbarProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DialogProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// What every control does beyond its own messages: texts that the view shows, and
// its state forgotten with the window.
LRESULT ControlDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Tells the view that the window changed; nothing without a view.
void NotifyWindowChanged(HWND window);

DWORD StyleOf(HWND window);
// The low four bits of a button's style.
DWORD ButtonType(HWND button);
bool IsButton(HWND window);
bool IsPushButton(HWND window);
// The position a trackbar takes for the one asked: within its range.
int ClampedTrackbarPosition(HWND trackbar, int position);
// Selects or deselects a list view's item as a user does (one item only with
// LVS_SINGLESEL).
void SelectListViewItem(HWND listView, int index, bool selected);
// The dialog font's base units: the view's, else 6 x 13 pixels.
SIZE DialogBaseUnits();
// Dialog units to pixels by those base units, rounded as MulDiv does.
RECT DialogUnitsToPixels(const RECT& units);

} // namespace Platform::Windowing
