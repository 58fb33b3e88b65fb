/*
 * Registers the window classes of dialogs and their controls, converts dialog units to pixels and
 * gives control procedures their common handling. EnsureDialogClasses has to run before a dialog
 * window is created. The active view, when there is one, supplies the base units and hears of
 * changed windows; without it fixed units apply and notices go nowhere.
 */
#include "Platform/Windows/DialogControls.h"

#include "Platform/Windows/ControlStates.h"
#include "Platform/Windows/DialogStyles.h"
#include "Platform/Windows/DialogView.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/WindowClass.h"
#include "Platform/Windows/WindowClassTable.h"
#include "Platform/Windows/WindowTable.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace Platform::Windowing {

namespace {

struct ControlClass {
    const char* name;
    WNDPROC procedure;
};

const ControlClass kControlClasses[] = {
    {kDialogClassName, DialogProcedure},  {WC_BUTTONA, ButtonProcedure},
    {WC_STATICA, StaticProcedure},        {WC_COMBOBOXA, ComboBoxProcedure},
    {TRACKBAR_CLASSA, TrackbarProcedure}, {WC_LISTVIEWA, ListViewProcedure},
};

} // namespace

void EnsureDialogClasses()
{
    for (const ControlClass& control : kControlClasses) {
        // A class that is there already keeps its procedure, so repeated calls change nothing.
        if (FindWindowClass(control.name))
            continue;
        WNDCLASSA definition{};
        definition.lpfnWndProc = control.procedure;
        definition.lpszClassName = control.name;
        RegisterClassA(&definition);
    }
}

SIZE DialogBaseUnits()
{
    // The average character of the system's dialog font when nobody draws it.
    constexpr SIZE kHeadlessBaseUnits{6, 13};
    IDialogView* view = ActiveDialogView();
    return view ? view->BaseUnits() : kHeadlessBaseUnits;
}

RECT DialogUnitsToPixels(const RECT& units)
{
    // A dialog unit is a quarter of the average character width, an eighth of its height.
    constexpr int kHorizontalUnitsPerCharacter = 4;
    constexpr int kVerticalUnitsPerCharacter = 8;
    const SIZE base = DialogBaseUnits();
    // Halves round away from zero: with base units of 6 by 13, 7 units across are 10.5 and become
    // 11, while 7 units down are 11.375 and also become 11. Multiplying as double keeps the
    // product from overflowing.
    const auto scale = [](LONG value, LONG unit, int per) {
        return static_cast<LONG>(std::lround(double(value) * unit / per));
    };
    return {scale(units.left, base.cx, kHorizontalUnitsPerCharacter),
            scale(units.top, base.cy, kVerticalUnitsPerCharacter),
            scale(units.right, base.cx, kHorizontalUnitsPerCharacter),
            scale(units.bottom, base.cy, kVerticalUnitsPerCharacter)};
}

void NotifyWindowChanged(HWND window)
{
    if (IDialogView* view = ActiveDialogView())
        view->WindowChanged(window);
}

LRESULT ControlDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
    case WM_SETICON: {
        // The default handling stores the new text or icon first, so a view that reads the window
        // on the notice finds it.
        const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        NotifyWindowChanged(hwnd);
        return result;
    }
    case WM_NCDESTROY:
        // This is a window's last message; state left behind could be taken for that of a later
        // window with the same handle.
        ControlStates::Instance().Forget(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT StaticProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlDefault(hwnd, message, wParam, lParam);
}

DWORD StyleOf(HWND window)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* object = table.Find(window);
    // An unknown window reads as style 0, which ButtonType would report as BS_PUSHBUTTON;
    // IsPushButton therefore checks the class first.
    return object ? object->style : 0;
}

DWORD ButtonType(HWND button)
{
    return StyleOf(button) & BS_TYPEMASK;
}

bool IsButton(HWND window)
{
    char name[32] = {};
    // GetClassNameA returns 0 on failure, and window class names ignore case.
    return GetClassNameA(window, name, sizeof name) && strcasecmp(name, WC_BUTTONA) == 0;
}

bool IsPushButton(HWND window)
{
    if (!IsButton(window))
        return false;
    const DWORD type = ButtonType(window);
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

} // namespace Platform::Windowing
