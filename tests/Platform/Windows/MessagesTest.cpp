// Messages: posting, sending, quitting, timers and registered names.
#include "Platform/Kernel/Threads.h"
#include "Platform/Win32/TestClock.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace WindowTest;

using MessagesTest = Fixture;

TEST_F(MessagesTest, CloseDestroysInsideTheHandlerAndTheLoopEndsOnQuit)
{
    bool destroyedInsideDestroyWindow = false;
    CurrentHandler() = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CLOSE) {
            DestroyWindow(hwnd);
            // DestroyWindow sends WM_DESTROY before it returns, so the log must already hold it
            // here, while WM_CLOSE is still being handled.
            destroyedInsideDestroyWindow = !Messages(WM_DESTROY).empty();
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    const HWND window = Create(WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));

    // Zeroed so that the loop condition reads a defined message even when the first peek finds
    // nothing.
    MSG msg{};
    int passes = 0;
    do {
        // PeekMessageA does not block, so without this bound a lost WM_QUIT would spin forever.
        ASSERT_LT(++passes, 100) << "the loop never saw WM_QUIT";
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    } while (msg.message != WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_TRUE(destroyedInsideDestroyWindow);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "WM_QUIT was removed";
}

TEST_F(MessagesTest, QuitComesAfterEarlierPostsAndPeekingLeavesMessagesInPlace)
{
    const HWND window = Create();
    PostMessageA(window, WM_USER, 1, 0);
    // WM_QUIT is held back until the posted messages are gone, so the post made after it still
    // comes out before it.
    PostQuitMessage(3);
    PostMessageA(window, WM_USER, 2, 0);

    MSG msg{};
    // This peek must leave the first post in the queue; the loop below expects to take it again as
    // its first entry.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    std::vector<std::pair<UINT, WPARAM>> taken;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        taken.emplace_back(msg.message, msg.wParam);
        if (msg.message == WM_QUIT)
            break;
    }
    EXPECT_EQ(taken, (std::vector<std::pair<UINT, WPARAM>>{{WM_USER, 1}, {WM_USER, 2}, {WM_QUIT, 3}}));
}

TEST_F(MessagesTest, FiltersSelectByWindowAndRange)
{
    const HWND a = Create();
    const HWND b = Create();
    PostMessageA(a, WM_USER, 0, 0);
    PostMessageA(b, WM_USER + 1, 0, 0);
    // A thread message carries no window. The queue now holds WM_USER for a, WM_USER + 1 for b and
    // WM_APP for the thread, in that order, and the peeks below take them out of that order.
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);

    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
    // This filter matches messages without a window, so it passes over a's WM_USER although that
    // was posted earlier.
    ASSERT_TRUE(PeekMessageA(&msg, HWND_MESSAGE_ONLY_FILTER, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_APP);
    // The range starts just above a's WM_USER, and b's WM_USER + 1 is already taken, so nothing
    // matches.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 5, PM_REMOVE));
    // Equal bounds select exactly one message number.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
}

TEST_F(MessagesTest, PostsToADestroyedWindowAreDropped)
{
    const HWND window = Create();
    ASSERT_TRUE(PostMessageA(window, WM_USER, 0, 0));
    DestroyWindow(window);
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "the earlier post went with the window";
}

TEST_F(MessagesTest, SendMessageIsReentrant)
{
    // Computes a factorial by sending to its own window from inside the handler. On one thread
    // each send calls the handler directly, so 5 gives 5 * 4 * 3 * 2 * 1 * 1 = 120, and wParam 0
    // ends the recursion.
    CurrentHandler() = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_USER)
            return wParam == 0 ? 1
                               : static_cast<LRESULT>(wParam) * SendMessageA(hwnd, WM_USER, wParam - 1, 0);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    const HWND window = Create();
    EXPECT_EQ(SendMessageA(window, WM_USER, 5, 0), 120);
    // A handle that names no window gives 0 without reaching the handler, which would have
    // answered 120.
    EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x42), WM_USER, 5, 0), 0);
}

