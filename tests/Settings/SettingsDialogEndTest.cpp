// How the settings dialog ends: OK writes the whole tree and tells a running
// renderer; Cancel, Esc and closing write nothing; every way out leaves WM_QUIT
// behind. And the built program without a switch, where nobody is in front of it.
#include "SettingsDialogTestSupport.h"

#include "settings/ScreensaverEntry.h"

#include "Platform/ChildProcessHelper.h"
#include "Platform/Files/Paths.h"
#include "Platform/Kernel/Processes.h"
#include "Platform/Windows/Keyboard.h"
#include "Platform/Windows/WindowClass.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using namespace SettingsTest;
namespace fs = std::filesystem;

constexpr const char* kRendererClass = "Direct3D Window";
// A registered message has no fixed number. Windows gives equal strings the same number, so
// CountReloads can recognise the notice only by asking for this exact name.
constexpr const char* kReloadMessageName = "TarnwickReloadRegInfoMessage";

// A window procedure is a plain function with no object behind it, so the count has to live
// outside RendererWindow. The window's constructor sets it back to zero, which makes it a count
// per window as long as one exists at a time.
int& ReloadsReceived()
{
    static int count = 0;
    return count;
}

LRESULT CountReloads(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == RegisterWindowMessageA(kReloadMessageName))
        ++ReloadsReceived();
    return DefWindowProcA(window, message, wParam, lParam);
}

// A renderer's window in this process, counting the reload notices it gets.
class RendererWindow {
public:
    RendererWindow()
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = CountReloads;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kRendererClass;
        WNDCLASSA existing{};
        // The destructor leaves the class registered, and registering the same name again in one
        // module fails. Later windows in this process, such as the second and third round of the
        // Cancel test, therefore reuse the class.
        if (!GetClassInfoA(windowClass.hInstance, kRendererClass, &existing))
            RegisterClassA(&windowClass);
        // Without a parent this is a top-level window, which a search by class name or a broadcast
        // can reach. It lacks WS_VISIBLE, so nothing appears on the screen.
        m_Window = CreateWindowExA(0, kRendererClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        ReloadsReceived() = 0;
    }
    ~RendererWindow() { DestroyWindow(m_Window); }
    // A copy would destroy the same window handle a second time.
    RendererWindow(const RendererWindow&) = delete;
    RendererWindow& operator=(const RendererWindow&) = delete;

private:
    HWND m_Window = nullptr;
};

// Every file of the registry store with its bytes.
std::map<std::string, std::string> RegistryFiles()
{
    // Sorted by path, so two snapshots compare equal whatever order the folder is walked in.
    std::map<std::string, std::string> files;
    const char* folder = std::getenv("GLIMM_REGISTRY_DIR");
    // No folder gives an empty map. Two snapshots of a store that was never written are then
    // equal, which the tests that expect no writing rely on.
    if (folder == nullptr || !fs::exists(folder))
        return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

class SettingsDialogEndTest : public SettingsDialogFixture {
protected:
    void SetUp() override
    {
        SettingsDialogFixture::SetUp();
        Platform::SetReferenceDeviceConfig(Adapters(1));
        Store("SoundsVolumePercentage", "2: 40");
        Store("MonitorAspectRatio", "2: 1"); // the widescreen box takes clicks
    }
};

TEST_F(SettingsDialogEndTest, OkWritesEveryEntryAndTellsTheRenderer)
{
    RendererWindow renderer;
    EXPECT_TRUE(RunDialog({Script::Click(Controls::kWidescreenEmulation), Script::Click(IDOK)}))
        << "WM_QUIT left behind";
    EXPECT_EQ(Stored("WidescreenMode"), "2: 1") << "changed";
    EXPECT_EQ(Stored("SoundsVolumePercentage"), "2: 40") << "loaded";
    // Neither SetUp nor the script touches these names. Finding them in the store shows that OK
    // writes default values too, beside the changed and the loaded ones.
    for (const char* unchanged :
         {"GammaControl", "EnableMultiMonitorMode", "GraphicsQuality", "ModeWidth", "DisableMusic"})
        EXPECT_FALSE(Stored(unchanged).empty()) << unchanged;
    EXPECT_EQ(ReloadsReceived(), 1);
}

TEST_F(SettingsDialogEndTest, CancelEscAndClosingWriteNothing)
{
    const std::pair<const char*, Script::Action> endings[] = {
        {"Cancel", Script::Click(IDCANCEL)}, {"Esc", Script::Key(VK_ESCAPE)}, {"close", Script::Close()}};
    for (const auto& [name, ending] : endings) {
        SCOPED_TRACE(name);
        RendererWindow renderer;
        // A new dialog object each round, because the click on the widescreen box may have changed
        // the settings held by the previous one.
        m_Dialog = std::make_unique<CSettingsDlg>();
        // Taken after the dialog object is made, so a difference can only come from the run
        // itself. The click before each ending makes sure there is a change that could have been
        // written.
        const auto before = RegistryFiles();
        EXPECT_TRUE(RunDialog({Script::Click(Controls::kWidescreenEmulation), ending}))
            << "WM_QUIT left behind";
        EXPECT_EQ(RegistryFiles(), before);
        EXPECT_EQ(ReloadsReceived(), 0);
    }
}

// The process's one dialog object runs once in this test's process.
TEST_F(SettingsDialogEndTest, ConfigureModeRunsTheDialogOwnedByTheCommandLinesWindow)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Settings Dialog Owner";
    WNDCLASSA existing{};
    if (!GetClassInfoA(windowClass.hInstance, windowClass.lpszClassName, &existing))
        RegisterClassA(&windowClass);
    const HWND owner = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr,
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    // The owner travels as a decimal number after the switch: a handle of 0x1A2 gives "x.scr
    // /c:418".
    const std::string line = "x.scr /c:" + std::to_string(reinterpret_cast<uintptr_t>(owner));
    setenv("GLIMM_COMMAND_LINE", line.c_str(), 1);
    bool ran = false;
    // Queued before WinMain, which does not return until the dialog has closed. The lambda is the
    // only moment at which the open dialog and its disabled owner can be seen.
    Script::QueueForNextDialog({Script::Run([&](HWND dialog) {
        ran = true;
        EXPECT_EQ(CSettingsDlg::GetInstance().m_hWnd, dialog);
        EXPECT_FALSE(IsWindowEnabled(owner)) << "a modal dialog's owner waits";
    })});
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL), 0);
    unsetenv("GLIMM_COMMAND_LINE");
    EXPECT_TRUE(ran);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
    // The dialog's end leaves WM_QUIT in this thread's queue, and the next test's dialog would
    // find it there.
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST_F(SettingsDialogEndTest, TheBuiltProgramWithoutASwitchOpensTheDialogAndEndsWithZero)
{
    const auto before = RegistryFiles();
    // CreateProcessA gets no separate program name and takes it from the start of this line, so
    // the quotes keep a path with spaces in one piece.
    std::string line = "\"" + Platform::WindowsPath(GLIMM_SCREENSAVER_PROGRAM) + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    EXPECT_EQ(ChildProcessTest::FinishChild(process, 60000), 0u);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The time is only recorded. The one limit on it is the 60000 passed to FinishChild.
    RecordProperty("ProgramRunMilliseconds", static_cast<int>(elapsed.count()));
    EXPECT_EQ(RegistryFiles(), before);
}

} // namespace
