/*
 * Mirrors the window table onto an X server and brings the server's events back to the window
 * layer. The environment names the display; Connected opens it on demand and drops everything when
 * the name changes. SyncNativeWindow makes an X window match its table entry, PresentWindowSurface
 * copies painted pixels into it, and PumpNativeEvents collects X events and then delivers them.
 * The shared Connection is used under ConnectionMutex, and the window table is read before that
 * mutex is taken, not inside it. The NativeTest functions at the end inspect X windows and produce
 * input.
 */
#include "Platform/Windows/X11Display.h"

#include "Platform/Windows/Desktop.h"
#include "Platform/Windows/DesktopShell.h"
#include "Platform/Windows/DesktopView.h"
#include "Platform/Windows/DialogStyles.h"
#include "Platform/Windows/DisplayLayout.h"
#include "Platform/Windows/InputState.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/NativeWindow.h"
#include "Platform/Windows/SessionWindows.h"
#include "Platform/Windows/WindowSurface.h"
#include "Platform/Windows/WindowTable.h"
#include "Platform/Windows/WindowText.h"
#include "Platform/Windows/X11DesktopWindow.h"
#include "Platform/Windows/X11Keys.h"

// Xlib's macros (None, Bool, KeyPress, ...) come last, after every name of ours.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Windowing {

