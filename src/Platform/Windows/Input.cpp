/*
 * Turns key, button and cursor input into stored state and window messages. The Platform::Input
 * functions call the Deliver functions, which update the state before they make a message, because
 * the message is built from that state. Keys go to the focus window or else the foreground window;
 * mouse messages go to the window under the cursor. The cursor, last input and window table have a
 * mutex each, and the button flags are atomic.
 */
#include "Platform/Windows/Input.h"

#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Time.h"
#include "Platform/Windows/InputState.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/WindowFrame.h"
#include "Platform/Windows/WindowTable.h"

#include <atomic>
#include <optional>

using namespace Platform::Windowing;

namespace {

// Bits of a key message's lParam.
constexpr LPARAM kRepeatOnce = 1;
constexpr int kScanCodeShift = 16;
constexpr LPARAM kWasDown = LPARAM{1} << 30;
constexpr LPARAM kGoingUp = LPARAM{1} << 31;
constexpr int kScanCodeMask = 0xFF;

struct LastInput {
    std::mutex mutex;
    // Empty until the first input or the first question about it.
    std::optional<DWORD> tick;
};

LastInput& TheLastInput()
{
    static LastInput* state = new LastInput;
    return *state;
}

void NoteInput()
{
    std::lock_guard lock(TheLastInput().mutex);
    TheLastInput().tick = GetTickCount();
}

std::atomic<WPARAM>& ButtonState()
{
    static std::atomic<WPARAM> state{0};
    return state;
}

bool Contains(const RECT& rect, POINT point)
{
    // Right and bottom are outside, so of two windows side by side just one contains a point on
    // their common edge.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

HWND KeyboardTarget()
{
    const HWND focus = GetFocus();
    return focus && IsWindow(focus) ? focus : GetForegroundWindow();
}

LPARAM KeyParam(int virtualKey, bool down, bool wasDown)
{
    // The scan code field carries the low byte of the virtual key. For key 0x41 a first press
    // gives 0x00410001, a repeat 0x40410001 and a release 0xC0410001.
    LPARAM value = kRepeatOnce | (static_cast<LPARAM>(virtualKey & kScanCodeMask) << kScanCodeShift);
    if (wasDown || !down)
        value |= kWasDown;
    if (!down)
        value |= kGoingUp;
    return value;
}

// Messages name the generic modifier keys, as the keyboard reports them; the key
// table keeps the left and right keys apart.
int MessageKey(int virtualKey)
{
    switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return virtualKey;
    }
}

// The mouse message for the window under the cursor, with client coordinates.
void MouseMessage(UINT message)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    const HWND target = WindowFromPoint(cursor);
    if (!target)
        return;
    // Goes out ahead of the mouse message so the window can set its cursor first. The client area
    // is reported wherever the point lies in the window.
    SendNotifyMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                       MAKELPARAM(static_cast<int>(HTCLIENT), static_cast<int>(message)));
    POINT client = cursor;
    ScreenToClient(target, &client);
    // DeliverButton has already changed the flags, so a press includes its own button and a
    // release does not.
    PostMessageA(target, message, ButtonState().load(), MAKELPARAM(client.x, client.y));
}

struct ButtonMessages {
    UINT down;
    UINT up;
};

ButtonMessages MessagesOf(WPARAM button)
{
    switch (button) {
    case MK_RBUTTON:
        return {WM_RBUTTONDOWN, WM_RBUTTONUP};
    case MK_MBUTTON:
        return {WM_MBUTTONDOWN, WM_MBUTTONUP};
    default:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP};
    }
}

WPARAM FlagOf(Platform::Input::Button button)
{
    switch (button) {
    case Platform::Input::Button::Right:
        return MK_RBUTTON;
    case Platform::Input::Button::Middle:
        return MK_MBUTTON;
    default:
        return MK_LBUTTON;
    }
}

// The deepest visible child of `handle` under the point, or `handle`.
uintptr_t DeepestAt(WindowTable& table, uintptr_t handle, POINT point, POINT origin)
{
    // The caller holds the table's mutex for the whole descent.
    const WindowObject& window = table.windows.at(handle);
    const RECT insets = FrameInsets(window.style, window.exStyle, false);
    // Children are placed relative to the parent's client area. A window at 100,100 with insets 8
    // and 30 has its client origin at 108,130, so a child at 10,10 starts at 118,140 on the
    // screen.
    const POINT clientOrigin{origin.x + window.rect.left + insets.left,
                             origin.y + window.rect.top + insets.top};
    // Searched from the back of the list: where siblings overlap, the later one gets the point.
    for (auto child = window.children.rbegin(); child != window.children.rend(); ++child) {
        const WindowObject& candidate = table.windows.at(*child);
        const RECT rect = candidate.rect;
        const RECT onScreen{rect.left + clientOrigin.x, rect.top + clientOrigin.y,
                            rect.right + clientOrigin.x, rect.bottom + clientOrigin.y};
        if ((candidate.style & WS_VISIBLE) && Contains(onScreen, point))
            return DeepestAt(table, *child, point, clientOrigin);
    }
    return handle;
}

} // namespace

