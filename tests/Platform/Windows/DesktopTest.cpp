// The desktop: colour, wallpaper, the shell's windows and frames presented in them.
#include "Platform/Windows/Desktop.h"

#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/Paths.h"
#include "Platform/Registry/Registry.h"
#include "Platform/Windows/DesktopShell.h"
#include "Platform/Windows/SystemMetrics.h"
#include "Platform/Windows/SystemParameters.h"
#include "WindowTestSupport.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace {

// A COLORREF is 0x00BBGGRR and a captured pixel 0xAARRGGBB. Red and blue are both 0x10 here, so
// the two constants show the same digits; a colour with different red and blue would have them
// swapped.
constexpr COLORREF kKeyColour = 0x100010;
constexpr uint32_t kKeyPixel = 0xFF100010u;
constexpr uint32_t kBlack = 0xFF000000u;

// Sets one system colour from a COLORREF. SetSysColors takes parallel arrays, so a single element
// and its colour are passed by address with a count of 1. A failed ASSERT ends this helper only,
// not the test that called it.
void SetBackground(COLORREF colour)
{
    const INT element = COLOR_BACKGROUND;
    ASSERT_TRUE(SetSysColors(1, &element, &colour));
}

// Reads a text value of the desktop's registry key. The texts in brackets stand for failures, so a
// failed comparison shows whether the key or the value was absent.
std::string RegistryText(const char* name)
{
    char text[MAX_PATH] = {};
    // Goes in as the capacity of the buffer and comes back as the number of bytes read.
    DWORD size = sizeof(text);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "(no key)";
    const LSTATUS status =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string(text) : "(no value)";
}

// Writes a text value below the desktop's registry key. RegCreateKeyExA opens the key if it exists
// and creates it if not, so this works on an empty registry as well.
void SetRegistryText(const char* name, const std::string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value includes the terminator: "2" is stored as 2 bytes.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// An absent key or value is no failure here, so SetUp can call this whether or not an earlier test
// wrote anything.
void DeleteRegistryValue(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// The desktop state, the shell's windows and the registry values belong to the process and not to
// one test, so they are cleared around each test. Tests can then rely on a black background and no
// wallpaper.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Desktop::Reset();
        DeleteRegistryValue("WallPaper");
        DeleteRegistryValue("WallpaperStyle");
        WindowTest::RegisterTestClass();
        WindowTest::Log().clear();
    }
    void TearDown() override
    {
        // The tests that create the shell leave its windows to this call. Without it the next test
        // would find the old shell, which is made only once a process.
        Platform::DestroyDesktopShell();
        Platform::Desktop::Reset();
        DeleteRegistryValue("WallPaper");
        DeleteRegistryValue("WallpaperStyle");
    }

    // A 2 x 2 picture: red, green over blue, white, as a BMP file; its Windows path.
    std::string WriteWallpaper()
    {
        const std::array<uint32_t, 4> pixels{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        // 8 is the length of a row in bytes: 2 pixels of 4 bytes each.
        const std::vector<BYTE> file =
            Platform::EncodeBmp(reinterpret_cast<const BYTE*>(pixels.data()), 8, 2, 2, false);
        const std::string path = folder / "wallpaper.bmp";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
        return Platform::WindowsPath(path);
    }

    // Held by the fixture and not by WriteWallpaper, so the folder object outlives the captures
    // that load the picture.
    TestSupport::TempDir folder;
};

TEST_F(DesktopTest, TheColourFillsThePictureOfThePrimaryMonitorsSize)
{
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), 0u) << "black at first";
    Platform::WindowSurface picture = Platform::CaptureDesktop();
    EXPECT_EQ(picture.width, static_cast<unsigned>(GetSystemMetrics(SM_CXSCREEN)));
    EXPECT_EQ(picture.height, static_cast<unsigned>(GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_EQ(picture.At(0, 0), kBlack);

    SetBackground(kKeyColour);
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), kKeyColour);
    picture = Platform::CaptureDesktop();
    EXPECT_EQ(picture.At(0, 0), kKeyPixel);
    // The last column and row show that the fill reaches the far corner and not just the start of
    // the picture.
    EXPECT_EQ(picture.At(picture.width - 1, picture.height - 1), kKeyPixel);
    SetBackground(0x0000FF); // red as a COLORREF
    // The low byte of a COLORREF is red, which moves to the third byte of the pixel, with full
    // alpha added: 0x0000FF becomes 0xFFFF0000.
    EXPECT_EQ(Platform::CaptureDesktop().At(3, 3), 0xFFFF0000u);
}

