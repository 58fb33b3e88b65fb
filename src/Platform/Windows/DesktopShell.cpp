/*
 * Builds the desktop's window tree, keeps its handles in one shared record, and rearranges it when
 * the program manager gets the shell message. A window search can start the building, once the
 * flag is enabled and the session turns out to have no program manager. The split flag in the
 * record decides how the icon view draws: a filled background before the split, nothing after it.
 * Destroying clears the record, so a later creation starts afresh.
 */
#include "Platform/Windows/DesktopShell.h"

#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Threads.h"
#include "Platform/Windows/Desktop.h"
#include "Platform/Windows/DialogControls.h"
#include "Platform/Windows/DisplayLayout.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/SessionWindows.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowClass.h"
#include "Platform/Windows/WindowSurface.h"
#include "Platform/Windows/WindowTable.h"
#include "Platform/Windows/X11Display.h"

#include <algorithm>
#include <atomic>
#include <strings.h>
#include <vector>

namespace Platform {

namespace {

constexpr const char* kProgramManagerClass = "Progman";
constexpr const char* kProgramManagerTitle = "Program Manager";
constexpr const char* kWorkerClass = "WorkerW";
constexpr const char* kViewClass = "SHELLDLL_DefView";
constexpr const char* kIconViewClass = "SysListView32";
constexpr UINT kShellMessage = 0x052C;
constexpr WPARAM kShellWParam = 0x0D;
constexpr LPARAM kShellRepaint = 1;
constexpr UINT kErased = 1;

struct Shell {
    HWND programManager = nullptr;
    HWND view = nullptr;
    HWND iconView = nullptr;
    HWND viewWorker = nullptr;
    HWND emptyWorker = nullptr;
    WNDPROC iconViewBase = nullptr;
    bool split = false;
    // Names whose registration succeeded here, the ones DestroyDesktopShell unregisters. The
    // pointers are kept without a copy, so a name must live as long as the program, as the
    // constants above do.
    std::vector<const char*> registeredClasses;
};

Shell& TheShell()
{
    static Shell shell;
    return shell;
}

std::atomic<bool> g_enabled{false};

RECT DesktopRect()
{
    return Windowing::PrimaryMonitorRect();
}

// The shell's own windows draw nothing: what lies below them shows.
LRESULT SeeThrough(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return kErased;
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void SplitView();

LRESULT ProgramManagerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOLORCHANGE)
        Windowing::RepaintDesktopShell();
    // Both values must match; the same message with another wParam gets default handling. The
    // repaint is done on request even when the view was split before, since SplitView then returns
    // at once.
    if (message == kShellMessage && wParam == kShellWParam) {
        SplitView();
        if (lParam == kShellRepaint)
            Windowing::RepaintDesktopShell();
        return 0;
    }
    return SeeThrough(hwnd, message, wParam, lParam);
}

void FillBackground(HWND hwnd, HDC hdc)
{
    if (TheShell().split)
        return;
    RECT client{};
    GetClientRect(hwnd, &client);
    // Win32 takes a system colour index plus one in place of a brush handle; the one keeps index 0
    // apart from a null brush.
    FillRect(hdc, &client, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BACKGROUND + 1)));
}

// The icon view: the background colour while it lies in the program manager,
// see-through once it lies over the worker windows.
LRESULT IconViewProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
        FillBackground(hwnd, reinterpret_cast<HDC>(wParam));
        return kErased;
    case WM_PAINT:
        if (TheShell().split) {
            // Validating without BeginPaint ends the paint request without an erase, so no
            // background covers what lies below.
            ValidateRect(hwnd, nullptr);
            Windowing::ForgetWindowSurface(hwnd);
        } else {
            PAINTSTRUCT paint{};
            // Nothing is drawn between the two calls: BeginPaint sends WM_ERASEBKGND when an erase
            // is due, and that fills the background. WM_PAINT is not passed on to the list view's
            // procedure.
            BeginPaint(hwnd, &paint);
            EndPaint(hwnd, &paint);
        }
        return 0;
    default:
        return CallWindowProcA(TheShell().iconViewBase, hwnd, message, wParam, lParam);
    }
}

