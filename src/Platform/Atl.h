// The window and dialog classes of the ATL/WTL libraries that the settings program
// builds on, our own: a window object bound to its HWND, whose message map
// (ProcessWindowMessage) sees every message first. Virtual operations keep the
// libraries' slot order: ProcessWindowMessage, the destructor, GetWindowProc or
// GetDialogProc, OnFinalMessage.
#pragma once

#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Kernel/Threads.h"
#include "Platform/Windows/Dialogs.h"
#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Painting.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowClass.h"
#include "Platform/Windows/WindowText.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace ATL {

class CMessageMap {
public:
    // Handles the message when it can: TRUE with the answer in lResult.
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID = 0) = 0;
};

// A thin handle wrapper that does not own its window: there is no destructor, and a copy refers to
// the same window. Only DestroyWindow ends the window from here.
class CWindow {
public:
    HWND m_hWnd = nullptr;

    CWindow(HWND hWnd = nullptr) : m_hWnd(hWnd) {}
    operator HWND() const { return m_hWnd; }

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL ShowWindow(int command) const { return ::ShowWindow(m_hWnd, command); }
    BOOL EnableWindow(BOOL enable = TRUE) const { return ::EnableWindow(m_hWnd, enable); }
    BOOL SetWindowText(LPCSTR text) const { return ::SetWindowTextA(m_hWnd, text); }
    BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }
    BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
    BOOL CheckDlgButton(int id, UINT check) const { return ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    HICON SetIcon(HICON icon, BOOL big = TRUE) const
    {
        // WM_SETICON answers with the icon that was set before, or null. The window destroys
        // neither icon, so both stay the caller's to manage.
        return reinterpret_cast<HICON>(
            SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }
    BOOL DestroyWindow()
    {
        const BOOL destroyed = ::DestroyWindow(m_hWnd);
        // The handle is forgotten only on success; after a failure the object still refers to the
        // living window.
        if (destroyed)
            m_hWnd = nullptr;
        return destroyed;
    }
};

template <DWORD Style = 0, DWORD ExStyle = 0> class CWinTraits {
public:
    // Zero stands for "use the trait's default", so a style of 0 cannot be asked for explicitly:
    // with CControlWinTraits, 0 becomes a visible, clipped child window.
    static DWORD GetWndStyle(DWORD style) { return style == 0 ? Style : style; }
    static DWORD GetWndExStyle(DWORD exStyle) { return exStyle == 0 ? ExStyle : exStyle; }
};
using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;

class CWindowImplRoot;

// Which object a window of these classes belongs to. The window being made on a
// thread binds to the object that makes it at its first message.
class WindowBindings {
public:
    static WindowBindings& Instance()
    {
        // Allocated once and never deleted, so the map is still there for window messages that
        // arrive while static objects are being destroyed.
        static WindowBindings* bindings = new WindowBindings;
        return *bindings;
    }
    // The object whose window is being made on the calling thread. Create and DoModal set it just
    // before the system call, and FindOrBind clears it at the first message. Being thread-local,
    // it lets several threads make windows at once without taking each other's objects.
    static CWindowImplRoot*& Creating()
    {
        thread_local CWindowImplRoot* creating = nullptr;
        return creating;
    }
    CWindowImplRoot* Find(HWND hWnd)
    {
        // The lock covers the lookup alone; the caller uses the returned object after it is
        // released.
        std::lock_guard lock(m_mutex);
        const auto found = m_objects.find(hWnd);
        return found != m_objects.end() ? found->second : nullptr;
    }
    // The bound object; the one being made binds now.
    CWindowImplRoot* FindOrBind(HWND hWnd);
    void Unbind(HWND hWnd)
    {
        std::lock_guard lock(m_mutex);
        m_objects.erase(hWnd);
    }

private:
    std::mutex m_mutex;
    std::map<HWND, CWindowImplRoot*> m_objects;
};

class CWindowImplRoot : public CWindow, public CMessageMap {
public:
    virtual ~CWindowImplRoot() = default;

protected:
    // The last message of the window: the object no longer stands for it.
    void Unbind(HWND hWnd);
};

// Known windows are looked up first, so a message to an existing window that arrives during a
// creation does not use up the waiting object. The slot is emptied before the message is handled,
// which lets a handler create further windows. m_hWnd is set here because creation messages are
// handled before CreateWindowExA returns the handle to Create.
inline CWindowImplRoot* WindowBindings::FindOrBind(HWND hWnd)
{
    if (CWindowImplRoot* bound = Find(hWnd))
        return bound;
    CWindowImplRoot*& creating = Creating();
    if (!creating)
        return nullptr;
    CWindowImplRoot* object = creating;
    creating = nullptr;
    object->m_hWnd = hWnd;
    // Taken only now: Find locks the same non-recursive mutex, so holding it across that call
    // would deadlock.
    std::lock_guard lock(m_mutex);
    m_objects[hWnd] = object;
    return object;
}

inline void CWindowImplRoot::Unbind(HWND hWnd)
{
    WindowBindings::Instance().Unbind(hWnd);
    m_hWnd = nullptr;
}

template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot {
public:
    virtual WNDPROC GetWindowProc() { return &WindowProc; }
    virtual void OnFinalMessage(HWND) {}

    // Entry point for the system's messages. It finds the object, offers it the message and falls
    // back to the default procedure when the map declines. The cast relies on Create having placed
    // an object of this same instantiation in the creation slot.
    static LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = static_cast<CWindowImplBaseT*>(WindowBindings::Instance().FindOrBind(hWnd));
        if (!self)
            return DefWindowProcA(hWnd, uMsg, wParam, lParam);
        LRESULT result = 0;
        if (!self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0))
            result = DefWindowProcA(hWnd, uMsg, wParam, lParam);
        // WM_NCDESTROY is the last message a window gets. Unbinding comes before OnFinalMessage so
        // that an override may delete the object; nothing below touches self, and the answer is
        // already in a local.
        if (uMsg == WM_NCDESTROY) {
            self->Unbind(hWnd);
            self->OnFinalMessage(hWnd);
        }
        return result;
    }
};

