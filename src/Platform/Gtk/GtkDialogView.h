// The dialog view on GTK 3 (X11 backend): every dialog a GtkWindow whose controls
// are widgets in a GtkFixed at the template's rectangles. GTK starts at the first
// use with a display; the thread that starts it is the GTK thread, which iterates
// GLib while its dialogs wait for the user. Calls from other threads find the view
// not showing and stay headless.
#pragma once

#include "Platform/Windows/DialogView.h"

#include <gtk/gtk.h>

#include <map>
#include <mutex>
#include <thread>

namespace Platform::GtkView {

enum class ControlKind { PushButton, CheckBox, GroupBox, Label, ComboBox, Trackbar, ListView, Other };

struct ControlWidget {
    HWND dialog = nullptr;
    ControlKind kind = ControlKind::Other;
    GtkWidget* widget = nullptr; // the one that holds the state and sends the signals
    GtkWidget* placed = nullptr; // the one in the dialog's GtkFixed
};

struct DialogWindow {
    GtkWidget* window = nullptr;
    GtkWidget* fixed = nullptr;
    HICON icon = nullptr; // the big icon shown
};

class GtkDialogView final : public IDialogView {
public:
    static GtkDialogView& Instance();

    bool Shows() override;
    SIZE BaseUnits() override;
    void DialogCreated(HWND dialog) override;
    void DialogDestroyed(HWND dialog) override;
    void WindowChanged(HWND window) override;
    void Idle(DWORD timeout) override;
    std::optional<int> ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                                      UINT type) override;
    std::optional<OpenFileChoice> ShowOpenFile(const OpenFileRequest& request) override;

    // Where a control's widget is on the screen, for tests that click it.
    std::optional<RECT> ScreenRectOf(HWND control);
    // The GTK window of a dialog, a message box's or a file chooser's parent.
    GtkWindow* WindowOf(HWND dialog);

private:
    enum class State { NotStarted, Running, Unavailable };

    bool Start();
    SIZE MeasureBaseUnits();
    void AddControl(HWND dialog, HWND control);
    void SyncDialog(HWND dialog);
    void SyncIcon(HWND dialog, GtkWindow* window);
    void SyncControl(HWND control, const ControlWidget& widget);
    void PlaceControl(HWND control, const ControlWidget& widget);

    std::mutex m_mutex;
    State m_state = State::NotStarted;
    std::thread::id m_thread;
    SIZE m_baseUnits{6, 13};
    std::map<HWND, DialogWindow> m_dialogs;
    std::map<HWND, ControlWidget> m_controls;
};

// The widgets of one control: made, and brought in line with the model without
// any signal reaching the model back.
ControlKind KindOf(HWND control);
ControlWidget MakeControlWidget(HWND dialog, HWND control);
void SyncControlState(HWND control, const ControlWidget& widget);

} // namespace Platform::GtkView