TEST_F(DesktopTest, SettingTheWallpaperNotifiesAndWritesTheRegistryOnlyWhenAsked)
{
    // SetUp has just reset the desktop, so no path is set in the process and the getter has to
    // fall back on this value.
    SetRegistryText("WallPaper", "C:\\Users\\me\\first.bmp");
    char path[MAX_PATH] = {};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0));
    EXPECT_STREQ(path, "C:\\Users\\me\\first.bmp") << "first from the registry";

    // The change is announced to top-level windows, so the window that logs it has no parent.
    HWND window = CreateWindowExA(0, WindowTest::kClassName, "top", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    // An array and not a literal, because SystemParametersInfoA takes a pointer to writable
    // memory.
    char second[] = "C:\\second.bmp";
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, second, SPIF_SENDCHANGE));
    // Also delivers messages that were posted, so the log is complete when it is counted.
    WindowTest::PumpAll();
    const std::vector<WindowTest::Received> changes = WindowTest::Messages(WM_SETTINGCHANGE);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].wParam, static_cast<WPARAM>(SPI_SETDESKWALLPAPER));
    EXPECT_EQ(RegistryText("WallPaper"), "C:\\Users\\me\\first.bmp") << "no SPIF_UPDATEINIFILE";
    // The registry still holds the first path, so this answer comes from the path set in the
    // process, which takes precedence.
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0));
    EXPECT_STREQ(path, "C:\\second.bmp");

    char third[] = "C:\\third.bmp";
    // Removes the notification of the second path, which would otherwise be taken for one of the
    // third.
    WindowTest::Log().clear();
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, third, SPIF_UPDATEINIFILE));
    WindowTest::PumpAll();
    EXPECT_TRUE(WindowTest::Messages(WM_SETTINGCHANGE).empty()) << "no SPIF_SENDCHANGE";
    EXPECT_EQ(RegistryText("WallPaper"), "C:\\third.bmp");

    // Four bytes hold three characters and the terminator, so the path is cut after "C:\" and the
    // call still succeeds.
    char small[4] = {};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof(small), small, 0));
    EXPECT_STREQ(small, "C:\\") << "cut to the buffer";
    // A length of 0 leaves no room even for the terminator, so this fails where a short buffer did
    // not.
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, 0, small, 0));
    DestroyWindow(window);
}

TEST_F(DesktopTest, TheWallpaperIsStretchedWithStyleTwoAndCentredOtherwise)
{
    SetBackground(kKeyColour);
    std::string path = WriteWallpaper();
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, path.data(), 0));

    // The style is looked up at each capture: between the two captures only this registry value
    // changes, with no further SystemParametersInfoA call.
    SetRegistryText("WallpaperStyle", "2");
    Platform::WindowSurface picture = Platform::CaptureDesktop();
    const unsigned right = picture.width - 1;
    const unsigned bottom = picture.height - 1;
    // Stretched over the whole screen, each pixel of the 2 x 2 picture ends up in its own corner.
    EXPECT_EQ(picture.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(picture.At(right, 0), 0xFF00FF00u);
    EXPECT_EQ(picture.At(0, bottom), 0xFF0000FFu);
    EXPECT_EQ(picture.At(right, bottom), 0xFFFFFFFFu);

    SetRegistryText("WallpaperStyle", "0");
    picture = Platform::CaptureDesktop();
    // A centred picture 2 pixels wide covers the columns middleX - 1 and middleX. On a screen 1920
    // wide these are 959 and 960, and column 961 shows the colour again. The rows work the same
    // way.
    const unsigned middleX = picture.width / 2;
    const unsigned middleY = picture.height / 2;
    EXPECT_EQ(picture.At(0, 0), kKeyPixel) << "the colour around a centred picture";
    EXPECT_EQ(picture.At(middleX - 1, middleY - 1), 0xFFFF0000u);
    EXPECT_EQ(picture.At(middleX, middleY), 0xFFFFFFFFu);
    EXPECT_EQ(picture.At(middleX + 1, middleY), kKeyPixel);

    char missing[] = "C:\\no such wallpaper.bmp";
    // Setting the path succeeds although there is no such file; the absence only shows when the
    // desktop is drawn.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, missing, 0));
    EXPECT_EQ(Platform::CaptureDesktop().At(middleX, middleY), kKeyPixel)
        << "a missing file leaves the colour";
}

