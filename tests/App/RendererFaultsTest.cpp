// The built renderer under faults of its machine: no OpenGL, another instance that
// will not end. Each run is a child process with folders of its own.
#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Win32/Time.h"
#include "RendererChild.h"
#include "support/ChildProcessBody.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using RendererChild::Folders;
using RendererChild::Process;

// Starts the built renderer through RendererChild::Process and judges it from outside: by exit
// code, stderr, log and whether a shot file exists. In the two mutex tests a first process runs,
// the test waits for a file to show that it is far enough, and only then does the renderer under
// test start. The processes meet because they use the same kernel-object folder.
constexpr const char* kScreensaverMutex = "Tarnwick Screensaver mutex";
constexpr int kShotMissing = 2;
// Process::Wait reports death by a signal as 128 plus its number, so SIGKILL (9) gives 137.
constexpr int kKilled = 128 + SIGKILL;

class RendererFaultsTest : public testing::Test {
protected:
    fs::path Shot(const Folders& folders, int number) const
    {
        // The zero is fixed text, so this fits single digits: 1 gives "Glimm Wyldra01.jpg".
        return folders.work / ("Glimm Wyldra0" + std::to_string(number) + ".jpg");
    }

    TestSupport::TempDir folder;
    // Must stay declared after `folder`, since members are initialised in declaration order and
    // this one reads its path.
    fs::path objects = folder.Path() / "objects";
};

TEST_F(RendererFaultsTest, WithoutOpenGLAHardwareDeviceFailsAndTestingModeSaysSo)
{
    // Checked first because Folders copies the fonts from beside the program and would throw if
    // they were not there.
    ASSERT_TRUE(fs::exists(RendererChild::Program()));
    const Folders folders(folder.Path() / "renderer", objects);
    // No EGL vendor library: the surfaceless display cannot be opened.
    Process renderer(folders, {"/TESTINGMODE=1,0,0"},
                     {{"GLIMM_RENDER_BACKEND", ""}, {"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent.json"}});
    // Wait returns only after the child has ended, so the stderr file and log read below are
    // complete.
    EXPECT_EQ(renderer.Wait(), kShotMissing);
    const std::string errors = renderer.Stderr();
    EXPECT_NE(errors.find("Render backend: no OpenGL 4.5 context (no surfaceless EGL display); no hardware "
                          "device can be created"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Testing mode: the device could not be created (D3DERR_NOTAVAILABLE); no shot was "
                          "taken\n"),
              std::string::npos)
        << errors;
    const std::string log = folders.Log();
    EXPECT_NE(log.find("Can't CreateDevice: D3DERR_NOTAVAILABLE!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Loading scene..."), std::string::npos);
    EXPECT_FALSE(fs::exists(Shot(folders, 1)));
}

// Holds the screensaver mutex from a program no renderer may end, until killed.
const TestSupport::ChildProcessBody kMutexHolderChild("RendererFaultsMutexHolder", [] {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kScreensaverMutex);
    ASSERT_NE(mutex, nullptr);
    // Written only after the mutex is held, so the file's existence tells the waiting test that
    // the renderer can be started.
    std::ofstream(std::getenv("GLIMM_HOLDER_READY")) << "held";
    for (;;)
        Sleep(1000);
});

TEST_F(RendererFaultsTest, ASecondRendererThatCannotStartEndsTestingModeWithoutAShotAndSaysWhy)
{
    const Folders folders(folder.Path() / "renderer", objects);
    const fs::path ready = folder.Path() / "holder-ready";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The holder is this test program, which does not look like a renderer.
    setenv("GLIMM_TEST_CHILD", "RendererFaultsMutexHolder", 1);
    // The holder gets a copy of this process's environment at the spawn, so the variables are set
    // before it and put back right after; otherwise Process, which copies the same environment,
    // would pass them on to the renderer.
    setenv("GLIMM_HOLDER_READY", ready.c_str(), 1);
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    const std::string previousObjects = std::getenv("GLIMM_OBJECTS_DIR");
    setenv("GLIMM_OBJECTS_DIR", objects.c_str(), 1);
    pid_t holder = 0;
    char* argv[] = {const_cast<char*>(self.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&holder, self.c_str(), nullptr, nullptr, argv, environ), 0);
    setenv("GLIMM_OBJECTS_DIR", previousObjects.c_str(), 1);
    unsetenv("GLIMM_HOLDER_READY");
    unsetenv("GLIMM_TEST_CHILD");
    // The holder loops forever, so this guard kills and reaps it on every way out of the test,
    // including the early return of a failed ASSERT.
    struct HolderEnd {
        pid_t pid;
        ~HolderEnd()
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } holderEnd{holder};
    ASSERT_TRUE(RendererChild::WaitFor([&] { return fs::exists(ready); }, 60));

    Process second(folders, {"/TESTINGMODE=1,0,0"}, {{"GLIMM_RENDER_BACKEND", "null"}});
    EXPECT_EQ(second.Wait(), kShotMissing);
    const std::string errors = second.Stderr();
    EXPECT_NE(errors.find("Testing mode: another instance of this mode holds its mutex and did not end\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Testing mode: the program did not start (error 0x80004005); no shot was taken\n"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(fs::exists(Shot(folders, 1)));
    // With WNOHANG, 0 means the child exists but has not ended; had it ended, its pid would come
    // back.
    EXPECT_EQ(waitpid(holder, nullptr, WNOHANG), 0) << "the holder is not a renderer and keeps running";
}

TEST_F(RendererFaultsTest, ARendererThatDoesNotQuitIsEndedByTheNextOne)
{
    // Testing mode looks at no quit signal: the first renderer keeps its mutex when asked.
    const Folders first(folder.Path() / "first", objects);
    Process running(first, {"/TESTINGMODE=1,600,0"}, {{"GLIMM_RENDER_BACKEND", "null"}});
    // Also stops when the renderer has ended, so an early exit does not cost the full 120 seconds;
    // the ASSERT below then tells the two outcomes apart.
    ASSERT_TRUE(RendererChild::WaitFor(
        [&] { return first.Log().find("Build Hash") != std::string::npos || !running.Running(); }, 120));
    ASSERT_TRUE(running.Running()) << running.Stderr();

    // Own log and shots, but the same `objects`, so both renderers compete for one mutex.
    const Folders second(folder.Path() / "second", objects);
    Process next(second, {"/TESTINGMODE=1,0,0"}, {{"GLIMM_RENDER_BACKEND", "null"}});
    EXPECT_EQ(next.Wait(), 0) << next.Stderr();
    EXPECT_TRUE(fs::exists(Shot(second, 1)));
    // The destructor of `running` sends SIGKILL too, but only at the end of the scope, so a 137
    // here cannot come from it.
    EXPECT_EQ(running.Wait(), kKilled) << "ended by the second renderer";
    EXPECT_FALSE(fs::exists(Shot(first, 1)));
}

} // namespace