namespace {

constexpr const char* kNoDisplay = "none";
// Selected on top-level windows; child windows and the desktop window ask for Expose alone.
// StructureNotifyMask brings the ConfigureNotify events that Translate reports as Resize.
constexpr long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | ExposureMask | FocusChangeMask | StructureNotifyMask;

// What belongs to the one open display. windows and owners are inverses of each other and have to
// change together; the desktop window is in neither. Ids and atoms are valid for one server only,
// so Disconnect clears the ids and Connected interns the atoms anew.
struct Connection {
    std::string name;       // the display connected to
    std::string failedName; // a display that would not open; not tried again until it changes
    Display* display = nullptr;
    Atom protocols = 0;
    Atom deleteWindow = 0;
    Atom netWmState = 0;
    Atom netWmStateFullscreen = 0;
    Atom netWmStateAbove = 0;
    Atom motifHints = 0;
    ::Cursor blankCursor = 0; // made on first use
    // Survives Disconnect, so top-level windows made on the next display start with the pointer
    // hidden or shown as last asked.
    bool cursorHidden = false;
    // The one X window the shell's top-level windows share (X11DesktopWindow.h).
    Window desktop = 0;
    bool desktopShown = false;
    std::map<HWND, Window> windows;
    std::map<Window, HWND> owners;
};

std::recursive_mutex& ConnectionMutex()
{
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

Connection& TheConnection()
{
    static Connection* connection = new Connection;
    return *connection;
}

// Errors about windows that went away meanwhile are no reason to end the process.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// GLIMM_DISPLAY, else DISPLAY; empty for no display.
// A view of the environment's own text: asked on every present, so it copies nothing.
std::string_view WantedDisplay()
{
    // An empty GLIMM_DISPLAY counts as unset and falls through to DISPLAY, while the value none
    // switches the display off even when DISPLAY names one.
    if (const char* configured = std::getenv("GLIMM_DISPLAY"); configured != nullptr && *configured != '\0')
        return std::strcmp(configured, kNoDisplay) == 0 ? std::string_view() : std::string_view(configured);
    const char* display = std::getenv("DISPLAY");
    return display != nullptr ? std::string_view(display) : std::string_view();
}

// Leaves failedName alone: Connected calls this before it compares the wanted name with
// failedName, and clearing it here would make every call try the bad display again.
void Disconnect(Connection& connection)
{
    if (connection.display)
        XCloseDisplay(connection.display); // destroys the windows with it
    connection.display = nullptr;
    connection.blankCursor = 0;
    connection.desktop = 0;
    connection.desktopShown = false;
    connection.name.clear();
    connection.windows.clear();
    connection.owners.clear();
}

// The connection for the display the environment names now; null without one.
// Called with the connection mutex held.
Display* Connected()
{
    Connection& connection = TheConnection();
    const std::string_view wanted = WantedDisplay();
    // The usual path: the same name as before costs one comparison. A changed name closes the old
    // display with all its windows, and they are made again only when asked for.
    if (connection.display && connection.name == wanted)
        return connection.display;
    Disconnect(connection);
    if (wanted.empty() || wanted == connection.failedName)
        return nullptr;
    connection.display = XOpenDisplay(std::string(wanted).c_str());
    if (!connection.display) {
        connection.failedName = wanted;
        return nullptr;
    }
    connection.failedName.clear();
    connection.name = wanted;
    XSetErrorHandler(&IgnoreError);
    Display* display = connection.display;
    connection.protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    connection.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    connection.netWmState = XInternAtom(display, "_NET_WM_STATE", False);
    connection.netWmStateFullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    connection.netWmStateAbove = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    connection.motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    return display;
}

// What the window table says the X window should be.
struct WantedWindow {
    // Can be true together with desktopShell, so callers test that one first.
    bool topLevel = false;
    // "Progman" or "WorkerW": shown through the one desktop window.
    bool desktopShell = false;
    // A child of another process's window gets an X window inside that window's.
    Window foreignParent = 0;
    bool shown = false;
    RECT rect{};
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string title;
};

// Without `withTitle` the title stays as it was: a lookup made every frame copies nothing.
bool ReadWindow(HWND hwnd, WantedWindow& wanted, bool withTitle = true)
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    const WindowObject* window = table.Find(hwnd);
    // A text-only window has no queue, and one being destroyed must not get a new X window; both
    // count as not there.
    if (!window || window->destroying || !window->queue)
        return false;
    // Dialogs are drawn by the dialog view (DialogView.h), never as bare X windows.
    wanted.topLevel = window->parent == 0 && window->className != kDialogClassName;
    wanted.desktopShell = window->parent == 0 && IsDesktopClass(window->className.c_str());
    // The 1 only marks a parent outside this table and is no window id. SyncNativeWindow puts the
    // parent's X window in its place before use; GetNativeWindow only compares it with 0.
    wanted.foreignParent = window->parent != 0 && table.Find(window->parent) == nullptr ? 1 : 0;
    wanted.shown = (window->style & WS_VISIBLE) && !(window->style & WS_MINIMIZE);
    wanted.rect = window->rect;
    wanted.style = window->style;
    wanted.exStyle = window->exStyle;
    if (withTitle)
        wanted.title = window->text;
    return true;
}

// X refuses windows without width or height, so an empty or inverted span counts as 1: from 100 to
// 740 gives 640, from 100 to 100 gives 1.
unsigned Extent(LONG from, LONG to)
{
    return static_cast<unsigned>(std::max<LONG>(1, to - from));
}

// Whether a top-level window of the shell is shown, so the desktop window is.
bool AnyDesktopShellShown()
{
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    for (const uintptr_t handle : table.topLevel) {
        const WindowObject* window = table.Find(handle);
        if (window != nullptr && !window->destroying && (window->style & WS_VISIBLE) &&
            IsDesktopClass(window->className.c_str()))
            return true;
    }
    return false;
}

bool IsDesktopShellWindow(HWND hwnd)
{
    WantedWindow wanted;
    return ReadWindow(hwnd, wanted, false) && wanted.desktopShell;
}

// Called with the connection mutex held.
Window EnsureDesktopWindow(Connection& connection)
{
    if (connection.desktop == 0)
        connection.desktop = X11::CreateDesktopWindow(connection.display);
    return connection.desktop;
}

// Maps or unmaps the desktop window as the shell's windows are shown; draws the
// picture into it once it shows.
void SyncDesktopWindow()
{
    // Read before the connection is locked, so that the table's mutex and the connection's are not
    // held together.
    const bool shown = AnyDesktopShellShown();
    {
        std::lock_guard lock(ConnectionMutex());
        Connection& connection = TheConnection();
        // Connected comes first because a new display resets desktop and desktopShown. After that
        // there is nothing to do when the shell is hidden and no desktop window exists, or when
        // the state already matches.
        if (!Connected() || (!shown && connection.desktop == 0) || shown == connection.desktopShown)
            return;
        X11::ShowDesktopWindow(connection.display, EnsureDesktopWindow(connection), shown);
        // Set before ShowDesktopChange below, since PresentDesktopPicture drops pictures while
        // this is false.
        connection.desktopShown = shown;
    }
    if (shown)
        ShowDesktopChange();
}

// A window inside the shell's windows, in desktop coordinates.
RECT DesktopRectOf(HWND hwnd)
{
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    // Positions inside the desktop window count from the primary monitor's corner: with the
    // monitor's left edge at 1920, a window at 2000 gets x 80.
    const RECT desktop = PrimaryMonitorRect();
    return RECT{rect.left - desktop.left, rect.top - desktop.top, rect.right - desktop.left,
                rect.bottom - desktop.top};
}

// Borderless popups; topmost popups stay above, full screen when they cover it.
void SetWindowManagerHints(Connection& connection, Window window, const WantedWindow& wanted)
{
    Display* display = connection.display;
    if (wanted.style & WS_POPUP) {
        // In _MOTIF_WM_HINTS this bit says that the third field, the decorations, is valid; that
        // field is 0, which asks for no frame. The items are C longs, as format 32 needs.
        constexpr long kDecorationsFlag = 1L << 1;
        const long hints[5] = {kDecorationsFlag, 0, 0, 0, 0};
        XChangeProperty(display, window, connection.motifHints, connection.motifHints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(hints), 5);
    }
    std::vector<Atom> states;
    if (wanted.exStyle & WS_EX_TOPMOST) {
        states.push_back(connection.netWmStateAbove);
        const int screen = DefaultScreen(display);
        // Full screen takes a topmost popup that covers the screen: at 1920x1080 a rectangle from
        // 0,0 to 1920,1080 qualifies, while one that ends at 1040 only stays above.
        if ((wanted.style & WS_POPUP) && wanted.rect.left <= 0 && wanted.rect.top <= 0 &&
            wanted.rect.right >= DisplayWidth(display, screen) &&
            wanted.rect.bottom >= DisplayHeight(display, screen))
            states.push_back(connection.netWmStateFullscreen);
    }
    // Written even when states is empty, so a window that is no longer topmost loses its old
    // states.
    XChangeProperty(display, window, connection.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

// An empty pointer image, for hiding the pointer.
::Cursor BlankCursor(Connection& connection)
{
    if (connection.blankCursor == 0) {
        Display* display = connection.display;
        static const char kEmpty[1] = {0};
        // The same 1x1 bitmap serves as image and mask; its only mask bit is zero, so nothing is
        // drawn. The server keeps the cursor after the pixmap is freed.
        const Pixmap pixmap = XCreateBitmapFromData(display, DefaultRootWindow(display), kEmpty, 1, 1);
        XColor black{};
        connection.blankCursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(display, pixmap);
    }
    return connection.blankCursor;
}

void ApplyCursor(Connection& connection, Window window)
{
    if (connection.cursorHidden)
        XDefineCursor(connection.display, window, BlankCursor(connection));
    else
        XUndefineCursor(connection.display, window);
}

// The X window inside another process's window, made (unmapped) when it has none
// yet; the parent's own X window comes from its record.
Window EnsureChildWindow(Connection& connection, HWND hwnd, const WantedWindow& wanted)
{
    if (auto found = connection.windows.find(hwnd); found != connection.windows.end())
        return found->second;
    Display* display = connection.display;
    const int screen = DefaultScreen(display);
    // foreignParent has to be a real X window by now, and the position counts from that parent's
    // corner.
    const Window window = XCreateSimpleWindow(display, wanted.foreignParent, wanted.rect.left,
                                              wanted.rect.top, Extent(wanted.rect.left, wanted.rect.right),
                                              Extent(wanted.rect.top, wanted.rect.bottom), 0,
                                              BlackPixel(display, screen), BlackPixel(display, screen));
    // Key and pointer events that nobody selects on this window travel up to its parent in X.
    XSelectInput(display, window, ExposureMask);
    connection.windows[hwnd] = window;
    connection.owners[window] = hwnd;
    return window;
}

// The window's X window, made (unmapped) when it has none yet.
Window EnsureWindow(Connection& connection, HWND hwnd, const WantedWindow& wanted)
{
    if (wanted.foreignParent != 0)
        return EnsureChildWindow(connection, hwnd, wanted);
    if (auto found = connection.windows.find(hwnd); found != connection.windows.end())
        return found->second;
    Display* display = connection.display;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), wanted.rect.left,
                                              wanted.rect.top, Extent(wanted.rect.left, wanted.rect.right),
                                              Extent(wanted.rect.top, wanted.rect.bottom), 0,
                                              BlackPixel(display, screen), BlackPixel(display, screen));
    XSelectInput(display, window, kEventMask);
    // With WM_DELETE_WINDOW announced, a close button sends a ClientMessage that Translate turns
    // into Close; without it the window manager may cut the whole connection.
    Atom deleteWindow = connection.deleteWindow;
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XStoreName(display, window, wanted.title.c_str());
    // Without this the window manager may place the window where it likes.
    XSizeHints hints{};
    hints.flags = PPosition | PSize;
    XSetWMNormalHints(display, window, &hints);
    // A window made while the pointer is hidden has to hide it too.
    ApplyCursor(connection, window);
    connection.windows[hwnd] = window;
    connection.owners[window] = hwnd;
    return window;
}

// One X event turned into what the window layer does about it, done once the
// connection is unlocked.
struct NativeEvent {
    enum class Kind { Close, Paint, Key, Button, Move, FocusLoss, Resize, DesktopPaint } kind;
    HWND hwnd;
    int value = 0; // virtual key or button
    bool down = false;
    // The screen position for Button and Move; for Resize, x is the new width and y the new
    // height.
    POINT point{};
};

// Runs with the connection mutex held, so it only appends to out and leaves the calls into the
// window layer to Deliver. Events for windows that are not in owners, such as those destroyed
// since, are dropped.
void Translate(Connection& connection, const XEvent& event, std::vector<NativeEvent>& out)
{
    if (connection.desktop != 0 && event.xany.window == connection.desktop) {
        // count tells how many Expose events of the same run still follow; acting on the last one
        // gives one repaint per run.
        if (event.type == Expose && event.xexpose.count == 0)
            out.push_back({NativeEvent::Kind::DesktopPaint, nullptr});
        return;
    }
    auto owner = connection.owners.find(event.xany.window);
    if (owner == connection.owners.end())
        return;
    const HWND hwnd = owner->second;
    switch (event.type) {
    case ClientMessage:
        if (event.xclient.message_type == connection.protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == connection.deleteWindow)
            out.push_back({NativeEvent::Kind::Close, hwnd});
        break;
    case Expose:
        if (event.xexpose.count == 0)
            out.push_back({NativeEvent::Kind::Paint, hwnd});
        break;
    case KeyPress:
    case KeyRelease: {
        XKeyEvent key = event.xkey;
        // Index 0 is the keysym without Shift, so a key gives the same virtual key whether Shift
        // is held or not. XLookupKeysym wants a non-const event, hence the copy.
        const int virtualKey = VirtualKeyOfKeySym(XLookupKeysym(&key, 0));
        if (virtualKey != 0)
            out.push_back({NativeEvent::Kind::Key, hwnd, virtualKey, event.type == KeyPress});
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        // X numbers the buttons left 1, middle 2 and right 3, so the number is the index: 3 gives
        // MK_RBUTTON. Entry 0 is filler, and higher numbers, where X reports the wheel, are
        // ignored.
        static constexpr WPARAM kButtons[] = {0, MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
        if (event.xbutton.button >= 1 && event.xbutton.button <= 3)
            out.push_back({NativeEvent::Kind::Button, hwnd, static_cast<int>(kButtons[event.xbutton.button]),
                           event.type == ButtonPress, POINT{event.xbutton.x_root, event.xbutton.y_root}});
        break;
    }
    case MotionNotify:
        out.push_back(
            {NativeEvent::Kind::Move, hwnd, 0, false, POINT{event.xmotion.x_root, event.xmotion.y_root}});
        break;
    case FocusOut: {
        // Keyboard grabs cause FocusOut with another mode, and NotifyInferior means the focus went
        // to a window inside this one; neither counts as a loss.
        if (event.xfocus.mode != NotifyNormal || event.xfocus.detail == NotifyInferior)
            break;
        Window focus = 0;
        int revert = 0;
        // The event does not say where the focus went, so the server is asked. A move between this
        // process's own X windows is found in owners and reports nothing.
        XGetInputFocus(connection.display, &focus, &revert);
        if (connection.owners.count(focus) == 0) // focus went to another program
            out.push_back({NativeEvent::Kind::FocusLoss, hwnd});
        break;
    }
    case ConfigureNotify:
        out.push_back({NativeEvent::Kind::Resize, hwnd, 0, false,
                       POINT{event.xconfigure.width, event.xconfigure.height}});
        break;
    default:
        break;
    }
}

void Deliver(const NativeEvent& event)
{
    switch (event.kind) {
    case NativeEvent::Kind::Close:
        PostMessageA(event.hwnd, WM_CLOSE, 0, 0);
        break;
    case NativeEvent::Kind::Paint:
        InvalidateRect(event.hwnd, nullptr, FALSE);
        break;
    case NativeEvent::Kind::Key:
        DeliverKey(event.hwnd, event.value, event.down);
        break;
    case NativeEvent::Kind::Button:
        // The pointer is moved first so that the button acts at the position of its own event and
        // not at the last one delivered.
        DeliverMouseMove(event.point);
        DeliverButton(static_cast<WPARAM>(event.value), event.down);
        break;
    case NativeEvent::Kind::Move:
        DeliverMouseMove(event.point);
        break;
    case NativeEvent::Kind::FocusLoss:
        // The foreground may have changed since the event was collected; only a window that still
        // has it loses the focus.
        if (GetForegroundWindow() == event.hwnd)
            DeliverFocusLoss();
        break;
    case NativeEvent::Kind::DesktopPaint:
        ShowDesktopChange();
        break;
    case NativeEvent::Kind::Resize: {
        // A window manager that sized the window (full screen) has the last word.
        RECT rect{};
        // Equal sizes end here. That covers mere moves, which also send ConfigureNotify, and the
        // server's answer to SyncNativeWindow's own XMoveResizeWindow.
        if (GetWindowRect(event.hwnd, &rect) &&
            (rect.right - rect.left != event.point.x || rect.bottom - rect.top != event.point.y))
            SetWindowPos(event.hwnd, nullptr, 0, 0, event.point.x, event.point.y,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
    }
}

} // namespace

std::string DisplayName()
{
    return std::string(WantedDisplay());
}

std::optional<ScreenSize> X11ScreenSize()
{
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    if (!display)
        return std::nullopt;
    const int screen = DefaultScreen(display);
    return ScreenSize{static_cast<UINT>(DisplayWidth(display, screen)),
                      static_cast<UINT>(DisplayHeight(display, screen))};
}

std::optional<int> X11ScreenSaverTimeout()
{
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    if (!display)
        return std::nullopt;
    int timeout = 0;
    int interval = 0;
    int preferBlanking = 0;
    int allowExposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &preferBlanking, &allowExposures);
    // In seconds, as X keeps it; 0 means the screen saver is off.
    return timeout;
}

// Brings the X window in line with the table. Shell windows share the desktop window, a child of
// another process's window lives inside that window's X window, an embedded one inside the desktop
// window, and top-level windows are made on the root. A hidden window gets no X window until it is
// first shown; one that exists is unmapped and kept.
void SyncNativeWindow(HWND hwnd)
{
    WantedWindow wanted;
    const bool exists = ReadWindow(hwnd, wanted);
    if (exists && wanted.desktopShell) {
        SyncDesktopWindow();
        return;
    }
    if (exists && wanted.foreignParent != 0) {
        HWND parent = GetParent(hwnd);
        const std::optional<SessionWindow> record = FindSessionWindow(parent);
        wanted.foreignParent = record ? record->nativeWindow : 0;
    }
    // Only a window embedded in the desktop has an X window as a child of ours.
    const bool embedded =
        exists && !wanted.topLevel && wanted.foreignParent == 0 && ExistingNativeWindow(hwnd) != 0;
    if (embedded)
        wanted.rect = DesktopRectOf(hwnd);
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    if (!display)
        return;
    Connection& connection = TheConnection();
    // Sends the window down the branch for children below, with the desktop window as its parent.
    if (embedded)
        wanted.foreignParent = EnsureDesktopWindow(connection);
    const bool hasWindow = connection.windows.count(hwnd) != 0;
    if (!exists || !(wanted.topLevel || wanted.foreignParent != 0) || (!hasWindow && !wanted.shown))
        return;
    const Window window = EnsureWindow(connection, hwnd, wanted);
    // Window managers do not manage windows inside other windows, so the title and the hints are
    // left out.
    if (wanted.foreignParent != 0) {
        if (wanted.shown) {
            XMoveResizeWindow(display, window, wanted.rect.left, wanted.rect.top,
                              Extent(wanted.rect.left, wanted.rect.right),
                              Extent(wanted.rect.top, wanted.rect.bottom));
            XMapRaised(display, window);
        } else {
            XUnmapWindow(display, window);
        }
        XSync(display, False);
        return;
    }
    XStoreName(display, window, wanted.title.c_str());
    if (wanted.shown) {
        SetWindowManagerHints(connection, window, wanted);
        XMoveResizeWindow(display, window, wanted.rect.left, wanted.rect.top,
                          Extent(wanted.rect.left, wanted.rect.right),
                          Extent(wanted.rect.top, wanted.rect.bottom));
        XMapRaised(display, window);
    } else {
        XUnmapWindow(display, window);
    }
    XSync(display, False);
}

void DestroyNativeWindow(HWND hwnd)
{
    // The shell's last window going takes the desktop window off the screen.
    if (DesktopWindowShown())
        SyncDesktopWindow();
    std::lock_guard lock(ConnectionMutex());
    // Takes the connection as it stands and does not ask Connected: no display needs opening just
    // to destroy a window.
    Connection& connection = TheConnection();
    auto found = connection.windows.find(hwnd);
    if (!connection.display || found == connection.windows.end())
        return;
    XDestroyWindow(connection.display, found->second);
    XFlush(connection.display);
    // owners goes first, because its key is read from the entry that the next line removes. Events
    // still queued for the window then find no owner and are dropped.
    connection.owners.erase(found->second);
    connection.windows.erase(found);
}

// Only looks: it neither connects nor makes a window. For a shell window it gives the shared
// desktop window, or 0 while that does not exist.
unsigned long ExistingNativeWindow(HWND hwnd)
{
    const bool desktopShell = IsDesktopShellWindow(hwnd);
    std::lock_guard lock(ConnectionMutex());
    const Connection& connection = TheConnection();
    if (desktopShell)
        return connection.desktop;
    const auto found = connection.windows.find(hwnd);
    return found != connection.windows.end() ? found->second : 0;
}

bool DesktopWindowShown()
{
    std::lock_guard lock(ConnectionMutex());
    const Connection& connection = TheConnection();
    return connection.display != nullptr && connection.desktopShown;
}

void PresentDesktopPicture(const WindowSurface& picture)
{
    std::lock_guard lock(ConnectionMutex());
    Connection& connection = TheConnection();
    if (Connected() && connection.desktopShown)
        X11::PutPicture(connection.display, connection.desktop, picture);
}

void PresentWindowSurface(HWND hwnd)
{
    // The copy is taken before the connection is locked, so the surfaces' mutex is free again
    // while the pixels go to the server.
    const std::optional<WindowSurface> surface = ReadWindowSurface(hwnd);
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    // Looked up after Connected, which empties the map when the display changes.
    const auto found = TheConnection().windows.find(hwnd);
    if (!display || !surface || found == TheConnection().windows.end())
        return;
    X11::PutPicture(display, found->second, *surface);
}

void PumpNativeEvents()
{
    // Works in two steps: pending events are translated under the lock, then delivered in their
    // order without it. A NativeEvent holds an HWND and no X id, so Deliver needs nothing from the
    // connection.
    std::vector<NativeEvent> events;
    {
        std::lock_guard lock(ConnectionMutex());
        Display* display = Connected();
        if (!display)
            return;
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            Translate(TheConnection(), event, events);
        }
    }
    for (const NativeEvent& event : events)
        Deliver(event);
}

void ShowNativeCursor(bool visible)
{
    std::lock_guard lock(ConnectionMutex());
    Connection& connection = TheConnection();
    connection.cursorHidden = !visible;
    Display* display = Connected();
    if (!display)
        return;
    for (const auto& [hwnd, window] : connection.windows)
        ApplyCursor(connection, window);
    XFlush(display);
}

void WarpNativeCursor(POINT position)
{
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    if (!display)
        return;
    // With the root as destination the position is absolute on the screen, and without a source
    // window the move is unconditional.
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, position.x, position.y);
    XFlush(display);
}

} // namespace Platform::Windowing

