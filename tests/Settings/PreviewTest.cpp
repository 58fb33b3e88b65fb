// The Preview mode: in-process under a window of the test, where the picture is
// stretched over the child's client area and the mode ends when the parent goes;
// without a picture; for numbers that name no window; and the built program
// under a window of this process or of another one.
#include "settings/PreviewWnd.h"
#include "settings/ScreensaverEntry.h"

#include "Platform/ChildProcessHelper.h"
#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/NativeWindow.h"
#include "Platform/Windows/Painting.h"
#include "Platform/Windows/WindowSurface.h"

#include "support/TestSandbox.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Runs the preview mode and compares what it shows with the embedded picture. In process, the
// entry point blocks in its own message loop, so a timer on the parent window inspects the child
// from inside that loop, stores the findings in globals and destroys the parent to end the run.
// The built program is started as a separate process instead, and the tests poll for its window
// and wait for its exit. Window handles travel as decimal numbers on the command line. The last
// fixture repeats the picture check against a real X server.
constexpr const char* kParentClass = "Glimm Preview Host";
constexpr LONG kParentWidth = 200;
constexpr LONG kParentHeight = 150;
constexpr UINT kPictureWidth = 320;
constexpr UINT kPictureHeight = 240;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchInterval = 5;
constexpr int kWatchLimit = 400; // ticks before the watch gives up and ends the mode
constexpr auto kPatience = std::chrono::seconds(20);

// The static initializer registers the class on the first call only, as a second registration of
// the same name in one process would fail.
void RegisterParentClass()
{
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = kParentClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
}

// A 200 x 150 popup: its client area is as large.
HWND CreateParent()
{
    RegisterParentClass();
    return CreateWindowExA(0, kParentClass, "Preview host", WS_POPUP | WS_VISIBLE, 10, 10, kParentWidth,
                           kParentHeight, nullptr, nullptr, nullptr, nullptr);
}

// WinMain is given no command line here, so the line goes through the environment. It is removed
// afterwards because programs started later inherit this process's environment.
int RunEntry(const std::string& line)
{
    setenv("GLIMM_COMMAND_LINE", line.c_str(), 1);
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
    unsetenv("GLIMM_COMMAND_LINE");
    return result;
}

std::string PreviewLine(HWND parent)
{
    return "\"C:\\Windows\\System32\\x.scr\" /p " + std::to_string(reinterpret_cast<uintptr_t>(parent));
}

// What the watch saw of the preview window once it was painted.
struct Seen {
    HWND child = nullptr;
    RECT client{};
    RECT window{};
    LONG style = 0;
    // Starts at -1 so that the id 0 expected of the child can only come from a real reading.
    LONG id = -1;
    Platform::WindowSurface surface;
    LONG pictureWidth = 0;
    LONG pictureHeight = 0;
    bool hasPicture = false;
};
// A timer callback receives no pointer of the caller's, so the findings and the tick count are
// kept in globals that RunUnderWatchedParent resets.
std::optional<Seen> g_Seen;
int g_WatchTicks = 0;

// Runs inside the preview's message loop: once the child is painted, notes it and
// destroys the parent, which must end the loop.
void WatchPreview(HWND parent, UINT, UINT_PTR, DWORD)
{
    const HWND child = FindWindowExA(parent, nullptr, nullptr, nullptr);
    std::optional<Platform::WindowSurface> surface;
    if (child != nullptr)
        surface = Platform::ReadWindowSurface(child);
    // Ticks count only while nothing has been painted. At 5 ms each, 400 of them take at least two
    // seconds; then the code falls through and destroys the parent with g_Seen still empty, so a
    // preview that never paints fails the test and does not hang it.
    if (!surface && ++g_WatchTicks < kWatchLimit)
        return;
    if (surface) {
        // Everything is read before the parent is destroyed, since the child goes with it and its
        // handle then answers no more queries.
        Seen seen;
        seen.child = child;
        GetClientRect(child, &seen.client);
        GetWindowRect(child, &seen.window);
        seen.style = GetWindowLongA(child, GWL_STYLE);
        seen.id = GetWindowLongA(child, GWL_ID);
        seen.surface = *surface;
        const CPreviewWnd& preview = CPreviewWnd::GetInstance();
        seen.pictureWidth = preview.m_PictureWidth;
        seen.pictureHeight = preview.m_PictureHeight;
        seen.hasPicture = preview.m_pPicture != nullptr;
        g_Seen = seen;
    }
    KillTimer(parent, kWatchTimer);
    DestroyWindow(parent);
}