// A window class of its own per object type, registered at the first Create: a
// generated name, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, the arrow cursor and the
// window colour's brush.
template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    // Takes the edges of the rectangle and passes on a width and height: {10, 20, 110, 70} makes a
    // window of 100 by 50 at (10, 20). For a child window the menu argument carries the control
    // id. Returns null when the system refuses the window.
    HWND Create(HWND hWndParent, RECT rect, LPCSTR windowName = nullptr, DWORD style = 0, DWORD exStyle = 0,
                UINT id = 0, LPVOID createParam = nullptr)
    {
        const char* className = RegisterWindowClass(this->GetWindowProc());
        WindowBindings::Creating() = this;
        const HWND created = CreateWindowExA(
            TWinTraits::GetWndExStyle(exStyle), className, windowName, TWinTraits::GetWndStyle(style),
            rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, hWndParent,
            reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), GetModuleHandleA(nullptr), createParam);
        // Needed when creation fails before any message arrives: a leftover pointer would bind the
        // next window of this thread to the wrong object.
        WindowBindings::Creating() = nullptr;
        return created;
    }

private:
    // The statics exist once per instantiation, so the address of the flag gives each window type
    // its own class name within the process. Registration runs once, with the procedure of the
    // first caller; later calls just return the name.
    static const char* RegisterWindowClass(WNDPROC procedure)
    {
        static char name[32] = {};
        static std::once_flag registered;
        std::call_once(registered, [&] {
            std::snprintf(name, sizeof name, "ATL:%p", static_cast<const void*>(&registered));
            WNDCLASSA definition{};
            definition.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
            definition.lpfnWndProc = procedure;
            definition.hInstance = GetModuleHandleA(nullptr);
            definition.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            // Win32 takes a system colour index plus one here, so that index 0 is not mistaken for
            // a null brush.
            definition.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
            definition.lpszClassName = name;
            RegisterClassA(&definition);
        });
        return name;
    }
};