TEST_F(MessagesTest, AWindowOfAnotherThreadAnswersWhenItsThreadTakesMessages)
{
    // These are atomic because both threads use them: the owner creates the window and runs the
    // handler, while the test thread sends and gives the stop signal.
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> stop{false};
    std::atomic<DWORD> handledOn{0};
    CurrentHandler() = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_USER) {
            handledOn = GetCurrentThreadId();
            return static_cast<LRESULT>(wParam) + 1;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    // The window has to be created on this thread, because a window belongs to its creating thread
    // and its messages are handled there.
    std::thread owner([&] {
        window = CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        MSG msg{};
        while (!stop) {
            // Peeking is also what lets messages sent from other threads in. They go straight to
            // the handler during the call and are not returned in msg.
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            std::this_thread::yield();
        }
        // Destroyed here because only the owning thread may destroy a window.
        DestroyWindow(window);
    });
    // The handle is published by the other thread, so sending has to wait until it is there.
    while (!window)
        std::this_thread::yield();
    // Blocks until the owner's next peek runs the handler, which answers 41 + 1.
    EXPECT_EQ(SendMessageA(window, WM_USER, 41, 0), 42);
    EXPECT_NE(handledOn.load(), GetCurrentThreadId());
    DWORD_PTR result = 0;
    // The handler's answer, 9 + 1, comes back through result; the return value only tells whether
    // the call was answered in time.
    EXPECT_TRUE(SendMessageTimeoutA(window, WM_USER, 9, 0, SMTO_NORMAL, 5000, &result));
    EXPECT_EQ(result, 10u);
    EXPECT_TRUE(SendNotifyMessageA(window, WM_USER, 0, 0));
    stop = true;
    owner.join();
}

TEST_F(MessagesTest, SendMessageTimeoutGivesUpOnAThreadThatTakesNoMessages)
{
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        window = CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        // The owner lives on but never peeks, so a message sent to its window stays unanswered and
        // the 20 ms limit below runs out.
        while (!stop)
            std::this_thread::yield();
        DestroyWindow(window);
    });
    while (!window)
        std::this_thread::yield();
    DWORD_PTR result = 7;
    EXPECT_FALSE(SendMessageTimeoutA(window, WM_USER, 0, 0, SMTO_NORMAL, 20, &result));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    stop = true;
    owner.join();
}

TEST_F(MessagesTest, ATwentyMillisecondTimerRunsFiveTimesInAHundred)
{
    // The exact counts below rest on this clock; real sleeps may overshoot by some milliseconds.
    Platform::TestClock::Scope clock;
    // Static because a timer procedure is a plain function pointer, so the lambda cannot capture a
    // local. The assignment below clears what an earlier run in the same process left.
    static int threadTimerRuns = 0;
    threadTimerRuns = 0;
    const HWND window = Create();
    ASSERT_EQ(SetTimer(window, 7, 20, nullptr), 7u);
    // Without a window the system picks the id, so the returned value must be kept for KillTimer.
    const UINT_PTR threadTimer =
        SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { ++threadTimerRuns; });
    ASSERT_NE(threadTimer, 0u);
    // Timers fall due at 20, 40, 60, 80 and 100 ms. The hundredth pass sleeps up to 100 ms and
    // then pumps, so the fifth run is still counted.
    for (int ms = 0; ms < 100; ++ms) {
        Sleep(1);
        PumpAll();
    }
    const auto timers = Messages(WM_TIMER);
    EXPECT_EQ(timers.size(), 5u);
    for (const auto& timer : timers)
        EXPECT_EQ(timer.wParam, 7u);
    EXPECT_EQ(threadTimerRuns, 5);

    // A late poll delivers one WM_TIMER, not the ones it missed.
    Log().clear();
    // Ten periods of 20 ms pass without a pump, yet only one message may come out.
    Sleep(200);
    PumpAll();
    EXPECT_EQ(Messages(WM_TIMER).size(), 1u);
    EXPECT_TRUE(KillTimer(window, 7));
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
    EXPECT_FALSE(KillTimer(window, 7));
    Sleep(100);
    Log().clear();
    PumpAll();
    EXPECT_TRUE(Messages(WM_TIMER).empty());
}

TEST_F(MessagesTest, RegisteredMessagesHaveOneIdPerName)
{
    const UINT reload = RegisterWindowMessageA("TarnwickReloadRegInfoMessage");
    // Registered messages live from 0xC000 to 0xFFFF, clear of the WM_USER and WM_APP ranges. The
    // second call differs only in case and must find the same id.
    EXPECT_GE(reload, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageA("tarnwickreloadreginfomessage"), reload);
    const UINT other = RegisterWindowMessageA("TaskbarCreated");
    EXPECT_NE(other, reload);
    EXPECT_GE(other, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST_F(MessagesTest, TranslateMessagePostsCharacters)
{
    const HWND window = Create();
    const MSG key{window, WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_TRUE(TranslateMessage(&key));
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    // The key code 'A' becomes a small letter because neither Shift nor Caps Lock is on.
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('a'));
    const MSG other{window, WM_USER, 0, 0, 0, {}};
    // Only key messages are translated; anything else returns FALSE.
    EXPECT_FALSE(TranslateMessage(&other));
}

} // namespace
