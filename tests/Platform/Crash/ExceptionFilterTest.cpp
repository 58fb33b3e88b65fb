// The unhandled-exception filter over fatal signals: each crash runs the filter once
// on its thread, the process then ends by the signal, and the watchdog ends a filter
// that never finishes unless it shows a dialog.
#include "CrashTestSupport.h"

#include "Platform/Crash/CrashWatchdog.h"
#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/DialogScript.h"
#include "Platform/Windows/Dialogs.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <thread>

namespace {

using CrashTest::AppendLine;
using CrashTest::EndedBy;
using CrashTest::NoAccessPage;

constexpr int kInnerDialog = 162; // a dialog of the suite's resources
// The dialog's result, which the parent expects as the text "dialog 200 1". It differs from 0 and
// -1, the values DialogBoxParamA gives on failure.
constexpr INT_PTR kDontSend = 200;

// Set in the child just before it crashes and read by the filter, which compares them with the
// state it was handed.
std::atomic<DWORD> g_crashingThread{0};
std::atomic<uintptr_t> g_crashingStack{0};

std::string Setting(const char* name)
{
    return ChildProcessTest::Setting(name);
}

// The file is emptied, so the mapping succeeds but the page lies wholly past its end. Touching
// such a page raises SIGBUS, where a protected page would raise SIGSEGV.
void* BusErrorPage()
{
    const std::string path = Setting("GLIMM_TEST_OUTPUT") + ".empty";
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return mmap(nullptr, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_READ, MAP_SHARED, file, 0);
}

// The sanitizer would report the division instead of letting the processor fault. Both
// operands are read back from memory: with a known dividend of 1 an optimising compiler
// replaces the division by a comparison, and nothing faults.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) int Divide(int dividend, int divisor)
{
    volatile int keptDividend = dividend;
    volatile int keptDivisor = divisor;
    return keptDividend / keptDivisor;
}

// The page a write or read crash touches: the filter checks it got this address.
std::atomic<void*> g_faultPage{nullptr};

// Notes the thread and a stack address first, since nothing can be noted after the fault. An
// unknown kind returns normally, and the child then ends with 99.
void Crash(const std::string& kind)
{
    volatile char onThisStack = 0;
    g_crashingStack = reinterpret_cast<uintptr_t>(&onThisStack);
    g_crashingThread = GetCurrentThreadId();
    if (kind == "write") {
        *static_cast<volatile char*>(g_faultPage.load()) = 1;
    } else if (kind == "bus") {
        onThisStack = *static_cast<volatile char*>(g_faultPage.load());
    } else if (kind == "abort") {
        abort();
    } else if (kind == "divide") {
        onThisStack = static_cast<char>(Divide(1, 0));
    } else if (kind == "illegal") {
        // On x86 this is an undefined instruction, which the processor reports as SIGILL.
        __builtin_trap();
    }
}

// One line per call: code, address, the two access-violation parameters, the page
// the crash touched, and whether thread, Eip and Esp are the crashed thread's.
void Record(const EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    const CONTEXT& context = *pointers->ContextRecord;
    const auto address = reinterpret_cast<uintptr_t>(record.ExceptionAddress);
    const uintptr_t stack = g_crashingStack;
    // The crash may lie some calls deeper than the noted address, as in abort, so any distance
    // below 1 MiB counts as the same stack. Adding on both sides avoids the wrap an unsigned
    // subtraction could have.
    constexpr uintptr_t kNear = 1 << 20;
    const bool stackNear = context.Esp < stack + kNear && stack < context.Esp + kNear;
    char line[256];
    // ParseCall reads these fields back in the same order and number base; change both together.
    // The line break ends the record, as the parent counts lines to count calls.
    std::snprintf(
        line, sizeof line, "%08" PRIx32 " %" PRIxPTR " %" PRIuPTR " %" PRIxPTR " %" PRIxPTR " %d %d %d\n",
        record.ExceptionCode, address, record.ExceptionInformation[0], record.ExceptionInformation[1],
        reinterpret_cast<uintptr_t>(g_faultPage.load()), GetCurrentThreadId() == g_crashingThread,
        address != 0 && context.Eip == address, stackNear);
    AppendLine(line);
}

LONG RecordingFilter(EXCEPTION_POINTERS* pointers)
{
    Record(pointers);
    // The texts 1, 0 and -1 are the Win32 answers execute handler, continue search and continue
    // execution.
    return std::atoi(Setting("GLIMM_TEST_FILTER_RESULT").c_str());
}

LONG FaultingFilter(EXCEPTION_POINTERS* pointers)
{
    // Recorded before the second fault, so the parent can see that the filter was entered once.
    // The return below is not reached.
    Record(pointers);
    *static_cast<volatile char*>(NoAccessPage()) = 1;
    return EXCEPTION_EXECUTE_HANDLER;
}

LONG BlockingFilter(EXCEPTION_POINTERS* pointers)
{
    Record(pointers);
    // pause returns after a handled signal, hence the loop: nothing but a signal that ends the
    // process gets out.
    for (;;)
        pause();
}

std::atomic<bool> g_closeReached{false};

INT_PTR CrashDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) {
        // Cancel ends the dialog with the same result but leaves the flag alone, so the recorded
        // line tells the two ways apart. The flag stays set once WM_CLOSE has come.
        g_closeReached = g_closeReached || message == WM_CLOSE;
        EndDialog(dialog, kDontSend);
        return TRUE;
    }
    return FALSE;
}

