// A window class whose procedure records every message and hands it to a
// handler the test sets (DefWindowProcA by default).
#pragma once

#include "Platform/Windows/Messages.h"
#include "Platform/Windows/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace WindowTest {

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

inline std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

inline Handler& CurrentHandler()
{
    static Handler handler;
    return handler;
}

inline LRESULT RecordingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({hwnd, message, wParam, lParam});
    if (CurrentHandler())
        return CurrentHandler()(hwnd, message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

inline constexpr const char* kClassName = "Glimm Test Window";

// Registers the class once per process.
inline void RegisterTestClass()
{
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &RecordingProcedure;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = kClassName;
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
}

// The messages of one kind the log holds, in order.
inline std::vector<Received> Messages(UINT message)
{
    std::vector<Received> found;
    for (const Received& received : Log())
        if (received.message == message)
            found.push_back(received);
    return found;
}

// Takes and dispatches every waiting message; the last one taken.
inline MSG PumpAll()
{
    MSG msg{};
    MSG last{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        last = msg;
        if (msg.message == WM_QUIT)
            break;
    }
    return last;
}

} // namespace WindowTest

namespace WindowTest {

// Starts each test with an empty log, the default handler and an empty queue,
// and destroys the windows the test made.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClass();
        Log().clear();
        CurrentHandler() = nullptr;
        PumpAll();
    }

    void TearDown() override
    {
        CurrentHandler() = nullptr;
        for (HWND window : m_windows)
            if (IsWindow(window))
                DestroyWindow(window);
        PumpAll();
        Log().clear();
    }

    HWND Create(DWORD style = WS_POPUP, DWORD exStyle = 0, RECT rect = {10, 20, 330, 260},
                HWND parent = nullptr, const char* title = "Test")
    {
        const HWND window =
            CreateWindowExA(exStyle, kClassName, title, style, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
        m_windows.push_back(window);
        return window;
    }

private:
    std::vector<HWND> m_windows;
};

} // namespace WindowTest