// The class keeps a procedure another part of the program registered first; the
// window gets the shell's.
HWND MakeWindow(const char* className, const char* title, DWORD style, HWND parent, WNDPROC procedure)
{
    // A null procedure means that the class must exist already and keeps its own, as the list view
    // class from EnsureDialogClasses does.
    if (procedure != nullptr) {
        WNDCLASSA definition{};
        definition.lpfnWndProc = procedure;
        definition.lpszClassName = className;
        if (RegisterClassA(&definition) != 0)
            TheShell().registeredClasses.push_back(className);
    }
    const RECT desktop = DesktopRect();
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, className, title, style, desktop.left,
                                desktop.top, desktop.right - desktop.left, desktop.bottom - desktop.top,
                                parent, nullptr, nullptr, nullptr);
    // Messages sent during CreateWindowExA still reach the class's procedure; the shell's takes
    // over from here on.
    if (hwnd != nullptr && procedure != nullptr)
        SetWindowLongPtrA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    return hwnd;
}

HWND MakeTopLevel(const char* className, const char* title, WNDPROC procedure)
{
    HWND hwnd = MakeWindow(className, title, WS_POPUP, nullptr, procedure);
    ShowWindow(hwnd, SW_SHOWNA);
    return hwnd;
}

// Puts the workers right above the program manager: the one holding the view,
// then the empty one.
void OrderWorkers(const Shell& shell)
{
    using namespace Windowing;
    WindowTable& table = WindowTable::Instance();
    std::lock_guard lock(table.mutex);
    std::vector<uintptr_t>& order = table.topLevel;
    const uintptr_t workers[] = {FromHwnd(shell.viewWorker), FromHwnd(shell.emptyWorker)};
    // Both workers are removed before the program manager is looked up, because erasing from a
    // vector invalidates iterators. With new workers on top, (empty, view, app, manager) becomes
    // (app, view, empty, manager).
    for (const uintptr_t worker : workers)
        order.erase(std::remove(order.begin(), order.end(), worker), order.end());
    const auto manager = std::find(order.begin(), order.end(), FromHwnd(shell.programManager));
    order.insert(manager, std::begin(workers), std::end(workers));
}

// Both child lists and the view's parent link must agree, so all three windows are looked up
// before one is changed. The icon view stays the view's child and moves along with it.
void MoveView(const Shell& shell)
{
    using namespace Windowing;
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        WindowObject* view = table.Find(shell.view);
        WindowObject* manager = table.Find(shell.programManager);
        WindowObject* worker = table.Find(shell.viewWorker);
        if (view == nullptr || manager == nullptr || worker == nullptr)
            return;
        std::erase(manager->children, FromHwnd(shell.view));
        worker->children.push_back(FromHwnd(shell.view));
        view->parent = FromHwnd(shell.viewWorker);
    }
    PublishWindow(shell.view);
    PublishWindow(shell.iconView);
}

void SplitView()
{
    Shell& shell = TheShell();
    if (shell.split || shell.view == nullptr)
        return;
    shell.viewWorker = MakeTopLevel(kWorkerClass, "", SeeThrough);
    shell.emptyWorker = MakeTopLevel(kWorkerClass, "", SeeThrough);
    if (shell.viewWorker == nullptr || shell.emptyWorker == nullptr)
        return;
    OrderWorkers(shell);
    MoveView(shell);
    shell.split = true;
    Windowing::ForgetWindowSurface(shell.iconView);
    Desktop::PictureChanged();
}

} // namespace

