// The crash-report dialog (template 199): "Send Error Report" or "Don't send".
#pragma once

#include "Platform/Windows/Dialogs.h"

inline constexpr int kCrashDialogId = 199;
// The dialog's results, which are its buttons' ids.
inline constexpr int kSendReportButton = 202;
inline constexpr int kDontSendButton = 200;

// Centres the dialog on the primary screen; the send button ends it with 202, "Don't
// send", Escape and closing with 200.
INT_PTR CrashDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows dialog 199 of the program without an owner and answers its result.
INT_PTR ShowCrashDialog();