template <class TBase = CWindow> class CDialogImplBaseT : public CWindowImplRoot {
public:
    virtual DLGPROC GetDialogProc() { return &DialogProc; }
    virtual void OnFinalMessage(HWND) {}

    // The dialog counterpart of WindowProc. It returns FALSE for an unhandled message instead of
    // calling a default procedure, since the dialog manager then does the default work itself.
    static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = static_cast<CDialogImplBaseT*>(WindowBindings::Instance().FindOrBind(hWnd));
        if (!self)
            return FALSE;
        LRESULT result = 0;
        const BOOL handled = self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0);
        if (uMsg == WM_NCDESTROY) {
            self->Unbind(hWnd);
            self->OnFinalMessage(hWnd);
        }
        if (!handled)
            return FALSE;
        // WM_INITDIALOG answers with its focus choice; other handled messages with TRUE.
        return uMsg == WM_INITDIALOG ? result : TRUE;
    }
};

// A modal dialog on the template T::IDD of the program's resources.
template <class T, class TBase = CWindow> class CDialogImpl : public CDialogImplBaseT<TBase> {
public:
    // Blocks until EndDialog is called and returns the value given there, or the system's failure
    // value if the dialog could not be made. initParam arrives as the lParam of WM_INITDIALOG.
    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow(), LPARAM initParam = 0)
    {
        WindowBindings::Creating() = this;
        const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(T::IDD),
                                               hWndParent, this->GetDialogProc(), initParam);
        // Already null once a message has come in; this clears the slot when the dialog failed to
        // open.
        WindowBindings::Creating() = nullptr;
        return result;
    }
    BOOL EndDialog(int result) { return ::EndDialog(this->m_hWnd, result); }
};

} // namespace ATL

namespace WTL {

// A plain get-translate-dispatch loop until WM_QUIT; no filters, no idle handlers.
class CMessageLoop {
public:
    int Run()
    {
        MSG message{};
        // With no window filter the loop also takes messages posted to the thread itself. WM_QUIT
        // makes GetMessageA return 0, and its wParam is the exit code given to PostQuitMessage.
        while (GetMessageA(&message, nullptr, 0, 0)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return static_cast<int>(message.wParam);
    }
};

// Registry of message loops by thread id. The pointers are not owned, so a loop must stay alive
// until its thread removes it or Term empties the map.
class CAppModule {
public:
    HRESULT Init(void* /*objectMap*/, HINSTANCE instance, const void* /*libraryId*/ = nullptr)
    {
        m_instance = instance;
        return S_OK;
    }
    void Term() { m_loops.clear(); }
    HINSTANCE GetModuleInstance() const { return m_instance; }
    BOOL AddMessageLoop(CMessageLoop* loop)
    {
        std::lock_guard lock(m_mutex);
        // A thread keeps its first loop: a second registration changes nothing and returns FALSE.
        return m_loops.emplace(GetCurrentThreadId(), loop).second;
    }
    BOOL RemoveMessageLoop()
    {
        std::lock_guard lock(m_mutex);
        return m_loops.erase(GetCurrentThreadId()) != 0;
    }
    // The default argument is evaluated at the call, so it means the calling thread. Null when
    // that thread has no loop.
    CMessageLoop* GetMessageLoop(DWORD threadId = GetCurrentThreadId())
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_loops.find(threadId);
        return found != m_loops.end() ? found->second : nullptr;
    }

private:
    HINSTANCE m_instance = nullptr;
    std::mutex m_mutex;
    std::map<DWORD, CMessageLoop*> m_loops;
};

} // namespace WTL