// Runs the mode under a test window until the watch destroys it.
int RunUnderWatchedParent()
{
    // Without the reset, findings of an earlier test could pass for those of this run.
    g_Seen.reset();
    g_WatchTicks = 0;
    const HWND parent = CreateParent();
    EXPECT_NE(parent, nullptr);
    // The timer has to be set before RunEntry, which does not return until the mode has ended; its
    // callback is dispatched by the mode's own loop on this same thread.
    SetTimer(parent, kWatchTimer, kWatchInterval, &WatchPreview);
    const int result = RunEntry(PreviewLine(parent));
    EXPECT_FALSE(IsWindow(parent));
    return result;
}

Platform::DecodedImage EmbeddedPicture()
{
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRSRC resource =
        FindResourceA(module, MAKEINTRESOURCEA(CPreviewWnd::kPictureId), CPreviewWnd::kPictureType);
    // EXPECT is used because the fatal ASSERT macros cannot stand in a function that returns a
    // value.
    EXPECT_NE(resource, nullptr);
    Platform::DecodedImage image;
    EXPECT_TRUE(Platform::DecodeImageFile(LockResource(LoadResource(module, resource)),
                                          SizeofResource(module, resource), image));
    return image;
}

// Reads four bytes per pixel in the order blue, green, red, alpha, from rows without padding, and
// forces the alpha to full so that the result compares with a window pixel. Bytes 10 20 30 00
// (hex) give 0xFF302010. The coordinates must lie inside the image.
uint32_t PixelOf(const Platform::DecodedImage& image, UINT x, UINT y)
{
    const BYTE* bytes = image.Surface(0, 0).bytes.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    return 0xFF000000u | static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 |
           bytes[0];
}

class PreviewTest : public ::testing::Test {
protected:
    // Overrides outlast a single run, so they are cleared here to let the next test find the
    // embedded picture again.
    void TearDown() override { Platform::ClearResourceOverrides(); }
};