namespace Platform::Windowing {

void MoveCursor(POINT position)
{
    {
        CursorState& cursor = Cursor();
        std::lock_guard lock(cursor.mutex);
        // An unchanged position makes no message.
        if (cursor.position.x == position.x && cursor.position.y == position.y)
            return;
        cursor.position = position;
    }
    // Called with the cursor's lock released, since it asks GetCursorPos for the position just
    // stored.
    MouseMessage(WM_MOUSEMOVE);
}

void DeliverKey(HWND target, int virtualKey, bool down)
{
    // Must be read before SetKeyDown, or a first press would look like a repeat.
    const bool wasDown = GetKeyState(virtualKey) < 0;
    Platform::Keyboard::SetKeyDown(virtualKey, down);
    NoteInput();
    if (!target)
        target = KeyboardTarget();
    // With no window to receive it, the key still counts in the key table and as last input.
    if (!target)
        return;
    // While Alt is held, other keys make system messages, but Alt itself does not: in Alt+F4, Alt
    // sends WM_KEYDOWN and F4 sends WM_SYSKEYDOWN.
    const bool alt = GetKeyState(VK_MENU) < 0 && MessageKey(virtualKey) != VK_MENU;
    const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // The message names the generic key while lParam keeps the one pressed: left Shift gives
    // VK_SHIFT with 0xA0 in the scan code field.
    PostMessageA(target, message, static_cast<WPARAM>(MessageKey(virtualKey)),
                 KeyParam(virtualKey, down, wasDown));
}

void DeliverButton(WPARAM button, bool down)
{
    const ButtonMessages messages = MessagesOf(button);
    // Buttons are kept as separate bits: right pressed while left (1) is held gives 3, and
    // releasing left leaves 2.
    if (down)
        ButtonState() |= button;
    else
        ButtonState() &= ~button;
    NoteInput();
    MouseMessage(down ? messages.down : messages.up);
}

void DeliverMouseMove(POINT position)
{
    // Noted here because MoveCursor does not count as input by itself, and may return early when
    // the position is the same.
    NoteInput();
    MoveCursor(position);
}

void DeliverFocusLoss()
{
    const HWND foreground = GetForegroundWindow();
    if (!foreground)
        return;
    DWORD threadId = GetWindowThreadProcessId(foreground, nullptr);
    // The foreground is cleared before the messages go out, so a window handling WM_ACTIVATEAPP
    // already finds it gone.
    ChangeForeground(nullptr);
    std::vector<HWND> windows;
    {
        // Handles are gathered under the lock and messaged after it: a notify message to a window
        // of this thread runs its procedure at once, and that may need the table.
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        for (uintptr_t handle : table.topLevel)
            if (table.windows.at(handle).threadId == threadId && !table.windows.at(handle).destroying)
                windows.push_back(ToHwnd(handle));
    }
    for (HWND window : windows)
        SendNotifyMessageA(window, WM_ACTIVATEAPP, FALSE, 0);
}

} // namespace Platform::Windowing

HWND WindowFromPoint(POINT Point)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    // The first match in list order wins, so topLevel must run from front to back. Hidden,
    // minimized and dying windows let the point through to those behind.
    for (uintptr_t handle : table.topLevel) {
        const WindowObject& window = table.windows.at(handle);
        if ((window.style & WS_VISIBLE) && !(window.style & WS_MINIMIZE) && !window.destroying &&
            Contains(window.rect, Point))
            return ToHwnd(DeepestAt(table, handle, Point, POINT{0, 0}));
    }
    return nullptr;
}

BOOL GetLastInputInfo(PLASTINPUTINFO plii)
{
    if (!plii || plii->cbSize != sizeof(LASTINPUTINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(TheLastInput().mutex);
    // A question before any input fixes the present tick as the answer, so later calls repeat it
    // and idle time grows from there.
    if (!TheLastInput().tick)
        TheLastInput().tick = GetTickCount();
    plii->dwTime = *TheLastInput().tick;
    return TRUE;
}

namespace Platform::Input {

void KeyDown(int virtualKey)
{
    Windowing::DeliverKey(nullptr, virtualKey, true);
}

void KeyUp(int virtualKey)
{
    Windowing::DeliverKey(nullptr, virtualKey, false);
}

void MouseMove(int x, int y)
{
    Windowing::DeliverMouseMove(POINT{x, y});
}

void ButtonDown(Button button)
{
    Windowing::DeliverButton(FlagOf(button), true);
}

void ButtonUp(Button button)
{
    Windowing::DeliverButton(FlagOf(button), false);
}

void LoseFocus()
{
    Windowing::DeliverFocusLoss();
}

void SetLastInputTick(DWORD tick)
{
    std::lock_guard lock(TheLastInput().mutex);
    // Replaces the noted tick until the next key, button or mouse move overwrites it.
    TheLastInput().tick = tick;
}

} // namespace Platform::Input
