/*
 * Keeps the process's pointer position, cursor shape and display count in one CursorState, whose
 * mutex the functions here take for each access. The state is made on first use, with the pointer
 * in the middle of the primary monitor. SetCursorPos leaves the move to MoveCursor.
 */
#include "Platform/Windows/Input.h"

#include "Platform/Win32/LastError.h"
#include "Platform/Windows/DisplayLayout.h"
#include "Platform/Windows/InputState.h"

#include <mutex>

namespace Platform::Windowing {

CursorState& Cursor()
{
    static CursorState* state = [] {
        auto* created = new CursorState;
        const RECT screen = PrimaryMonitorRect();
        // Adding both edges also suits a monitor that does not start at 0: edges 100 and 900 give
        // 500.
        created->position = {(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
        return created;
    }();
    return *state;
}

} // namespace Platform::Windowing

using Platform::Windowing::Cursor;
using Platform::Windowing::CursorState;

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CursorState& cursor = Cursor();
    std::lock_guard lock(cursor.mutex);
    *lpPoint = cursor.position;
    return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
    // Called without the cursor's mutex held, since locking a std::mutex twice on one thread is
    // undefined.
    Platform::Windowing::MoveCursor({X, Y});
    return TRUE;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    CursorState& cursor = Cursor();
    std::lock_guard lock(cursor.mutex);
    const HCURSOR previous = cursor.shape;
    cursor.shape = hCursor;
    return previous;
}

HCURSOR GetCursor()
{
    CursorState& cursor = Cursor();
    std::lock_guard lock(cursor.mutex);
    return cursor.shape;
}

int ShowCursor(BOOL bShow)
{
    CursorState& cursor = Cursor();
    std::lock_guard lock(cursor.mutex);
    // A running count and not a flag: two hides need two shows to undo, and the answer is the
    // count after the change.
    cursor.displayCount += bShow ? 1 : -1;
    return cursor.displayCount;
}