TEST_F(PreviewTest, ThePictureFillsAChildOfTheWindowUntilTheWindowGoes)
{
    EXPECT_EQ(RunUnderWatchedParent(), 0);
    ASSERT_TRUE(g_Seen.has_value()) << "the preview was never painted";
    const Seen& seen = *g_Seen;
    EXPECT_EQ(seen.client.right, kParentWidth);
    EXPECT_EQ(seen.client.bottom, kParentHeight);
    EXPECT_EQ(seen.window.left, 10) << "at the parent's client origin";
    EXPECT_EQ(seen.window.top, 10);
    EXPECT_EQ(static_cast<DWORD>(seen.style), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(seen.id, 0);
    EXPECT_TRUE(seen.hasPicture);
    EXPECT_EQ(seen.pictureWidth, 8467);
    EXPECT_EQ(seen.pictureHeight, 6350);
    EXPECT_FALSE(IsWindow(seen.child)) << "destroyed with its parent";

    // The sizes of picture and surface are asserted before any pixel is read, because the lookups
    // below index by them.
    const Platform::DecodedImage picture = EmbeddedPicture();
    ASSERT_EQ(picture.width, kPictureWidth);
    ASSERT_EQ(picture.height, kPictureHeight);
    ASSERT_EQ(seen.surface.width, static_cast<unsigned>(kParentWidth));
    ASSERT_EQ(seen.surface.height, static_cast<unsigned>(kParentHeight));
    // The middle and the four corners, so that a wrong scale or an offset at any border shows.
    const UINT points[][2] = {{100, 75}, {0, 0}, {199, 0}, {0, 149}, {199, 149}};
    // The picture is 1.6 times as large as the window in both directions. Working with (2x + 1)
    // over twice the width keeps the pixel centre in whole numbers: x = 199 gives 399 * 320 / 400
    // = 319, the last column, and y = 75 gives 151 * 240 / 300 = 120.
    for (const auto& point : points) {
        // The nearest sample under the pixel's centre.
        const UINT sourceX = (2 * point[0] + 1) * kPictureWidth / (2 * kParentWidth);
        const UINT sourceY = (2 * point[1] + 1) * kPictureHeight / (2 * kParentHeight);
        EXPECT_EQ(seen.surface.At(point[0], point[1]), PixelOf(picture, sourceX, sourceY))
            << point[0] << ", " << point[1];
    }
}

TEST_F(PreviewTest, WithoutAPictureTheWindowShowsItsWhiteBackground)
{
    // The resource is still there but its 100 zero bytes are no picture, so decoding fails while
    // the window itself must appear and end as usual.
    Platform::OverrideResource(CPreviewWnd::kPictureType, CPreviewWnd::kPictureId, std::string(100, '\0'));
    EXPECT_EQ(RunUnderWatchedParent(), 0);
    ASSERT_TRUE(g_Seen.has_value());
    EXPECT_FALSE(g_Seen->hasPicture);
    ASSERT_EQ(g_Seen->surface.pixels.size(), static_cast<size_t>(kParentWidth * kParentHeight));
    // ASSERT stops at the first wrong pixel, where EXPECT could print 30000 failures.
    for (uint32_t pixel : g_Seen->surface.pixels)
        ASSERT_EQ(pixel, kWhite);
}

TEST_F(PreviewTest, ANumberThatNamesNoWindowEndsAtOnceWithoutAWindow)
{
    // Creating and destroying a window yields a handle value that was valid once and names nothing
    // now.
    const HWND gone = CreateParent();
    DestroyWindow(gone);
    for (const std::string& line : {std::string("x.scr /p 0"), std::string("x.scr /p"), PreviewLine(gone)}) {
        // No timer watches these runs, so the mode has to return by itself; if it entered its
        // loop, the test would not come back.
        EXPECT_EQ(RunEntry(line), 0) << line;
        EXPECT_EQ(CPreviewWnd::GetInstance().m_hWnd, nullptr) << line;
    }
}

// --- The built program ------------------------------------------------------------

// A window of another process: made, its handle told, kept until the release; the
// process then ends without destroying it.
const TestSupport::ChildProcessBody kWindowOwner("PreviewWindowOwner", [] {
    const HWND window = CreateParent();
    ASSERT_NE(window, nullptr);
    const std::string output = ChildProcessTest::Setting("GLIMM_TEST_OUTPUT");
    // The number is written under another name and the file renamed once closed, so that a reader
    // waiting for the final name cannot find it half written.
    std::ofstream(output + ".tmp") << reinterpret_cast<uintptr_t>(window);
    fs::rename(output + ".tmp", output);
    const std::string release = ChildProcessTest::Setting("GLIMM_TEST_RELEASE");
    // The deadline lets this process end even when the test fails before it creates the release
    // file.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!fs::exists(release) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
});

PROCESS_INFORMATION StartProgram(const std::string& arguments)
{
    // The program path is quoted in case it contains spaces, and the string is not const because
    // CreateProcessA takes a writable command line.
    std::string line = "\"" + Platform::WindowsPath(GLIMM_SCREENSAVER_PROGRAM) + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
        << GetLastError();
    return process;
}

// Pumps this thread's messages until the window has a child; the child.
HWND AwaitChild(HWND parent)
{
    // Gives null after 20 seconds without a child. A parent made by this thread can handle posted
    // messages only while the thread dispatches them, hence the pump between the looks.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        if (const HWND child = FindWindowExA(parent, nullptr, nullptr, nullptr))
            return child;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
}

TEST_F(PreviewTest, TheBuiltProgramEndsWhenItsWindowIsDestroyedOrItsProcessEnds)
{
    {
        SCOPED_TRACE("a window of this process, destroyed");
        const HWND parent = CreateParent();
        PROCESS_INFORMATION program =
            StartProgram("/p " + std::to_string(reinterpret_cast<uintptr_t>(parent)));
        const HWND preview = AwaitChild(parent);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(GetParent(preview), parent);
        char className[64] = {};
        EXPECT_GT(GetClassNameA(preview, className, sizeof className), 0);
        // Only the parent is destroyed; the program must notice that its own window went with it
        // and exit with 0.
        DestroyWindow(parent);
        EXPECT_EQ(ChildProcessTest::FinishChild(program, 20000), 0u);
        EXPECT_FALSE(IsWindow(preview));
    }
    {
        SCOPED_TRACE("a window of a process that ends");
        TestSupport::TempDir folder;
        const std::string output = (folder.Path() / "handle").string();
        const std::string release = (folder.Path() / "release").string();
        PROCESS_INFORMATION owner = ChildProcessTest::StartChild(
            "PreviewWindowOwner", {{"GLIMM_TEST_OUTPUT", output}, {"GLIMM_TEST_RELEASE", release}});
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!fs::exists(output) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // If the wait above ran out, there is no file to read and the handle stays 0, so the check
        // of the window stops the test before a program is started.
        uintptr_t handle = 0;
        std::ifstream(output) >> handle;
        const HWND parent = reinterpret_cast<HWND>(handle);
        ASSERT_TRUE(IsWindow(parent));
        PROCESS_INFORMATION program = StartProgram("/p " + std::to_string(handle));
        const HWND preview = AwaitChild(parent);
        ASSERT_NE(preview, nullptr);
        // Creates an empty file, as the owner looks only for its existence. The braces matter:
        // with parentheses the statement would declare a new variable called release.
        std::ofstream{release};
        // The owner has to be gone first: it exits without destroying its window, and the preview
        // program is then expected to end because of that.
        EXPECT_EQ(ChildProcessTest::FinishChild(owner), 0u);
        EXPECT_EQ(ChildProcessTest::FinishChild(program, 20000), 0u);
        EXPECT_FALSE(IsWindow(preview));
    }
}

TEST_F(PreviewTest, TheBuiltProgramEndsAtOnceForANumberThatNamesNoWindow)
{
    const HWND gone = CreateParent();
    DestroyWindow(gone);
    for (const std::string& arguments :
         {std::string("/p 0"), "/p " + std::to_string(reinterpret_cast<uintptr_t>(gone))}) {
        // The program gets no window to wait for, so nothing is destroyed or released here; it has
        // to exit with 0 unprompted.
        PROCESS_INFORMATION program = StartProgram(arguments);
        EXPECT_EQ(ChildProcessTest::FinishChild(program, 20000), 0u) << arguments;
    }
}

// --- With an X server ---------------------------------------------------------------

class PreviewOnXServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestSupport::XvfbServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        m_Server = std::make_unique<TestSupport::XvfbServer>();
        ASSERT_FALSE(m_Server->Display().empty()) << "Xvfb did not start";
        // The variable is set before reconnecting so that this process moves to the new server,
        // and programs started later inherit the same display.
        setenv("GLIMM_DISPLAY", m_Server->Display().c_str(), 1);
        Platform::ReconnectDisplay();
    }

    void TearDown() override
    {
        // GoogleTest calls this after a skipped or failed SetUp as well. The connection is given
        // up here while the server still exists, since m_Server is destroyed only with the
        // fixture.
        setenv("GLIMM_DISPLAY", "none", 1);
        Platform::ReconnectDisplay();
    }

    std::unique_ptr<TestSupport::XvfbServer> m_Server;
};

