// A dialog procedure that records what reaches it and hands each message to a
// handler the test sets; by default OK and Cancel end the dialog with their id.
#pragma once

#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/CommonControls.h"
#include "Platform/Windows/DialogScript.h"
#include "Platform/Windows/Dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace DialogTest {

// These numbers must agree with the dialog templates and controls in the module's resources, since
// RunDialog and GetDlgItem look them up by value.
inline constexpr int kControlsDialog = 2003;
inline constexpr int kInnerDialog = 162;
inline constexpr int kCheckBox = 10;
inline constexpr int kComboBox = 11;
inline constexpr int kTrackbar = 12;
inline constexpr int kListView = 13;
inline constexpr int kLabel = 14;
inline constexpr int kNestedButton = 15;
inline constexpr int kDisabledButton = 16;

// A plain copy of the arguments. By the time a test reads it the dialog may be gone, so the handle
// is good for comparing and IsWindow, and a pointer in lParam must not be followed.
struct Received {
    HWND dialog;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

using Handler = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

// A static inside an inline function is one object for the whole program, whichever source file
// calls it. It outlives a test, which is why SetUp empties it.
inline std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

// An empty handler is a valid state and means DefaultHandling. A test that sets one replaces the
// defaults entirely unless it calls DefaultHandling itself.
inline Handler& CurrentHandler()
{
    static Handler handler;
    return handler;
}

inline INT_PTR DefaultHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // TRUE asks the dialog manager to set the focus to the first tab stop; the focus tests depend
    // on it.
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        // EndDialog merely marks the dialog as ended. The window goes when control is back in the
        // modal loop, so the TRUE below still returns to a living dialog.
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

inline INT_PTR RecordingDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Logged before the handler runs, so messages of a nested dialog follow the one that opened
    // it. The handler gets the arguments and not the entry, as a nested call can grow the vector
    // and move its entries.
    Log().push_back({dialog, message, wParam, lParam});
    if (CurrentHandler())
        return CurrentHandler()(dialog, message, wParam, lParam);
    return DefaultHandling(dialog, message, wParam, lParam);
}

// The WM_COMMAND notifications (control id, code) and scroll codes received.
inline std::vector<std::pair<int, int>> Commands()
{
    std::vector<std::pair<int, int>> commands;
    for (const Received& received : Log())
        if (received.message == WM_COMMAND)
            commands.emplace_back(LOWORD(received.wParam), HIWORD(received.wParam));
    return commands;
}

// Takes the low word, the scroll code, and drops the position in the high word. WM_VSCROLL is left
// out.
inline std::vector<int> ScrollCodes()
{
    std::vector<int> codes;
    for (const Received& received : Log())
        if (received.message == WM_HSCROLL)
            codes.push_back(LOWORD(received.wParam));
    return codes;
}

// Returns after the dialog has ended, with the value given to EndDialog, or with -1 if the
// template is missing.
inline INT_PTR RunDialog(int id, HWND owner = nullptr, LPARAM param = 0)
{
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), owner, &RecordingDialogProcedure,
                           param);
}

class Fixture : public ::testing::Test {
protected:
    // Log, handler and scripts are shared by the whole program, so leftovers of an earlier test
    // would otherwise reach this one's dialogs. The log is not cleared in TearDown.
    void SetUp() override
    {
        Log().clear();
        CurrentHandler() = nullptr;
        Platform::DialogScript::Reset();
    }
    void TearDown() override
    {
        // A handler may hold references to locals of the test body, which are gone by now, so it
        // must not stay callable.
        CurrentHandler() = nullptr;
        Platform::DialogScript::Reset();
    }
};

} // namespace DialogTest
