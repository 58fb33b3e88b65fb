// Windows: classes, creation and destruction, visibility, geometry and searches.
#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/Displays.h"
#include "Platform/Windows/MessageBox.h"
#include "Platform/Windows/SystemMetrics.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace WindowTest;

using WindowTestFixture = Fixture;

TEST_F(WindowTestFixture, ClassesAreRegisteredOnceAndLookedUpWithoutCase)
{
    // The fixture's SetUp has already registered kClassName, so the same name in capitals must
    // count as a duplicate and not as a second class.
    WNDCLASSA again{};
    again.lpfnWndProc = &RecordingProcedure;
    again.lpszClassName = "GLIMM TEST WINDOW";
    EXPECT_EQ(RegisterClassA(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    WNDCLASSA info{};
    // Lower case finds the class too. The fields compared below are those RegisterTestClass filled
    // in, so this also shows that registration keeps them.
    ASSERT_TRUE(GetClassInfoA(nullptr, "glimm test window", &info));
    EXPECT_EQ(info.lpfnWndProc, &RecordingProcedure);
    EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(info.hbrBackground, GetStockObject(BLACK_BRUSH));
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);

    EXPECT_EQ(
        CreateWindowExA(0, "No Such Class", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_EQ(LoadCursorA(nullptr, "custom"), nullptr);
}

TEST_F(WindowTestFixture, IconsComeFromTheModulesResources)
{
    const HINSTANCE module = GetModuleHandleA(nullptr);
    // Loading the same icon twice must give the same handle: a loaded icon is shared, not made
    // anew for each call.
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(100)), LoadIconA(module, MAKEINTRESOURCEA(100)));
    EXPECT_NE(LoadIconA(module, MAKEINTRESOURCEA(100)), nullptr);
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(101)), nullptr) << "the module has no icon 101";
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
}

TEST_F(WindowTestFixture, CreationSendsCreateMessagesAndAVisibleWindowShowsAtOnce)
{
    std::string createdName;
    int createdWidth = 0;
    // The handler holds references to this test's locals. They are filled before Create returns,
    // because creation sends its messages directly, without the queue. TearDown runs after the
    // locals are gone, so it drops the handler before it destroys the windows.
    CurrentHandler() = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CREATE) {
            // WM_CREATE carries a pointer to a CREATESTRUCTA that is only good while the message
            // is handled, so the values needed later are copied out here.
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            createdName = create->lpszName;
            createdWidth = create->cx;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    const HWND window = Create(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    ASSERT_NE(window, nullptr);
    // Stops the test here if the log is too short, since the next lines index it directly.
    ASSERT_GE(Log().size(), 3u);
    EXPECT_EQ(Log()[0].message, WM_NCCREATE);
    EXPECT_EQ(Log()[1].message, WM_CREATE);
    EXPECT_EQ(createdName, "Test");
    // The default rectangle runs from 10 to 330, and Create passes the difference, 320, as the
    // width.
    EXPECT_EQ(createdWidth, 320);
    ASSERT_EQ(Messages(WM_SHOWWINDOW).size(), 1u);
    EXPECT_EQ(Messages(WM_SHOWWINDOW)[0].wParam, static_cast<WPARAM>(TRUE));

    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)), WS_EX_TOPMOST);
    char className[64];
    // The count leaves out the terminating zero: "Glimm Test Window" has 5 + 1 + 4 + 1 + 6 = 17
    // characters.
    EXPECT_EQ(GetClassNameA(window, className, sizeof className), 17);
    EXPECT_STREQ(className, kClassName);
}

TEST_F(WindowTestFixture, AProcedureRefusingCreationLeavesNoWindow)
{
    // Returning -1 from WM_CREATE refuses the window. The other messages still go to the default
    // procedure, so creation gets as far as WM_CREATE.
    CurrentHandler() = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        return message == WM_CREATE ? -1 : DefWindowProcA(hwnd, message, wParam, lParam);
    };
    // The fixture notes this null handle as well; its TearDown asks IsWindow before destroying,
    // which passes over it.
    EXPECT_EQ(Create(), nullptr);
    ASSERT_FALSE(Messages(WM_DESTROY).empty());
    // Create returned no handle, so the one to test is taken from the logged WM_DESTROY.
    EXPECT_FALSE(IsWindow(Messages(WM_DESTROY)[0].hwnd));
}

TEST_F(WindowTestFixture, ShowAndHideReportThePreviousStateAndMaximiseFillsTheMonitor)
{
    const HWND window = Create();
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded:
    // FALSE for a window created without WS_VISIBLE, then TRUE when it is hidden.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(window));
    // One message for the show and one for the hide; wParam, not the message number, tells them
    // apart.
    EXPECT_EQ(Messages(WM_SHOWWINDOW).size(), 2u);

    // The window started at 10, 20 with a size of 320 by 240, so edges at 0 and at the screen size
    // can only come from maximising.
    ShowWindow(window, SW_SHOWMAXIMIZED);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_FALSE(Messages(WM_SIZE).empty());

    EXPECT_TRUE(CloseWindow(window));
    EXPECT_TRUE(IsIconic(window));
    EXPECT_TRUE(IsWindow(window)) << "CloseWindow minimises, it does not destroy";
}

