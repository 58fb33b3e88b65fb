#include "Platform/Windows/Input.h"

#include "Platform/Win32/LastError.h"
#include "Platform/Windows/DisplayLayout.h"
#include "Platform/Windows/InputState.h"
#include "Platform/Windows/WindowClass.h"
#include "Platform/Windows/X11Display.h"

#include <mutex>

namespace Platform::Windowing {

CursorState& Cursor()
{
    static CursorState* state = [] {
        auto* created = new CursorState;
        const RECT screen = PrimaryMonitorRect();
        created->position = {(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
        created->shape = LoadCursorA(nullptr, IDC_ARROW);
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
    Platform::Windowing::MoveCursor({X, Y});
    Platform::Windowing::WarpNativeCursor({X, Y});
    return TRUE;
}

namespace {

// The pointer shows while there is a shape and the display count is not negative.
void ApplyVisibility(const CursorState& cursor)
{
    Platform::Windowing::ShowNativeCursor(cursor.shape != nullptr && cursor.displayCount >= 0);
}

} // namespace

HCURSOR SetCursor(HCURSOR hCursor)
{
    CursorState& cursor = Cursor();
    std::lock_guard lock(cursor.mutex);
    const HCURSOR previous = cursor.shape;
    cursor.shape = hCursor;
    if ((previous == nullptr) != (hCursor == nullptr))
        ApplyVisibility(cursor);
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
    cursor.displayCount += bShow ? 1 : -1;
    ApplyVisibility(cursor);
    return cursor.displayCount;
}