LONG DialogFilter(EXCEPTION_POINTERS* pointers)
{
    Record(pointers);
    // Blocks the crashing thread, inside the filter, until the procedure calls EndDialog. The line
    // below is therefore written only if the dialog came back while the process was still alive.
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kInnerDialog), nullptr,
                                           &CrashDialogProcedure, 0);
    char line[64];
    std::snprintf(line, sizeof line, "dialog %d %d\n", static_cast<int>(result),
                  g_closeReached.load() ? 1 : 0);
    AppendLine(line);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Any other name, "record" included, gives the recording filter.
LPTOP_LEVEL_EXCEPTION_FILTER FilterNamed(const std::string& name)
{
    if (name == "fault")
        return &FaultingFilter;
    if (name == "block")
        return &BlockingFilter;
    if (name == "dialog")
        return &DialogFilter;
    return &RecordingFilter;
}

void PrepareDialog()
{
    const int waitSeconds = std::atoi(Setting("GLIMM_TEST_DIALOG_WAIT").c_str());
    if (waitSeconds > 0) {
        // The step sleeps while the dialog is open, standing in for a user who takes longer than
        // the watchdog allows. With a wait of 0 no script is set.
        Platform::DialogScript::SetScript(kInnerDialog, {Platform::DialogScript::Run([waitSeconds](HWND) {
                                              std::this_thread::sleep_for(std::chrono::seconds(waitSeconds));
                                          })});
    }
}

// The body of the crashing child. The fault page, the watchdog time and the dialog script are all
// set up before the filter is installed, so the crash finds everything in place.
const TestSupport::ChildProcessBody kCrashUnderFilterChild("CrashUnderFilter", [] {
    CrashTest::NoCoreFile();
    const std::string kind = Setting("GLIMM_TEST_CRASH");
    g_faultPage = kind == "bus" ? BusErrorPage() : NoAccessPage();
    // The test of the blocking filter leaves this variable out and expects kWatchdogSeconds, so an
    // absent value has to mean the normal time.
    Platform::Crash::SetWatchdogSecondsForTests(
        static_cast<unsigned>(std::atoi(Setting("GLIMM_TEST_WATCHDOG").c_str())));
    PrepareDialog();
    if (Setting("GLIMM_TEST_REMOVE_FILTER") == "1") {
        // Gives the signal a known earlier action, whatever was installed at start. Removing the
        // filter must bring this default back, so the crash ends the process by SIGSEGV.
        signal(SIGSEGV, SIG_DFL); // what the process did before
        SetUnhandledExceptionFilter(FilterNamed(Setting("GLIMM_TEST_FILTER")));
        SetUnhandledExceptionFilter(nullptr);
    } else {
        SetUnhandledExceptionFilter(FilterNamed(Setting("GLIMM_TEST_FILTER")));
    }
    // The crash ends the whole process while the main thread waits in join. A filter run on the
    // main thread would show up as a thread mismatch.
    if (Setting("GLIMM_TEST_ON_WORKER") == "1")
        std::thread([kind] { Crash(kind); }).join();
    else
        Crash(kind);
    // 99 lies below 128, so it cannot be mistaken for an end by a signal.
    ExitProcess(99); // not reached
});

struct FilterCall {
    DWORD code = 0;
    uintptr_t address = 0;
    uintptr_t accessKind = 0;
    uintptr_t faultAddress = 0;
    uintptr_t page = 0;
    int onCrashingThread = 0;
    int eipIsAddress = 0;
    int stackNear = 0;
};

// The number base stays in force until the next manipulator, so each switch matters. If reading
// fails, the remaining flags stay 0 and the checks for 1 fail.
FilterCall ParseCall(const std::string& line)
{
    FilterCall call;
    std::istringstream fields(line);
    fields >> std::hex >> call.code >> call.address >> std::dec >> call.accessKind >> std::hex >>
        call.faultAddress >> call.page >> std::dec >> call.onCrashingThread >> call.eipIsAddress >>
        call.stackNear;
    return call;
}

