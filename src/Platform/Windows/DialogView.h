// The view of dialogs and message boxes: what a user sees and acts on. The layer
// keeps the model (windows, control states, messages); a view shows it and turns
// the user's acts into the user actions of DialogInput.h on the dialog's thread.
// Without a view (the default, and whenever the process has no display) dialogs
// are headless: nobody sees them, and Platform::DialogScript plays the user.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// What the user chose in an open-file dialog: the folder and the names in it.
struct OpenFileChoice {
    std::string folder;
    std::vector<std::string> names;
};

// What the program asked of an open-file dialog.
struct OpenFileRequest {
    HWND owner = nullptr;
    // Pairs of display text and patterns ("*.mp3;*.ogg").
    std::vector<std::pair<std::string, std::string>> filters;
    DWORD filterIndex = 0;
    DWORD flags = 0;
    DWORD bufferSize = 0;
    std::string initialFolder;
    std::string title;
    std::string defaultExtension;
};

class IDialogView {
public:
    virtual ~IDialogView() = default;

    // Whether a user can see and act: false makes the dialogs headless.
    virtual bool Shows() = 0;
    // The pixels of the dialog font's average character width and height.
    virtual SIZE BaseUnits() = 0;
    // A dialog's window and controls exist (before WM_INITDIALOG) or are gone.
    virtual void DialogCreated(HWND dialog) = 0;
    virtual void DialogDestroyed(HWND dialog) = 0;
    // A window of a dialog changed: text, check, items, position, enabled, shown,
    // icon. Called on the window's thread; a view updates without notifying.
    virtual void WindowChanged(HWND window) = 0;
    // Lets the view handle the user's acts; waits at most `timeout` ms for one.
    virtual void Idle(DWORD timeout) = 0;
    // The button the user chose, or nothing when the view cannot ask.
    virtual std::optional<int> ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                                              UINT type) = 0;
    // The user's choice; an empty optional when cancelled.
    virtual std::optional<OpenFileChoice> ShowOpenFile(const OpenFileRequest& request) = 0;
};

// Installs the view (a library with a real view does this when it is linked).
void SetDialogView(std::shared_ptr<IDialogView> view);
// The view when one is installed and shows; null when dialogs are headless.
IDialogView* ActiveDialogView();

} // namespace Platform
