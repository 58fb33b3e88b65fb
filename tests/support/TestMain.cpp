#include "Platform/Crash/ExceptionFilter.h"

#include "support/ChildProcessBody.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

// LeakSanitizer (Debian's clang) misreads the dynamic TLS of the libraries the GL
// driver loads and crashes at exit, so it scans no TLS; what glibc's loader keeps
// only there (its table of loaded libraries, the last dlerror) is then not a leak, nor
// the sound-server client's per-thread error text, which it also keeps in TLS.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:add_to_global_resize\n"
           "leak:_dlerror_run\n"
           "leak:_dl_exception_create\n"
           "leak:libpulse.so\n"
           // llvmpipe releases some objects of a draw (a skinned draw's compiled
           // variants, a deleted texture still in flight) only after the process's end,
           // as in the renderer program.
           "leak:swrast_dri.so\n"
           // GLib, fontconfig and GTK keep their type system, caches and settings for
           // the process's life (the GTK dialog view's suite).
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libfontconfig.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           // The loader's dependency list of a module GdkPixbuf opens (its image loaders).
           "leak:_dl_map_object_deps\n";
}

namespace {

// A test that ran the shell's start leaves its crash filter behind. A later failure of
// the suite must end as that failure, not as a crash report, whose restarted program
// (this test program) would run the whole suite again.
class RemoveExceptionFilterAfterEachTest : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { SetUnhandledExceptionFilter(nullptr); }
};

} // namespace

int main(int argc, char** argv)
{
    TestSupport::InitSandbox();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new RemoveExceptionFilterAfterEachTest);
    if (const std::optional<int> childExitCode = TestSupport::RunSelectedChildProcessBody())
        return *childExitCode;
    return RUN_ALL_TESTS();
}