// Every test gets its own folder, which outlives the child and holds the file its filter writes.
class ExceptionFilter : public testing::Test {
protected:
    CrashTest::ChildEnd Run(std::map<std::string, std::string> variables)
    {
        return CrashTest::RunChild("CrashUnderFilter", std::move(variables), m_folder);
    }

    TestSupport::TempDir m_folder;
};

TEST_F(ExceptionFilter, EachFatalSignalRunsTheFilterOnceOnItsThreadAndThenEndsTheProcess)
{
    struct Case {
        const char* crash;
        const char* filterResult;
        DWORD code;
        int signal;
        bool faultAtPage; // the page's address and the access in the parameters
        uintptr_t access;
    };
    // The three "write" rows differ in the filter's answer alone and expect the same end: no
    // answer, not even -1 for continuing, keeps the process alive.
    const Case cases[] = {
        {"write", "1", EXCEPTION_ACCESS_VIOLATION, SIGSEGV, true, EXCEPTION_WRITE_FAULT},
        {"write", "0", EXCEPTION_ACCESS_VIOLATION, SIGSEGV, true, EXCEPTION_WRITE_FAULT},
        {"write", "-1", EXCEPTION_ACCESS_VIOLATION, SIGSEGV, true, EXCEPTION_WRITE_FAULT},
        {"bus", "1", EXCEPTION_ACCESS_VIOLATION, SIGBUS, true, EXCEPTION_READ_FAULT},
        {"abort", "1", STATUS_FATAL_APP_EXIT, SIGABRT, false, 0},
        {"divide", "1", EXCEPTION_INT_DIVIDE_BY_ZERO, SIGFPE, false, 0},
        {"illegal", "1", EXCEPTION_ILLEGAL_INSTRUCTION, SIGILL, false, 0},
    };
    for (const Case& crash : cases) {
        SCOPED_TRACE(std::string(crash.crash) + ", filter answers " + crash.filterResult);
        // The filter appends to this file, so a line left by the previous case would be counted as
        // a second call.
        std::filesystem::remove(m_folder.Path() / "filter.txt");
        const auto end = Run({{"GLIMM_TEST_CRASH", crash.crash},
                              {"GLIMM_TEST_FILTER", "record"},
                              {"GLIMM_TEST_FILTER_RESULT", crash.filterResult},
                              {"GLIMM_TEST_ON_WORKER", "1"}});
        // The signal is added to 128 as a shell does; SIGSEGV, 11 on Linux, gives 139.
        EXPECT_EQ(end.exitCode, EndedBy(crash.signal));
        ASSERT_EQ(end.lines.size(), 1u);
        const FilterCall call = ParseCall(end.lines[0]);
        EXPECT_EQ(call.code, crash.code);
        EXPECT_EQ(call.onCrashingThread, 1);
        EXPECT_EQ(call.eipIsAddress, 1) << "the address is the interrupted instruction's";
        EXPECT_EQ(call.stackNear, 1) << "Esp is the crashed thread's stack pointer";
        if (crash.faultAtPage) {
            // The crash touches the first byte of the page, so the reported address must equal the
            // page's own.
            EXPECT_EQ(call.faultAddress, call.page);
            EXPECT_EQ(call.accessKind, crash.access);
        }
    }
}

TEST_F(ExceptionFilter, FaultInsideTheFilterEndsTheProcessWithoutASecondCall)
{
    // The crash is SIGABRT and the filter's fault is SIGSEGV, so the exit code shows which of the
    // two ended the process.
    const auto end = Run({{"GLIMM_TEST_CRASH", "abort"}, {"GLIMM_TEST_FILTER", "fault"}});
    EXPECT_EQ(end.exitCode, EndedBy(SIGSEGV)) << "the filter's own fault, by the default action";
    EXPECT_EQ(end.lines.size(), 1u);
}

TEST_F(ExceptionFilter, RemovedFilterIsNotCalledAndTheSignalDoesWhatItDidBefore)
{
    const auto end = Run(
        {{"GLIMM_TEST_CRASH", "write"}, {"GLIMM_TEST_FILTER", "record"}, {"GLIMM_TEST_REMOVE_FILTER", "1"}});
    EXPECT_EQ(end.exitCode, EndedBy(SIGSEGV));
    EXPECT_TRUE(end.lines.empty());
}

TEST_F(ExceptionFilter, WatchdogEndsAFilterThatBlocks)
{
    const auto end = Run({{"GLIMM_TEST_CRASH", "write"}, {"GLIMM_TEST_FILTER", "block"}});
    EXPECT_EQ(end.exitCode, EndedBy(SIGALRM));
    EXPECT_EQ(end.lines.size(), 1u);
    constexpr double kStartAllowance = 5;
    // The time runs from before the child starts, so the upper limit allows for its start-up. The
    // lower limit shows that the filter was given its time and not cut off at once.
    EXPECT_GE(end.seconds, Platform::Crash::kWatchdogSeconds - 1);
    EXPECT_LT(end.seconds, Platform::Crash::kWatchdogSeconds + kStartAllowance);
}

