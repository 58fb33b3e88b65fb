// The windows of the other processes of the session, and the messages between
// processes.
//
// Each process records its windows (handle, parent, class, title, style, client
// size and X11 window) as files in "windows" of the session folder, and receives
// messages on a datagram socket "ports/<process id>" there. A record or a socket
// of a process that ended is removed by the first process that notices.
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Windowing {

struct SessionWindow {
    HWND hwnd;
    std::string className;
    std::string title;
    HWND parent = nullptr; // null for a top-level window
    DWORD style = 0;
    LONG clientWidth = 0;
    LONG clientHeight = 0;
    unsigned long nativeWindow = 0; // its X11 window; 0 for none
    DWORD processId = 0;
};

// A number no other window of the session has had, from 1 up, for a new window's
// handle; 0 without a session folder.
uint64_t NextSessionWindowNumber();

// Records a window of this process, or updates its record; a window that is gone
// loses its record.
void PublishWindow(HWND hwnd);
void WithdrawWindow(HWND hwnd);
// A window of another running process of the session.
bool IsSessionWindow(HWND hwnd);
std::optional<SessionWindow> FindSessionWindow(HWND hwnd);
// The top-level windows of the other running processes.
std::vector<SessionWindow> OtherProcessesWindows();
// The windows of every running process of the session (this one's too) whose
// parent is `parent`, in handle order.
std::vector<SessionWindow> SessionChildren(HWND parent);

// A message on its way to another process.
struct WireMessage {
    uint64_t hwnd; // HWND_BROADCAST: every top-level window of the receiver
    uint32_t message;
    uint32_t sent; // 1: sent as a notification (handled before posted messages)
    uint64_t wParam;
    int64_t lParam;
};

// Opens this process's socket so other processes can reach it.
void OpenSessionPort();
// False when the process has no socket (it ended or never had a window).
bool SendToProcess(DWORD processId, const WireMessage& message);
void SendToOtherProcesses(const WireMessage& message);
// Takes the messages that arrived and hands each to `deliver`.
void ReceiveSessionMessages(void (*deliver)(const WireMessage& message));

} // namespace Platform::Windowing
