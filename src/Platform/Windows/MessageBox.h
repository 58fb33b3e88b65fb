// Message boxes. With a dialog view (DialogView.h) the user answers; without one
// nobody sits in front of the layer: MessageBoxA answers at once with the box's
// first button (IDOK for MB_OK and MB_OKCANCEL). Either way it records its owner,
// caption, text and type in "message-boxes" of the session folder
// (GLIMM_OBJECTS_DIR), so that a test reads what any process of the session
// showed.
#pragma once

#include "Platform/Types.h"

#include <string>
#include <vector>

// Buttons.
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
// Modality and placement.
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// A null caption is "Error", as the system shows it; a null text is empty.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
inline int MessageBox(HWND window, LPCSTR text, LPCSTR caption, UINT type)
{
    return MessageBoxA(window, text, caption, type);
}

namespace Platform {

struct MessageBoxRecord {
    DWORD processId;
    HWND owner; // a handle of the showing process
    std::string caption;
    std::string text;
    UINT type;
};

// Every message box shown in the session so far, oldest first.
std::vector<MessageBoxRecord> RecordedMessageBoxes();
// Forgets them (a test's start).
void ClearRecordedMessageBoxes();

} // namespace Platform