TEST_F(ExceptionFilter, DialogOnTheCrashingThreadStopsTheWatchdogAndReturnsAfterItsClose)
{
    // Without a display and a script, the dialog gets WM_CLOSE at once; with a
    // script that outlasts the (shortened) watchdog, the user takes longer.
    for (const char* wait : {"0", "3"}) {
        SCOPED_TRACE(std::string("the user waits ") + wait + " s");
        std::filesystem::remove(m_folder.Path() / "filter.txt");
        // With a wait of 3 the dialog stays open for three seconds against a watchdog of one. Had
        // the watchdog kept running, the child would end by SIGALRM without its second line.
        const auto end = Run({{"GLIMM_TEST_CRASH", "write"},
                              {"GLIMM_TEST_FILTER", "dialog"},
                              {"GLIMM_TEST_WATCHDOG", "1"},
                              {"GLIMM_TEST_DIALOG_WAIT", wait}});
        EXPECT_EQ(end.exitCode, EndedBy(SIGSEGV)) << "not SIGALRM";
        // The first line is the crash record, the second is written after the dialog has returned.
        ASSERT_EQ(end.lines.size(), 2u);
        EXPECT_EQ(end.lines[1], "dialog 200 1");
    }
}

// Used by address alone, as no test here crashes under it. Its answer differs from SecondFilter's,
// so a linker that merges equal functions cannot give both the same address.
LONG FirstFilter(EXCEPTION_POINTERS*)
{
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG SecondFilter(EXCEPTION_POINTERS*)
{
    return EXCEPTION_EXECUTE_HANDLER;
}

TEST(ExceptionFilterInstall, EachCallReturnsThePreviousFilterAndNullGivesTheSignalsBack)
{
    // Passing null as the new action makes sigaction a pure query. It must come before the first
    // installation, or there would be no original state to compare with.
    struct sigaction before {};
    sigaction(SIGSEGV, nullptr, &before);

    EXPECT_EQ(SetUnhandledExceptionFilter(&FirstFilter), nullptr);
    struct sigaction installed {};
    sigaction(SIGSEGV, nullptr, &installed);
    // After a stack overflow the thread's own stack has no room left for a handler, so the flag
    // needs an alternate stack that is really enabled; the query below checks that for this
    // thread.
    EXPECT_NE(installed.sa_flags & SA_ONSTACK, 0) << "the handler runs on an alternate stack";
    stack_t alternate{};
    sigaltstack(nullptr, &alternate);
    EXPECT_EQ(alternate.ss_flags & SS_DISABLE, 0);

    EXPECT_EQ(SetUnhandledExceptionFilter(&SecondFilter), &FirstFilter);
    EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), &SecondFilter);
    struct sigaction after {};
    sigaction(SIGSEGV, nullptr, &after);
    // Handler and flags must both match the state before the first installation, not the one
    // between the two filters.
    EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction));
    EXPECT_EQ(after.sa_flags, before.sa_flags);
    EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), nullptr);
}

TEST(ErrorMode, IsKeptAndTheSetReturnsThePreviousMode)
{
    const UINT original = GetErrorMode();
    EXPECT_EQ(SetErrorMode(SEM_NOGPFAULTERRORBOX), original);
    EXPECT_EQ(GetErrorMode(), SEM_NOGPFAULTERRORBOX);
    // Puts the mode back for later tests, as it belongs to the whole process.
    EXPECT_EQ(SetErrorMode(original), SEM_NOGPFAULTERRORBOX);
}

// Run only by the child below, in this order in one process.
TEST(FilterLeftByATest, DISABLED_AInstallsAFilter)
{
    // The filter is left installed here; the next test checks that it is gone by the time it
    // starts.
    EXPECT_EQ(SetUnhandledExceptionFilter(&FirstFilter), nullptr);
}

TEST(FilterLeftByATest, DISABLED_BSeesNone)
{
    EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), nullptr);
}

const TestSupport::ChildProcessBody kTestsInOrderChild("FilterTestsInOrder", [] {
    // The DISABLED_ prefix keeps the pair out of ordinary runs, so the child both selects the two
    // by name and allows disabled tests. They run in the order they are defined.
    GTEST_FLAG_SET(filter, "FilterLeftByATest.DISABLED_*");
    GTEST_FLAG_SET(also_run_disabled_tests, true);
    EXPECT_EQ(RUN_ALL_TESTS(), 0);
});

TEST(ExceptionFilterInstall, NextTestOfTheProgramSeesNoFilter)
{
    // A separate process keeps the changed test flags and the left-over filter away from this
    // program's own run.
    PROCESS_INFORMATION child = ChildProcessTest::StartChild("FilterTestsInOrder");
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 0u);
}

} // namespace
