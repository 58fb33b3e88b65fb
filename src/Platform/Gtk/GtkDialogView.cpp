/*
 * Shows the windows layer's dialogs as GTK windows and carries keys, closing and changes between
 * the two. Shows starts GTK at its first call with a display and ties the view to the calling
 * thread. DialogCreated then builds the window and its controls, WindowChanged copies later
 * changes, Idle runs the user's events and DialogDestroyed takes everything down. The mutex guards
 * the maps and the start state but is not recursive, so methods copy what they need under it and
 * release it before they call one another or sync a widget.
 */
#include "GtkDialogView.h"
#include "GtkText.h"

#include "Platform/Windows/DialogInput.h"
#include "Platform/Windows/Dialogs.h"
#include "Platform/Windows/Icons.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowText.h"
#include "Platform/Windows/X11Display.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <chrono>

namespace Platform::GtkView {

namespace {

using namespace Platform::Windowing;

// The text whose width gives the average character, as the system measures it.
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The alphabet has 52 letters, so dividing its width by 26 gives twice the average width; the
// final halving rounds the result.
constexpr int kAlphabetPairs = 26;
// In milliseconds; Idle multiplies it by 1000 for g_usleep.
constexpr DWORD kIdleStep = 1;

HWND Dialog(gpointer data)
{
    return static_cast<HWND>(data);
}

// Enter, Esc and Tab belong to the dialog manager, before the focused widget.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data)
{
    int key = 0;
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        key = VK_RETURN;
        break;
    case GDK_KEY_Escape:
        key = VK_ESCAPE;
        break;
    case GDK_KEY_Tab:
    // Shift+Tab arrives from X as ISO_Left_Tab, so both keysyms map to VK_TAB.
    case GDK_KEY_ISO_Left_Tab:
        key = VK_TAB;
        break;
    default:
        return FALSE;
    }
    UserKey(Dialog(data), key);
    // TRUE ends the event here, so a focused button or list does not act on the same key.
    return TRUE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    UserClose(Dialog(data));
    return TRUE; // the model decides whether the dialog goes
}

RECT ClientRectOnScreen(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height to add to
    // the origin.
    return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

} // namespace

GtkDialogView& GtkDialogView::Instance()
{
    // The view is never deleted, so no destructor touches GTK or the maps while the process exits.
    static GtkDialogView* view = new GtkDialogView;
    return *view;
}

// True only on the thread that started GTK. The first call that finds a display decides which
// thread that is.
bool GtkDialogView::Shows()
{
    std::lock_guard lock(m_mutex);
    if (m_state == State::NotStarted && !Start())
        return false;
    return m_state == State::Running && std::this_thread::get_id() == m_thread;
}

// Called with m_mutex held, so nothing in here may lock it. Without a display the state stays
// NotStarted and a later call tries again, while a failed GTK start is final.
bool GtkDialogView::Start()
{
    const std::string display = DisplayName();
    if (display.empty())
        return false; // a display may come later
    // The backend must be limited before GTK opens its display, which happens in gtk_init_check.
    gdk_set_allowed_backends("x11");
    // GTK takes writable arguments and may change the array, so they are local strings instead of
    // literals.
    std::string program = "glimm";
    std::string option = "--display";
    std::string name = display;
    char* arguments[] = {program.data(), option.data(), name.data(), nullptr};
    int count = 3;
    char** argv = arguments;
    if (!gtk_init_check(&count, &argv)) {
        m_state = State::Unavailable;
        return false;
    }
    m_state = State::Running;
    m_thread = std::this_thread::get_id();
    m_baseUnits = MeasureBaseUnits();
    return true;
}

SIZE GtkDialogView::MeasureBaseUnits()
{
    // The system's formula over the desktop font: half of (alphabet width / 26 + 1)
    // for the width, the font's line height for the height.
    GtkWidget* probe = gtk_label_new(nullptr);
    // A new widget has a floating reference; sinking it makes it ours, so that the unref below
    // destroys the label.
    g_object_ref_sink(probe);
    PangoLayout* layout = gtk_widget_create_pango_layout(probe, kAlphabet);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    g_object_unref(probe);
    // A font that cannot be measured leaves the default units in place.
    if (width <= 0 || height <= 0)
        return m_baseUnits;
    // An alphabet 338 pixels wide gives 338 / 26 = 13, then (13 + 1) / 2 = 7.
    return {(width / kAlphabetPairs + 1) / 2, height};
}

// Gives the default 6 by 13 until GTK has started and measured its font.
SIZE GtkDialogView::BaseUnits()
{
    std::lock_guard lock(m_mutex);
    return m_baseUnits;
}

// Null for a window that is not a dialog of this view; a message box or file chooser then opens
// without a parent. Takes the lock, so callers must not hold it.
GtkWindow* GtkDialogView::WindowOf(HWND dialog)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_dialogs.find(dialog);
    return found != m_dialogs.end() ? GTK_WINDOW(found->second.window) : nullptr;
}