TEST_F(PreviewOnXServerTest, ThePreviewIsAnXChildOfItsParentShowingThePicture)
{
    const HWND parent = CreateParent();
    const std::optional<unsigned long> parentWindow = Platform::NativeTest::WindowOf(parent);
    ASSERT_TRUE(parentWindow.has_value());
    PROCESS_INFORMATION program = StartProgram("/p " + std::to_string(reinterpret_cast<uintptr_t>(parent)));
    const HWND preview = AwaitChild(parent);
    ASSERT_NE(preview, nullptr);

    const Platform::DecodedImage picture = EmbeddedPicture();
    // The window's centre pixel (100, 75) maps to (160, 120) in the picture by the same scale of
    // 1.6, which is half its width and height.
    const uint32_t expected = PixelOf(picture, kPictureWidth / 2, kPictureHeight / 2);
    const POINT centre{kParentWidth / 2, kParentHeight / 2};
    std::optional<uint32_t> shown;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The child exists before it is painted, so the pixel is polled. An empty reading compares
    // unequal to the expected colour and keeps the loop going until the deadline.
    while (shown != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        shown = Platform::NativeTest::ReadPixel(preview, centre);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Platform::NativeTest::ParentOf(preview), parentWindow);

    DestroyWindow(parent);
    EXPECT_EQ(ChildProcessTest::FinishChild(program, 20000), 0u);
}

} // namespace