TEST_F(DesktopTest, TheShellsIconViewPaintsTheColourInsideTheProgramManager)
{
    const HWND programManager = Platform::CreateDesktopShell();
    ASSERT_NE(programManager, nullptr);
    EXPECT_EQ(Platform::CreateDesktopShell(), programManager) << "one shell a process";
    // Window class names are compared without regard to case, so both spellings find the same
    // window.
    EXPECT_EQ(FindWindowA("ProgMan", nullptr), programManager);
    EXPECT_EQ(FindWindowA("Progman", "Program Manager"), programManager);
    // FindWindowExA searches direct children only, so the icon view has to be reached level by
    // level: program manager, view, list.
    const HWND view = FindWindowExA(programManager, nullptr, "SHELLDLL_DefView", nullptr);
    ASSERT_NE(view, nullptr);
    const HWND icons = FindWindowExA(view, nullptr, "SysListView32", nullptr);
    ASSERT_NE(icons, nullptr);
    RECT client{};
    GetClientRect(icons, &client);
    EXPECT_EQ(client.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(client.bottom, GetSystemMetrics(SM_CYSCREEN));

    // The icon view covers the wallpaper with the colour.
    std::string path = WriteWallpaper();
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, path.data(), 0));
    SetRegistryText("WallpaperStyle", "2");
    SetBackground(kKeyColour);
    EXPECT_EQ(Platform::CaptureDesktop().At(0, 0), kKeyPixel);
    // The capture would look the same if the wallpaper had merely failed to load, so the icon
    // view's own surface is read to show that it painted the colour.
    const std::optional<Platform::WindowSurface> painted = Platform::ReadWindowSurface(icons);
    ASSERT_TRUE(painted.has_value());
    EXPECT_EQ(painted->At(5, 5), kKeyPixel);
}

TEST_F(DesktopTest, TheShellMessageSplitsTheViewIntoWorkersAndTheEmptyOneShowsItsDeviceWindow)
{
    const HWND programManager = Platform::CreateDesktopShell();
    SetBackground(kKeyColour);
    // Sent and not posted, so the windows are rearranged by the time the call returns and can be
    // looked up at once.
    SendMessageA(programManager, 0x052C, 0x0D, 0);

    const HWND viewWorker = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr);
    ASSERT_NE(viewWorker, nullptr);
    const HWND view = FindWindowExA(viewWorker, nullptr, "SHELLDLL_DefView", nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetParent(view), viewWorker);
    EXPECT_EQ(FindWindowExA(programManager, nullptr, "SHELLDLL_DefView", nullptr), nullptr);
    // Passing viewWorker as the starting point continues the search behind it in the Z order,
    // which finds the second window of the same class.
    const HWND emptyWorker = FindWindowExA(nullptr, viewWorker, "WorkerW", nullptr);
    ASSERT_NE(emptyWorker, nullptr);
    // With neither a class nor a title given, any child would match, so null means that there is
    // none.
    EXPECT_EQ(FindWindowExA(emptyWorker, nullptr, nullptr, nullptr), nullptr) << "empty";
    // Starting behind emptyWorker, the search only finds windows lower in the Z order; that it
    // returns the program manager proves the order.
    EXPECT_EQ(FindWindowExA(nullptr, emptyWorker, "Progman", nullptr), programManager) << "below the workers";

    // A device window inside the empty worker, as the embedded wallpaper makes it.
    WindowTest::RegisterTestClass();
    // The position of a child is relative to its parent's client area. The checks below find the
    // frame at the same coordinates in the capture, so the worker starts at the top left of the
    // picture.
    const HWND deviceWindow = CreateWindowExA(0, WindowTest::kClassName, "", WS_CHILD | WS_VISIBLE, 100, 50,
                                              64, 32, emptyWorker, nullptr, nullptr, nullptr);
    Platform::WindowedDevice device({64, 32, D3DFMT_UNKNOWN, D3DPRESENT_INTERVAL_DEFAULT, deviceWindow});
    ASSERT_EQ(device.Result(), D3D_OK);
    ASSERT_EQ(device.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF20C040u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device.Device()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    const Platform::WindowSurface picture = Platform::CaptureDesktop();
    // 64 x 32 pixels at (100, 50) cover the columns 100 to 163 and the rows 50 to 81. Both outer
    // corners are checked, then the columns 164 and 99 just outside.
    EXPECT_EQ(picture.At(100, 50), 0xFF20C040u);
    EXPECT_EQ(picture.At(163, 81), 0xFF20C040u);
    EXPECT_EQ(picture.At(164, 81), kKeyPixel) << "the icon view lets the colour through";
    EXPECT_EQ(picture.At(99, 50), kKeyPixel);
    DestroyWindow(deviceWindow);
}

TEST_F(DesktopTest, AFrameOutsideTheDesktopStaysOffThePicture)
{
    Platform::CreateDesktopShell();
    // A visible top-level popup with no parent, so it is not among the windows of the shell
    // although it lies over the same screen area.
    const HWND window = CreateWindowExA(0, WindowTest::kClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 32, 32,
                                        nullptr, nullptr, nullptr, nullptr);
    Platform::WindowedDevice device({32, 32, D3DFMT_UNKNOWN, D3DPRESENT_INTERVAL_DEFAULT, window});
    ASSERT_EQ(device.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device.Device()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The presented frame is white and the background black, so a frame that got into the picture
    // would show at its first pixel.
    EXPECT_EQ(Platform::CaptureDesktop().At(0, 0), kBlack);
    EXPECT_FALSE(Platform::ReadWindowSurface(window).has_value());
    DestroyWindow(window);
}

} // namespace