TEST_F(WindowTestFixture, ClientAreaIsTheWindowLessItsFrame)
{
    struct Case {
        DWORD style;
        bool framed;
    };
    for (const Case& c :
         {Case{WS_POPUP, false}, Case{WS_OVERLAPPEDWINDOW, true}, Case{WS_POPUPWINDOW, true}}) {
        // The client area wanted is 400 by 300. AdjustWindowRect moves the edges outwards by the
        // frame of the style: a plain popup has none and keeps left at 100, while a framed style
        // gets a left below 100.
        RECT wanted{100, 50, 500, 350};
        ASSERT_TRUE(AdjustWindowRect(&wanted, c.style, FALSE));
        EXPECT_EQ(wanted.left < 100, c.framed) << std::hex << c.style;
        // Creating the window with the grown rectangle must give back the client area asked for.
        // The client rectangle has its own origin, so it starts at 0 and its right and bottom are
        // the 400 and 300 from above.
        const HWND window = Create(c.style, 0, wanted);
        RECT client{};
        ASSERT_TRUE(GetClientRect(window, &client));
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.right, 400) << std::hex << c.style;
        EXPECT_EQ(client.bottom, 300) << std::hex << c.style;
        RECT bounds{};
        ASSERT_TRUE(GetWindowRect(window, &bounds));
        EXPECT_EQ(bounds.left, wanted.left);
        EXPECT_EQ(bounds.bottom, wanted.bottom);
    }
    RECT rect{};
    // The number is no handle that a create call returned, so the lookup must fail and set the
    // error.
    EXPECT_FALSE(GetClientRect(reinterpret_cast<HWND>(0x1234), &rect));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTestFixture, ChildWindowsLieInTheirParentsClientArea)
{
    const HWND parent = Create(WS_POPUP | WS_VISIBLE, 0, {100, 100, 500, 400});
    const HWND child = Create(WS_CHILD | WS_VISIBLE, 0, {10, 20, 110, 70}, parent);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    RECT rect{};
    // A child is placed relative to its parent's client area, but GetWindowRect answers in screen
    // coordinates. The parent is a frameless popup at 100, 100, so the child at 10, 20 lies at
    // 110, 120.
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect.left, 110);
    EXPECT_EQ(rect.top, 120);
    // WS_CHILD needs a parent. Without one the call fails and does not fall back to a top-level
    // window.
    EXPECT_EQ(Create(WS_CHILD, 0, {0, 0, 1, 1}, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    const HWND onDesktop = Create(WS_CHILD, 0, {0, 0, 1, 1}, GetDesktopWindow());
    ASSERT_NE(onDesktop, nullptr) << "the desktop's children are top-level windows";
    EXPECT_EQ(GetParent(onDesktop), nullptr);

    // Destroying the parent takes the child with it. The window on the desktop is not below this
    // parent, so exactly two WM_DESTROY messages are expected.
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(child));
    const auto destroyed = Messages(WM_DESTROY);
    ASSERT_EQ(destroyed.size(), 2u);
    EXPECT_EQ(destroyed[0].hwnd, parent) << "the parent hears first";
    EXPECT_EQ(destroyed[1].hwnd, child);
}

TEST_F(WindowTestFixture, SetWindowPosMovesSizesAndLetsTheProcedureAdjust)
{
    // WM_WINDOWPOSCHANGING comes before the change is applied, and its WINDOWPOS may be edited.
    // Every move or resize that sends it ends up 200 wide, whatever width was asked for.
    CurrentHandler() = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_WINDOWPOSCHANGING)
            reinterpret_cast<WINDOWPOS*>(lParam)->cx = 200;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    const HWND window = Create();
    ASSERT_TRUE(SetWindowPos(window, nullptr, 5, 6, 999, 100, SWP_NOZORDER));
    RECT rect{};
    GetWindowRect(window, &rect);
    // The position is taken as given and the width of 999 is replaced: 5 + 200 gives a right edge
    // of 205.
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.right, 205) << "the procedure changed the width";
    ASSERT_EQ(Messages(WM_SIZE).size(), 1u);
    // WM_SIZE packs the client width into the low word and the height into the high word. A popup
    // has no frame, so these equal the window's size.
    EXPECT_EQ(Messages(WM_SIZE)[0].lParam, MAKELPARAM(200, 100));

    // The counts below are for the second call alone.
    Log().clear();
    // SWP_NOSIZE makes the two zeros mean nothing, and SWP_NOSENDCHANGING keeps the handler from
    // being asked. What remains is a pure move, which sends WM_MOVE but no WM_SIZE.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOSENDCHANGING));
    EXPECT_TRUE(Messages(WM_WINDOWPOSCHANGING).empty());
    EXPECT_TRUE(Messages(WM_SIZE).empty());
    EXPECT_EQ(Messages(WM_MOVE).size(), 1u);
}