void GtkDialogView::DialogCreated(HWND dialog)
{
    DialogWindow made;
    made.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    made.fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(made.window), made.fixed);
    gtk_window_set_resizable(GTK_WINDOW(made.window), FALSE);
    g_signal_connect(made.window, "key-press-event", G_CALLBACK(OnKeyPress), dialog);
    g_signal_connect(made.window, "delete-event", G_CALLBACK(OnDelete), dialog);
    {
        std::lock_guard lock(m_mutex);
        // The dialog is entered before its controls are added, because AddControl looks it up and
        // would throw without it.
        m_dialogs[dialog] = made;
    }
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        AddControl(dialog, child);
    SyncDialog(dialog);
}

void GtkDialogView::AddControl(HWND dialog, HWND control)
{
    const ControlWidget made = MakeControlWidget(dialog, control);
    GtkWidget* fixed = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_controls[control] = made;
        fixed = m_dialogs.at(dialog).fixed;
    }
    RECT at{};
    GetWindowRect(control, &at);
    POINT origin{at.left, at.top};
    // The control's rectangle is in screen coordinates and GtkFixed wants the dialog's: a control
    // at 130,250 in a client area starting at 100,200 goes to 30,50.
    ScreenToClient(dialog, &origin);
    gtk_fixed_put(GTK_FIXED(fixed), made.placed, origin.x, origin.y);
    PlaceControl(control, made);
}

void GtkDialogView::PlaceControl(HWND control, const ControlWidget& widget)
{
    RECT at{};
    GetWindowRect(control, &at);
    GtkRequisition minimum{};
    gtk_widget_get_preferred_size(widget.placed, &minimum, nullptr);
    // GTK cannot draw a widget below its minimum size, so a rectangle that is too small for the
    // theme grows.
    const int width = std::max<int>(at.right - at.left, minimum.width);
    // A drop-down list's height in the template includes its open list.
    const int height = widget.kind == ControlKind::ComboBox
                           ? minimum.height
                           : std::max<int>(at.bottom - at.top, minimum.height);
    gtk_widget_set_size_request(widget.placed, width, height);
}

void GtkDialogView::SyncDialog(HWND dialog)
{
    GtkWindow* window = WindowOf(dialog);
    if (!window)
        return;
    char title[512] = {};
    GetWindowTextA(dialog, title, sizeof title);
    gtk_window_set_title(window, AnsiToUtf8(title).c_str());
    const RECT client = ClientRectOnScreen(dialog);
    gtk_widget_set_size_request(GTK_WIDGET(window), client.right - client.left, client.bottom - client.top);
    gtk_window_move(window, client.left, client.top);
    gtk_widget_set_sensitive(gtk_bin_get_child(GTK_BIN(window)), IsWindowEnabled(dialog));
    SyncIcon(dialog, window);
    const bool shown = IsWindowVisible(dialog);
    // Only the change from hidden to shown does the full work; a dialog already on screen just
    // gets its title, size, place, sensitivity and icon.
    if (shown && !gtk_widget_get_visible(GTK_WIDGET(window))) {
        // This shows every child, even controls without WS_VISIBLE, so the controls are synced
        // afterwards to hide those again.
        gtk_widget_show_all(GTK_WIDGET(window));
        std::map<HWND, ControlWidget> controls;
        {
            std::lock_guard lock(m_mutex);
            // A copy, because SyncControlState runs without the lock and can set off calls that
            // need it.
            controls = m_controls;
        }
        for (const auto& [control, widget] : controls)
            if (widget.dialog == dialog)
                SyncControlState(control, widget);
        gtk_window_present(window);
    } else if (!shown) {
        gtk_widget_hide(GTK_WIDGET(window));
    }
}

