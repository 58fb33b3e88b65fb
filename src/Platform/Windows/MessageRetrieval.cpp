/*
 * Retrieves messages for the calling thread. PeekMessageA first lets outside sources and sent
 * messages have their turn, then looks for a posted message, the quit request, a window to paint
 * and a due timer, in that order, and returns the first that passes the filter. GetMessageA
 * repeats this until something comes, and TranslateMessage posts a character message for a key
 * press, which a later retrieval finds. The queue's mutex and the window table's mutex guard the
 * data in use; where both are needed, the queue's is taken first.
 */
#include "Platform/Windows/MessageRetrieval.h"

#include "Platform/Kernel/Threads.h"
#include "Platform/Win32/Time.h"
#include "Platform/Windows/ForeignParents.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/WindowTable.h"
#include "Platform/Windows/X11Display.h"

using namespace Platform::Windowing;

namespace Platform::Windowing {

bool MessageFilter::TakesMessage(UINT message) const
{
    // Both limits 0 take everything; otherwise the range includes its ends, so equal limits take
    // just one message.
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool MessageFilter::TakesWindow(HWND target) const
{
    if (!hwnd)
        return true;
    // This special value asks for messages that belong to the thread and to no window.
    if (hwnd == HWND_MESSAGE_ONLY_FILTER)
        return target == nullptr;
    if (target == hwnd)
        return true;
    // The children of the filter window count as the window.
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    // Climbs from the target through its parents, so a grandchild counts too. The walk ends at a
    // window whose parent isn't in the table.
    for (const WindowObject* window = table.Find(target); window; window = table.Find(window->parent))
        if (window->parent == FromHwnd(hwnd))
            return true;
    return false;
}

} // namespace Platform::Windowing

namespace {

bool WindowGone(HWND hwnd)
{
    // A thread message has no window that could be gone; without this test it would be dropped as
    // an orphan.
    if (!hwnd)
        return false;
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    return table.Find(hwnd) == nullptr;
}

bool TakePosted(MessageQueue& queue, const MessageFilter& filter, bool remove, MSG& message)
{
    // WindowGone and TakesWindow lock the window table while this lock is held. Code that locks a
    // queue while holding the table could deadlock with this.
    std::lock_guard lock(queue.mutex);
    for (auto at = queue.posted.begin(); at != queue.posted.end();) {
        if (WindowGone(at->hwnd)) {
            at = queue.posted.erase(at); // its window was destroyed after the post
            continue;
        }
        // The oldest match wins, and messages that don't match keep their place for a later call
        // with another filter.
        if (filter.TakesMessage(at->message) && filter.TakesWindow(at->hwnd)) {
            message = *at;
            if (remove)
                queue.posted.erase(at);
            return true;
        }
        ++at;
    }
    return false;
}

bool TakeQuit(MessageQueue& queue, const MessageFilter& filter, bool remove, MSG& message)
{
    // The quit request belongs to the thread, so a filter for a real window leaves it pending.
    if ((filter.hwnd && filter.hwnd != HWND_MESSAGE_ONLY_FILTER) || !filter.TakesMessage(WM_QUIT))
        return false;
    std::lock_guard lock(queue.mutex);
    if (!queue.quitPosted)
        return false;
    message = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
    // Without removal the request stays, and the next matching call reports it again.
    if (remove)
        queue.quitPosted = false;
    return true;
}

// WM_PAINT for a visible window of the thread that needs painting.
bool TakePaint(const MessageQueue& queue, const MessageFilter& filter, MSG& message)
{
    if (!filter.TakesMessage(WM_PAINT))
        return false;
    HWND found = nullptr;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        for (const auto& [handle, window] : table.windows) {
            if (window.threadId != queue.threadId || !window.needsPaint || window.destroying)
                continue;
            bool visible = true;
            // A window shows only if it and all its ancestors have WS_VISIBLE; one hidden parent
            // is enough to hold back the paint.
            for (const WindowObject* at = &window; at; at = table.Find(at->parent))
                visible = visible && (at->style & WS_VISIBLE) != 0;
            if (visible) {
                found = ToHwnd(handle);
                break;
            }
        }
    }
    // Tested after the block above has released the table, because TakesWindow locks it again.
    if (!found || !filter.TakesWindow(found))
        return false;
    // needsPaint isn't cleared here, with or without PM_REMOVE, so WM_PAINT comes again until the
    // window no longer needs painting.
    message = MakeMessage(found, WM_PAINT, 0, 0);
    return true;
}

// The virtual-key codes that give a character, and the character.
char CharacterOf(WPARAM key)
{
    const bool shifted = GetKeyState(VK_SHIFT) < 0;
    const bool capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    // Shift and Caps Lock cancel each other: key 0x41 gives 'A' with just one of them and 'a'
    // (0x61) with both or neither.
    if (key >= 'A' && key <= 'Z')
        return static_cast<char>(shifted != capsLock ? key : key - 'A' + 'a');
    if (key >= '0' && key <= '9')
        return static_cast<char>(key);
    switch (key) {
    case VK_SPACE:
    case VK_RETURN:
    case VK_BACK:
    case VK_TAB:
    case VK_ESCAPE:
        return static_cast<char>(key);
    default:
        // Zero means no character, and TranslateMessage then posts nothing.
        return 0;
    }
}

} // namespace

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    // These come before the search, so whatever they add to the queue or change in the windows
    // counts for this very call.
    PumpNativeEvents();
    TakeSessionMessages();
    DestroyOrphanedChildren();
    const auto queue = CurrentQueue();
    // Runs whatever the filter is, so even a peek that finds nothing can call window procedures on
    // this thread. It comes before the search so that their effects are seen too.
    HandleSentMessages(*queue);
    const MessageFilter filter{hWnd, wMsgFilterMin, wMsgFilterMax};
    const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    MSG message{};
    // The first source with a match ends the search. Quit therefore waits behind matching posted
    // messages, and painting and timers wait behind both.
    if (TakePosted(*queue, filter, remove, message) || TakeQuit(*queue, filter, remove, message) ||
        TakePaint(*queue, filter, message) || TakeDueTimer(*queue, filter, remove, message)) {
        if (lpMsg)
            *lpMsg = message;
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    MSG message{};
    // Polls about once a millisecond rather than waiting on the queue, as window painting, timers
    // and outside events need the checks in PeekMessageA. The local message allows the WM_QUIT
    // test below even when lpMsg is null.
    while (!PeekMessageA(&message, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
        Sleep(1);
    if (lpMsg)
        *lpMsg = message;
    // FALSE for WM_QUIT is what ends the usual message loop.
    return message.message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* lpMsg)
{
    if (!lpMsg)
        return FALSE;
    switch (lpMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (const char character = CharacterOf(lpMsg->wParam)) {
            const UINT charMessage = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
            // Posted behind the messages already waiting, to the window that got the key and with
            // the key's lParam. The character follows the Shift and Caps Lock state at this
            // moment, not at the key press.
            CurrentQueue()->Post(
                MakeMessage(lpMsg->hwnd, charMessage, static_cast<unsigned char>(character), lpMsg->lParam));
        }
        // TRUE says that this was a key message, even if the key gives no character.
        return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}
