// A child window made by this process under a window of another process: what the
// calls tell of the foreign parent, and the child's end when the parent is
// destroyed or its process ends without destroying it.
#include "Platform/ChildProcessHelper.h"
#include "Platform/Windows/WindowTable.h"
#include "WindowTestSupport.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace WindowTest;
namespace fs = std::filesystem;

constexpr const char* kParentTitle = "Foreign Parent";
constexpr const char* kChildTitle = "Foreign Child";
constexpr RECT kParentRect{40, 30, 240, 180}; // a 200 x 150 popup: client area as large
// An upper limit for one wait, used in both processes. A run in which all goes well ends each wait
// within a few milliseconds of the event.
constexpr auto kPatience = std::chrono::seconds(10);

// Returns when the time is up too, without saying so. Callers notice by what they do next, such as
// reading a handle of zero.
void WaitForFile(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// --- In the child process -----------------------------------------------------------

// Makes a window, tells its handle, and after the release either destroys it and
// waits to be let go, or ends with the window still there.
const TestSupport::ChildProcessBody kForeignParentOwner("ForeignParentOwner", [] {
    // Window classes belong to a process, so this one needs its own registration even though the
    // parent process uses the same name.
    RegisterTestClass();
    const HWND window =
        CreateWindowExA(0, kClassName, kParentTitle, WS_POPUP | WS_VISIBLE, kParentRect.left, kParentRect.top,
                        kParentRect.right - kParentRect.left, kParentRect.bottom - kParentRect.top, nullptr,
                        nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const std::string output = ChildProcessTest::Setting("GLIMM_TEST_OUTPUT");
    // Written under another name and then renamed, so the waiting process never opens a file with
    // half a number in it. The temporary stream is closed at the end of this statement, before the
    // rename.
    std::ofstream(output + ".tmp") << reinterpret_cast<uintptr_t>(window);
    fs::rename(output + ".tmp", output);
    // Keeps the window alive while the other process examines it and puts a child under it.
    WaitForFile(ChildProcessTest::Setting("GLIMM_TEST_RELEASE"));
    if (ChildProcessTest::Setting("GLIMM_TEST_DESTROY") == "1") {
        EXPECT_TRUE(DestroyWindow(window));
        // The process stays alive after destroying the window. Otherwise its exit could be what
        // ends the child, and the two endings under test would be the same.
        WaitForFile(ChildProcessTest::Setting("GLIMM_TEST_FINISH"));
    }
});

// --- In the parent process ----------------------------------------------------------

struct OwnerEnd {
    const char* name;
    bool destroys;
};

class ForeignParentTest : public Fixture {
protected:
    std::string Path(const char* name) const { return (m_Folder.Path() / name).string(); }

    HWND StartOwner(bool destroys)
    {
        // File names and the way to end are passed as settings in the environment of the new
        // process. Both sides must use the same files, so the paths are full ones in this test's
        // folder.
        m_Owner = ChildProcessTest::StartChild("ForeignParentOwner",
                                               {{"GLIMM_TEST_OUTPUT", Path("handle")},
                                                {"GLIMM_TEST_RELEASE", Path("release")},
                                                {"GLIMM_TEST_FINISH", Path("finish")},
                                                {"GLIMM_TEST_DESTROY", destroys ? "1" : "0"}});
        WaitForFile(Path("handle"));
        // Stays zero if the file never appeared, which makes the result a null handle that the
        // caller asserts on.
        uintptr_t handle = 0;
        std::ifstream(Path("handle")) >> handle;
        return reinterpret_cast<HWND>(handle);
    }

    // The temporary stream creates an empty file and closes it at once. Its existence is the whole
    // signal.
    static void Touch(const std::string& path) { std::ofstream{path}; }

    // Pumps until the window got WM_DESTROY; false when it never came.
    static bool PumpUntilDestroyed(HWND window)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            // Pumping is part of the wait: the child belongs to this thread, so the news of its
            // parent's end has to be handled here.
            PumpAll();
            // Searches the whole log on every round and compares handles, so a WM_DESTROY of some
            // other window does not count.
            for (const Received& received : Messages(WM_DESTROY))
                if (received.hwnd == window)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    TestSupport::TempDir m_Folder;
    PROCESS_INFORMATION m_Owner{};
};

TEST_F(ForeignParentTest, AChildUnderAnotherProcesssWindowLearnsOfItAndGoesWithIt)
{
    const OwnerEnd ends[] = {{"the owner destroys the parent", true}, {"the owner ends without it", false}};
    for (const OwnerEnd& end : ends) {
        SCOPED_TRACE(end.name);
        // Files left from the first round would satisfy the waits of the second at once, with an
        // old handle and an early release.
        for (const char* file : {"handle", "release", "finish"})
            fs::remove(Path(file));
        Log().clear();
        const HWND parent = StartOwner(end.destroys);
        ASSERT_NE(parent, nullptr);
        EXPECT_LT(reinterpret_cast<uintptr_t>(parent), uintptr_t{1} << 31)
            << "a window number of a command line";
        // Makes sure the calls below really cross to the other process and are not answered from
        // this one's own window table.
        EXPECT_FALSE(Platform::Windowing::IsLocalWindowHandle(parent));

        char className[64] = {};
        EXPECT_EQ(GetClassNameA(parent, className, sizeof className), static_cast<int>(strlen(kClassName)));
        EXPECT_STREQ(className, kClassName);
        // Filled with -1 so that the zeros expected for left and top prove that the call wrote
        // them.
        RECT client{-1, -1, -1, -1};
        ASSERT_TRUE(GetClientRect(parent, &client));
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.top, 0);
        EXPECT_EQ(client.right, 200);
        EXPECT_EQ(client.bottom, 150);
        EXPECT_EQ(GetParent(parent), nullptr);

        const HWND child = Create(WS_CHILD | WS_VISIBLE, 0, {0, 0, 200, 150}, parent, kChildTitle);
        ASSERT_NE(child, nullptr) << GetLastError();
        EXPECT_EQ(GetParent(child), parent);
        EXPECT_EQ(FindWindowExA(parent, nullptr, kClassName, kChildTitle), child);
        // Searching on from the child finds nothing, so it is the parent's only one.
        EXPECT_EQ(FindWindowExA(parent, child, nullptr, nullptr), nullptr);
        // Shows that the child lives as long as its parent does. The WM_DESTROY found later is
        // then an effect of the release.
        PumpAll();
        EXPECT_TRUE(Messages(WM_DESTROY).empty());

        Touch(Path("release"));
        EXPECT_TRUE(PumpUntilDestroyed(child));
        EXPECT_FALSE(IsWindow(child));
        EXPECT_FALSE(IsWindow(parent));
        // Must come before FinishChild: in the first round the owner is waiting for this file and
        // would otherwise sit out its time limit. In the second round nobody waits for it.
        Touch(Path("finish"));
        // Exit code zero also carries the result of the checks made inside the child process.
        EXPECT_EQ(ChildProcessTest::FinishChild(m_Owner), 0u);
    }
}

TEST_F(ForeignParentTest, ANumberThatNamesNoWindowMakesNoChild)
{
    // A handle that was valid once. The loop pairs it with a number far above those in use, so
    // both a stale and an invented handle are tried.
    const HWND gone = Create();
    ASSERT_TRUE(DestroyWindow(gone));
    for (HWND parent : {gone, reinterpret_cast<HWND>(uintptr_t{0x7FFFFFF0})}) {
        // Clears what an earlier call may have left, so the error read afterwards comes from this
        // attempt.
        SetLastError(0);
        EXPECT_EQ(Create(WS_CHILD | WS_VISIBLE, 0, {0, 0, 10, 10}, parent), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        RECT client{1, 2, 3, 4};
        EXPECT_FALSE(GetClientRect(parent, &client));
        EXPECT_EQ(GetParent(parent), nullptr);
    }
}

} // namespace