void GtkDialogView::SyncIcon(HWND dialog, GtkWindow* window)
{
    // The message goes to the dialog's own procedure, so it is sent before the lock is taken.
    const auto icon = reinterpret_cast<HICON>(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0));
    {
        std::lock_guard lock(m_mutex);
        DialogWindow& shown = m_dialogs.at(dialog);
        if (shown.icon == icon)
            return;
        // Noted before the image is loaded, so an icon without a usable image is not tried again
        // at each sync.
        shown.icon = icon;
    }
    const auto image = IconImageOf(icon);
    if (!image)
        return;
    // The resource is an .ico file whole; GdkPixbuf reads that format.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("ico", nullptr);
    if (!loader)
        return;
    const bool written = gdk_pixbuf_loader_write(loader, image->file, image->size, nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr); // always, to end the loader
    if (written && closed)
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader))
            gtk_window_set_icon(window, pixbuf);
    // The pixbuf belongs to the loader and the window takes its own reference, so the loader goes
    // last.
    g_object_unref(loader);
}

void GtkDialogView::DialogDestroyed(HWND dialog)
{
    GtkWidget* window = nullptr;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_dialogs.find(dialog);
        if (found == m_dialogs.end())
            return;
        window = found->second.window;
        // The entries go before the widgets, so a call made during the destruction no longer finds
        // the dialog or its controls.
        m_dialogs.erase(found);
        std::erase_if(m_controls, [&](const auto& entry) { return entry.second.dialog == dialog; });
    }
    gtk_widget_destroy(window);
    // Runs the events still queued, so that the window leaves the screen now and not at the next
    // Idle.
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

void GtkDialogView::WindowChanged(HWND window)
{
    std::optional<ControlWidget> control;
    bool isDialog = false;
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_controls.find(window); found != m_controls.end())
            control = found->second;
        isDialog = m_dialogs.count(window) != 0;
    }
    if (isDialog)
        SyncDialog(window);
    // Controls of a hidden dialog are skipped: SyncDialog syncs all of them when the dialog is
    // shown.
    if (control && IsWindowVisible(control->dialog))
        SyncControlState(window, *control);
}

// Waits up to `timeout` milliseconds. Pending events run before the clock is checked, so a timeout
// of 0 still handles them once.
void GtkDialogView::Idle(DWORD timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    for (;;) {
        bool handled = false;
        while (gtk_events_pending()) {
            gtk_main_iteration_do(FALSE);
            handled = true;
        }
        // Back to the message loop as soon as the user did something.
        if (handled || std::chrono::steady_clock::now() >= deadline)
            return;
        // The short sleep keeps the wait from using a whole processor.
        g_usleep(kIdleStep * 1000);
    }
}

std::optional<RECT> GtkDialogView::ScreenRectOf(HWND control)
{
    GtkWidget* widget = nullptr;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_controls.find(control);
        if (found == m_controls.end())
            return std::nullopt;
        widget = found->second.placed;
    }
    GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
    // A toplevel has no GdkWindow until it is realized, so a dialog not yet shown has no
    // rectangle.
    if (!window)
        return std::nullopt;
    int x = 0;
    int y = 0;
    gdk_window_get_origin(window, &x, &y);
    GtkAllocation allocation{};
    gtk_widget_get_allocation(widget, &allocation);
    // GtkFixed has no window of its own by default, so the allocation counts from the toplevel's
    // window, whose screen origin is added.
    return RECT{x + allocation.x, y + allocation.y, x + allocation.x + allocation.width,
                y + allocation.y + allocation.height};
}

} // namespace Platform::GtkView