TEST_F(WindowTestFixture, LayeredAttributesNeedTheLayeredStyle)
{
    const HWND plain = Create();
    // The window lacks WS_EX_LAYERED, so the call is refused; the same call succeeds below on a
    // window that has it.
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 255, LWA_ALPHA));
    const HWND layered = Create(WS_POPUP, WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(layered, 0, 128, LWA_ALPHA));
    BYTE alpha = 0;
    DWORD flags = 0;
    // The colour key is not wanted, and a null pointer leaves it out. The flags tell which
    // attributes were set, here the alpha alone.
    ASSERT_TRUE(GetLayeredWindowAttributes(layered, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, LWA_ALPHA);
}

TEST_F(WindowTestFixture, FindWindowMatchesClassAndTitleAndWalksAfterAChild)
{
    const HWND first = Create(WS_POPUP, 0, {0, 0, 10, 10}, nullptr, "Direct3D Window");
    const HWND second = Create(WS_POPUP, 0, {0, 0, 10, 10}, nullptr, "Other");
    // Class and title must both match, and a null for either matches anything. All windows here
    // share one class, so the title decides.
    EXPECT_EQ(FindWindowA(kClassName, "Direct3D Window"), first);
    EXPECT_EQ(FindWindowA(nullptr, "Other"), second);
    EXPECT_EQ(FindWindowA("No Such Class", nullptr), nullptr);

    const HWND parent = Create(WS_POPUP, 0, {0, 0, 10, 10}, nullptr, "Host");
    const HWND a = Create(WS_CHILD, 0, {0, 0, 1, 1}, parent, "view");
    const HWND b = Create(WS_CHILD, 0, {0, 0, 1, 1}, parent, "view");
    // The two children have the same class and title, so only their order tells them apart. The
    // second argument is the child to start after: null starts at the first, and starting after
    // the last finds nothing.
    EXPECT_EQ(FindWindowExA(parent, nullptr, kClassName, "view"), a);
    EXPECT_EQ(FindWindowExA(parent, a, kClassName, "view"), b);
    EXPECT_EQ(FindWindowExA(parent, b, kClassName, "view"), nullptr);
}

TEST_F(WindowTestFixture, DefaultProcedureClosesValidatesAndKeepsIcons)
{
    const HWND window = Create(WS_POPUP | WS_VISIBLE);
    const HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    // WM_SETICON answers with the icon it replaces, which is none for a new window.
    EXPECT_EQ(SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(DefWindowProcA(window, WM_NCHITTEST, 0, 0), HTCLIENT);

    RECT update{};
    EXPECT_TRUE(GetUpdateRect(window, &update, FALSE)) << "a window shown needs painting";
    // WM_PAINT is made for as long as a window has an update region. PumpAll ends only because the
    // default procedure validates the window, which the single WM_PAINT and the empty update
    // region below confirm.
    PumpAll();
    EXPECT_EQ(Messages(WM_PAINT).size(), 1u) << "the default procedure validated it";
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));

    // The default procedure answers WM_CLOSE by destroying the window, and SendMessageA returns
    // only after that.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowTestFixture, ScreenMetricsFollowThePrimaryMonitor)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYSMICON), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    RECT desktop{};
    // The desktop window spans the primary monitor from 0, so its right edge is the same number as
    // SM_CXSCREEN.
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    EXPECT_EQ(desktop.right, 1280);
}

TEST_F(WindowTestFixture, MessageBoxesAnswerTheFirstButtonAndAreRecorded)
{
    // The record is kept across tests in the process. Without clearing it, boxes[0] could belong
    // to another test.
    Platform::ClearRecordedMessageBoxes();
    // The call returns without anyone pressing a button. MB_ICONERROR names only an icon, which
    // leaves the single OK button; MB_YESNO below has Yes as its first.
    EXPECT_EQ(MessageBoxA(nullptr, "Could not start.\n\nBye.", "Glimm", MB_ICONERROR), IDOK);
    const HWND owner = Create();
    EXPECT_EQ(MessageBoxA(owner, "Really?", "Question", MB_YESNO), IDYES);
    const auto boxes = Platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[1].owner, owner);
    EXPECT_EQ(boxes[0].caption, "Glimm");
    EXPECT_EQ(boxes[0].text, "Could not start.\n\nBye.");
    EXPECT_EQ(boxes[0].type, MB_ICONERROR);
    EXPECT_EQ(boxes[1].caption, "Question");
}

} // namespace