HWND CreateDesktopShell()
{
    Shell& shell = TheShell();
    // A stored handle can outlive its window, so the record alone does not prove that the shell
    // exists.
    if (shell.programManager != nullptr && IsWindow(shell.programManager))
        return shell.programManager;
    // Class registrations outlive the windows. The names are carried over the reset, because
    // registering a class again fails and would not put its name back in the list.
    std::vector<const char*> registered = std::move(shell.registeredClasses);
    shell = Shell{};
    shell.registeredClasses = std::move(registered);
    Windowing::EnsureDialogClasses();
    shell.programManager = MakeTopLevel(kProgramManagerClass, kProgramManagerTitle, ProgramManagerProcedure);
    if (shell.programManager == nullptr)
        return nullptr;
    SetWindowPos(shell.programManager, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    shell.view = MakeWindow(kViewClass, "", WS_CHILD | WS_VISIBLE, shell.programManager, SeeThrough);
    shell.iconView = MakeWindow(kIconViewClass, "FolderView", WS_CHILD | WS_VISIBLE, shell.view, nullptr);
    if (shell.iconView != nullptr) {
        // The swap returns the old procedure, which IconViewProcedure falls back on. UpdateWindow
        // comes after it, so that its paint already goes through IconViewProcedure.
        shell.iconViewBase = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(shell.iconView, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&IconViewProcedure)));
        UpdateWindow(shell.iconView);
    }
    Desktop::PictureChanged();
    return shell.programManager;
}

void DestroyDesktopShell()
{
    Shell& shell = TheShell();
    // The view and the icon view go with whichever window holds them. The windows go before the
    // classes, since a class with live windows cannot be unregistered.
    for (HWND hwnd : {shell.viewWorker, shell.emptyWorker, shell.programManager})
        if (hwnd != nullptr && IsWindow(hwnd))
            DestroyWindow(hwnd);
    // Other parts of the program may register these classes with procedures of their own.
    for (const char* className : shell.registeredClasses)
        UnregisterClassA(className, nullptr);
    shell = Shell{};
    Desktop::PictureChanged();
}

void EnableDesktopShell()
{
    g_enabled = true;
}

namespace Windowing {

bool IsDesktopClass(const char* className)
{
    return strcasecmp(className, kProgramManagerClass) == 0 || strcasecmp(className, kWorkerClass) == 0;
}

bool IsOnDesktop(HWND hwnd)
{
    constexpr int kClassNameLength = 64;
    if (!IsLocalWindowHandle(hwnd))
        return false;
    HWND top = hwnd;
    for (HWND parent = GetParent(top); parent != nullptr; parent = GetParent(top))
        top = parent;
    // A longer class name is cut to 63 characters, which still cannot match the two names of seven
    // characters.
    char className[kClassNameLength] = {};
    return GetClassNameA(top, className, kClassNameLength) > 0 && IsDesktopClass(className);
}

void MakeDesktopShellOnDemand(HWND parent, LPCSTR className)
{
    // FindWindowA below comes back to this function before it looks; the flag makes that inner
    // call return at once instead of recursing. Being per thread, it does not affect searches on
    // other threads.
    static thread_local bool searching = false;
    // The program manager is top-level, so a search inside another window does not count. An atom
    // in place of a name is ruled out before strcasecmp would read it as a pointer.
    if (!g_enabled || searching || (parent != nullptr && parent != GetDesktopWindow()) ||
        className == nullptr || IS_INTRESOURCE(className) ||
        strcasecmp(className, kProgramManagerClass) != 0 || DisplayName().empty())
        return;
    searching = true;
    const bool sessionHasOne = FindWindowA(kProgramManagerClass, nullptr) != nullptr;
    searching = false;
    if (!sessionHasOne)
        CreateDesktopShell();
}

void RepaintDesktopShell()
{
    const Shell& shell = TheShell();
    if (shell.iconView == nullptr || !IsWindow(shell.iconView))
        return;
    // When the window belongs to another thread, PaintDesktopShell does nothing and the invalid
    // area stays pending.
    InvalidateRect(shell.iconView, nullptr, TRUE);
    PaintDesktopShell();
}

void PaintDesktopShell()
{
    const Shell& shell = TheShell();
    // Another thread's view paints at its thread's next message call.
    if (shell.iconView != nullptr && IsWindow(shell.iconView) &&
        GetWindowThreadProcessId(shell.iconView, nullptr) == GetCurrentThreadId())
        UpdateWindow(shell.iconView);
}

} // namespace Windowing

} // namespace Platform