namespace Platform {

using namespace Windowing;

namespace {

std::optional<NativeWindow> DesktopNativeWindow()
{
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    if (!display)
        return std::nullopt;
    // Makes the desktop window if needed but does not map it; SyncDesktopWindow does that.
    return NativeWindow{display, EnsureDesktopWindow(TheConnection())};
}

// A window inside the shell's windows gets an X window inside the desktop window.
std::optional<NativeWindow> EmbeddedNativeWindow(HWND hwnd, WantedWindow& wanted)
{
    {
        // A first look for a window that already has its X window. The lock ends with the block,
        // because IsOnDesktop and DesktopRectOf go to the window layer.
        std::lock_guard lock(ConnectionMutex());
        Display* display = Connected();
        if (!display)
            return std::nullopt;
        const auto& windows = TheConnection().windows;
        if (auto found = windows.find(hwnd); found != windows.end())
            return NativeWindow{display, found->second};
    }
    if (!IsOnDesktop(hwnd))
        return std::nullopt;
    wanted.rect = DesktopRectOf(hwnd);
    std::lock_guard lock(ConnectionMutex());
    // Asked again, since the display may have changed while unlocked. EnsureChildWindow looks
    // again too, so an X window made meanwhile is used and not doubled.
    Display* display = Connected();
    if (!display)
        return std::nullopt;
    Connection& connection = TheConnection();
    wanted.foreignParent = EnsureDesktopWindow(connection);
    const Window window = EnsureChildWindow(connection, hwnd, wanted);
    if (wanted.shown) {
        XMoveResizeWindow(display, window, wanted.rect.left, wanted.rect.top,
                          Extent(wanted.rect.left, wanted.rect.right),
                          Extent(wanted.rect.top, wanted.rect.bottom));
        XMapRaised(display, window);
    }
    XSync(display, False);
    return NativeWindow{display, window};
}

} // namespace

std::optional<NativeWindow> GetNativeWindow(HWND hwnd)
{
    // Presenting asks every frame: the title is read only when the X window is to be made.
    WantedWindow wanted;
    if (!ReadWindow(hwnd, wanted, false))
        return std::nullopt;
    if (wanted.desktopShell)
        return DesktopNativeWindow();
    // A child of another process's window gets nothing here; its X window comes from
    // SyncNativeWindow.
    if (!wanted.topLevel)
        return wanted.foreignParent == 0 ? EmbeddedNativeWindow(hwnd, wanted) : std::nullopt;
    {
        std::lock_guard lock(ConnectionMutex());
        Display* display = Connected();
        if (!display)
            return std::nullopt;
        const auto& windows = TheConnection().windows;
        if (auto found = windows.find(hwnd); found != windows.end())
            return NativeWindow{display, found->second};
    }
    // The second read fetches the title for EnsureWindow, and notices a window that went away
    // since the first.
    if (!ReadWindow(hwnd, wanted) || !wanted.topLevel)
        return std::nullopt;
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    if (!display)
        return std::nullopt;
    const Window window = EnsureWindow(TheConnection(), hwnd, wanted);
    return NativeWindow{display, window};
}

void ReconnectDisplay()
{
    std::lock_guard lock(ConnectionMutex());
    Connection& connection = TheConnection();
    Disconnect(connection);
    // Lets Connected try a display again that failed before under the same name.
    connection.failedName.clear();
}

namespace NativeTest {

namespace {

// The window's X window and the display, with the connection locked by the caller.
bool Find(HWND hwnd, Display*& display, Window& window)
{
    display = Connected();
    const auto& windows = TheConnection().windows;
    auto found = windows.find(hwnd);
    if (!display || found == windows.end())
        return false;
    window = found->second;
    return true;
}

} // namespace

std::optional<Geometry> QueryGeometry(HWND hwnd)
{
    std::lock_guard lock(ConnectionMutex());
    Display* display = nullptr;
    Window window = 0;
    XWindowAttributes attributes{};
    if (!Find(hwnd, display, window) || !XGetWindowAttributes(display, window, &attributes))
        return std::nullopt;
    // x and y count from the X parent, which may be a window manager's frame, and IsViewable needs
    // all ancestors mapped as well.
    return Geometry{attributes.x, attributes.y, static_cast<unsigned>(attributes.width),
                    static_cast<unsigned>(attributes.height), attributes.map_state == IsViewable};
}

// Sends a synthetic key event straight to the window's X window, whichever window has the focus.
// It comes back through PumpNativeEvents, where Translate works from the keycode to a virtual key,
// so a key without a keysym is refused.
bool SendKey(HWND hwnd, int virtualKey, bool down)
{
    std::lock_guard lock(ConnectionMutex());
    Display* display = nullptr;
    Window window = 0;
    const KeySym keySym = KeySymOfVirtualKey(virtualKey);
    if (!Find(hwnd, display, window) || keySym == 0)
        return false;
    XEvent event{};
    event.xkey.type = down ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.keycode = XKeysymToKeycode(display, keySym);
    event.xkey.same_screen = True;
    XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask, &event);
    XSync(display, False);
    return true;
}

bool RequestClose(HWND hwnd)
{
    std::lock_guard lock(ConnectionMutex());
    Display* display = nullptr;
    Window window = 0;
    if (!Find(hwnd, display, window))
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = TheConnection().protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(TheConnection().deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    // NoEventMask sends the message to the client that made the window, as a window manager does;
    // Translate checks for the same two atoms and reports Close.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return true;
}

// Unlike Find, this also reaches windows of other processes, through their session records. It
// reads the window table before it locks the connection, so the callers below ask it before they
// lock.
std::optional<unsigned long> WindowOf(HWND hwnd)
{
    if (const unsigned long window = ExistingNativeWindow(hwnd); window != 0)
        return window;
    const std::optional<SessionWindow> record = FindSessionWindow(hwnd);
    if (!record || record->nativeWindow == 0)
        return std::nullopt;
    return record->nativeWindow;
}

std::optional<unsigned long> ParentOf(HWND hwnd)
{
    const std::optional<unsigned long> window = WindowOf(hwnd);
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!display || !window || !XQueryTree(display, *window, &root, &parent, &children, &count))
        return std::nullopt;
    if (children != nullptr)
        XFree(children);
    return parent;
}

std::optional<uint32_t> ReadPixel(HWND hwnd, POINT point)
{
    const std::optional<unsigned long> window = WindowOf(hwnd);
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    if (!display || !window)
        return std::nullopt;
    // The request fails when the window is not viewable or the point lies outside it; IgnoreError
    // then keeps the process alive and the result is null.
    XImage* image = XGetImage(display, *window, point.x, point.y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    // The top byte of a 32-bit X8R8G8B8 pixel carries no colour, so it is set to a fixed value:
    // 0x00336699 becomes 0xFF336699.
    const auto pixel = static_cast<uint32_t>(0xFF000000u | XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return pixel;
}

std::vector<std::string> AtomNames(HWND hwnd, const char* property)
{
    const std::optional<unsigned long> window = WindowOf(hwnd);
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    std::vector<std::string> names;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, one per atom, so a longer property is cut at 64
    // names.
    constexpr long kMostAtoms = 64;
    if (!display || !window ||
        XGetWindowProperty(display, *window, XInternAtom(display, property, False), 0, kMostAtoms, False,
                           XA_ATOM, &type, &format, &count, &remaining, &data) != Success)
        return names;
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    // A property that is missing or has another type leaves the list empty. Format 32 data arrives
    // as C longs, which fits Atom.
    for (unsigned long i = 0; type == XA_ATOM && i < count; ++i) {
        char* name = XGetAtomName(display, atoms[i]);
        names.emplace_back(name != nullptr ? name : "");
        if (name != nullptr)
            XFree(name);
    }
    if (data != nullptr)
        XFree(data);
    return names;
}

// Goes through the XTest extension, so the server treats it as real input and gives it to whatever
// window lies under the point, even another program's. The motion has to come first, since the
// button events carry no position.
bool Click(POINT screen)
{
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    constexpr unsigned kLeftButton = 1;
    if (!display || !XTestFakeMotionEvent(display, DefaultScreen(display), screen.x, screen.y, CurrentTime))
        return false;
    XTestFakeButtonEvent(display, kLeftButton, True, CurrentTime);
    XTestFakeButtonEvent(display, kLeftButton, False, CurrentTime);
    XSync(display, False);
    return true;
}

// Unlike SendKey, this presses and releases the key on the server's keyboard, so the window with
// the input focus gets it.
bool PressKey(int virtualKey)
{
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    const KeySym keySym = KeySymOfVirtualKey(virtualKey);
    if (!display || keySym == 0)
        return false;
    const KeyCode code = XKeysymToKeycode(display, keySym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    return true;
}

std::optional<Capture> CaptureScreen(RECT area)
{
    std::lock_guard lock(ConnectionMutex());
    Display* display = Connected();
    // right and bottom are exclusive: from 10,20 to 110,70 is 100 by 50, or 5000 pixels. An empty
    // or inverted area is refused before the casts to unsigned.
    if (!display || area.right <= area.left || area.bottom <= area.top)
        return std::nullopt;
    const auto width = static_cast<unsigned>(area.right - area.left);
    const auto height = static_cast<unsigned>(area.bottom - area.top);
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.left, area.top, width, height,
                              AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    Capture capture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            capture.pixels[static_cast<size_t>(y) * width + x] =
                0xFF000000u |
                static_cast<uint32_t>(XGetPixel(image, static_cast<int>(x), static_cast<int>(y)));
    XDestroyImage(image);
    return capture;
}

} // namespace NativeTest

} // namespace Platform
