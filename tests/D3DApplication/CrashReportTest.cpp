// The crash report's pieces that run in the test's own process: attachment names, the
// log filter, the report-sent routine, and what the shell's start-up installs.
#include "D3DApplication/CrashReportFilter.h"
#include "D3DApplication/ExceptionLogFilter.h"
#include "D3DApplication/SendCrashReport.h"
#include "ShellTestSupport.h"

#include "Engine/D3DApplication/D3DAppErrors.h"
#include "Platform/Kernel/Threads.h"
#include "Platform/Registry/Registry.h"
#include "Platform/Win32/Locale.h"

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ShellTest::ShellFixture;

// Checks the crash-report code without a real crash: filters and callbacks are called directly,
// with hand-built exception records and registers where they need them. The log tests compare what
// the filter adds to the program log with exact expected lines, and the start-up tests run Create
// and then read back what it installed. Callbacks, the unhandled exception filter, the error mode
// and the log's line limit belong to the whole process, so each fixture puts them back in
// TearDown. Set-up order matters: a log watch sees only text that arrives after it was made.
TEST(CrashReportAttachment, NamesAreThePathsLastPartWithAnExactLogMadeTxt)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\Windows\\System32\\app.log", "app.txt"},
        {"C:\\Temp\\minidump.dmp", "minidump.dmp"},
        {"C:\\Temp\\x.LOG", "x.LOG"},
        {"C:\\Temp\\archive.log.gz", "archive.log.gz"},
        {"C:\\Temp\\a.b.log", "a.b.txt"},
        {"C:\\logs.log\\report", "report"},
        {"simple.log", "simple.txt"},
        {"C:\\Temp\\.log", ".txt"},
    };
    // Only a lower-case ".log" at the very end is replaced, so "x.LOG" and "archive.log.gz" keep
    // their names. The folder in "C:\logs.log\report" does not count, because the path is cut
    // before the ending is examined.
    for (const auto& c : cases)
        EXPECT_EQ(CrashReportAttachmentName(c.path), c.name) << c.path;
}

// The post-crash callback's calls in this process.
int g_PostCrashCalls = 0;

class CrashLogFilter : public testing::Test {
protected:
    void SetUp() override
    {
        g_PostCrashCalls = 0;
        // The lambda captures nothing and can therefore serve as a plain function pointer; that is
        // why the counter is a global.
        SetPostCrashCallback([] { ++g_PostCrashCalls; });
    }
    void TearDown() override
    {
        SetPostCrashCallback(nullptr);
        // One test sets the limit to 0, which holds lines back; later tests that read the log need
        // them written at once.
        GetProgramLog().SetLineLimit(CLogFile::kUnlimited);
    }

    // The log's new lines without their time stamps.
    static std::vector<std::string> Lines(const std::string& text)
    {
        // Stamps change from run to run, so they are cut off before the exact comparisons. A line
        // without a stamp passes through unchanged.
        static const std::regex stamp("^\\d\\d:\\d\\d:\\d\\d:\\d{4} - ");
        std::vector<std::string> lines;
        std::istringstream stream(text);
        // An empty line in the middle is kept as an empty string, while the final newline adds no
        // extra entry. The line counts below rely on both.
        for (std::string line; std::getline(stream, line);)
            lines.push_back(std::regex_replace(line, stamp, ""));
        return lines;
    }

    static ULONG_PTR StackTop()
    {
        // The stack grows downwards, so the bytes from a stack pointer up to the high limit are
        // what a dump can read. The high limit itself is already outside the stack.
        ULONG_PTR low = 0;
        ULONG_PTR high = 0;
        GetCurrentThreadStackLimits(&low, &high);
        return high;
    }
};

CONTEXT RegistersWithStackPointer(ULONG_PTR stackPointer)
{
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    // The eight general registers get different values, so a swapped pair in the log shows up as a
    // wrong line.
    context.Eax = 0x11;
    context.Ebx = 0x22;
    context.Ecx = 0x33;
    context.Edx = 0x44;
    context.Edi = 0x55;
    context.Esi = 0x66;
    context.Ebp = 0x77;
    context.Eip = 0x88;
    context.Esp = stackPointer;
    context.SegCs = 0x33;
    context.SegDs = 0x2b;
    context.EFlags = 0x246;
    return context;
}

TEST_F(CrashLogFilter, WritesKeptLinesExceptionStackAndRegistersThenCallsTheCallback)
{
    // A heap address lies outside the thread's stack limits, and for it the filter must print the
    // heading "Stack:" with no words below.
    const auto heapWord = std::make_unique<DWORD>(0);
    const struct {
        const char* what;
        ULONG_PTR stackPointer;
        // Expected number of 4-byte words on each stack line. From 100 bytes below the end there
        // are 25 words, giving lines of 10, 10 and 5. From 4096 bytes below there are 1024 words,
        // but the dump stops after 40 lines of 10, which is 400 words.
        std::vector<size_t> wordsPerLine;
    } cases[] = {
        {"deep in the stack", StackTop() - 4096, std::vector<size_t>(40, 10)},
        {"100 bytes below the stack's upper end", StackTop() - 100, {10, 10, 5}},
        {"not on this thread's stack", reinterpret_cast<ULONG_PTR>(heapWord.get()), {}},
    };
    static const std::regex word("0x[0-9a-f]{8} ");
    for (const auto& c : cases) {
        // With a limit of 0 the next line is held back and not yet part of the log's text. The
        // watch is made after it, so the line counts as new only because the filter writes it out.
        GetProgramLog().SetLineLimit(0);
        LogPrintf("kept before the crash\n");
        D3DAppTest::LogWatch log;
        EXCEPTION_RECORD record{};
        record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
        record.ExceptionAddress = reinterpret_cast<PVOID>(0x4012ab);
        CONTEXT context = RegistersWithStackPointer(c.stackPointer);
        EXCEPTION_POINTERS pointers{&record, &context};
        g_PostCrashCalls = 0;

        EXPECT_EQ(ExceptionLogFilter(&pointers), EXCEPTION_EXECUTE_HANDLER) << c.what;
        EXPECT_EQ(g_PostCrashCalls, 1) << c.what;
        const std::vector<std::string> lines = Lines(log.NewText());
        const size_t stackLines = c.wordsPerLine.size();
        // Four lines come before the stack words and five after them, so the 100-byte case has 4 +
        // 3 + 5 = 12. This must be an ASSERT, since the checks below index into the vector.
        ASSERT_EQ(lines.size(), 4 + stackLines + 5) << c.what;
        EXPECT_EQ(lines[0], "kept before the crash");
        EXPECT_EQ(lines[1], "Exception Address: <0x4012ab>");
        EXPECT_EQ(lines[2], "Exception Code: c0000005");
        EXPECT_EQ(lines[3], "Stack:");
        for (size_t line = 0; line < stackLines; ++line) {
            const std::string& text = lines[4 + line];
            // A word takes 11 characters: "0x", eight digits and a space. The space after the last
            // word stays, so a full line has 110.
            EXPECT_EQ(text.size(), c.wordsPerLine[line] * 11) << c.what << " line " << line;
            EXPECT_TRUE(std::regex_match(text, std::regex("(0x[0-9a-f]{8} )+"))) << text;
        }
        const size_t after = 4 + stackLines;
        EXPECT_EQ(lines[after], "");
        EXPECT_EQ(lines[after + 1], "Registers: ");
        EXPECT_EQ(lines[after + 2], "EAX: 0x11\tEBX: 0x22\tECX: 0x33\tEDX: 0x44");
        char registers[160];
        // ESP is the one register that differs between the cases, so its line is built here
        // instead of being a literal.
        std::snprintf(registers, sizeof registers, "EDI: 0x55\tESI: 0x66\tEBP: 0x77\tEIP: 0x88\tESP: 0x%lx",
                      static_cast<unsigned long>(c.stackPointer));
        EXPECT_EQ(lines[after + 3], registers);
        EXPECT_EQ(lines[after + 4], "SegCS: 0x33\tSegDS: 0x2b\tFlags: 0x246");
    }
}

TEST_F(CrashLogFilter, StackWordsAreTheMemoryAboveTheStackPointer)
{
    // Eight bytes below the end leave exactly two words, so the whole dump fits on one short line.
    const ULONG_PTR stackPointer = StackTop() - 8;
    D3DAppTest::LogWatch log;
    EXCEPTION_RECORD record{};
    CONTEXT context = RegistersWithStackPointer(stackPointer);
    EXCEPTION_POINTERS pointers{&record, &context};
    ExceptionLogFilter(&pointers);
    const DWORD* words = reinterpret_cast<const DWORD*>(stackPointer);
    char expected[40];
    std::snprintf(expected, sizeof expected, "0x%08x 0x%08x ", words[0], words[1]);
    EXPECT_EQ(Lines(log.NewText())[3], expected);
}

class CrashHandlingSetUp : public ShellFixture {
protected:
    void TearDown() override
    {
        SetPostCrashCallback(nullptr);
        SetReportSentCallback(nullptr);
        SetUnhandledExceptionFilter(nullptr);
        SetErrorMode(0);
        // The report-sent callback writes this value to the registry, where it would outlive the
        // test.
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, ShellTest::kSettingsKey, "LastErrorReportTime", true);
        ShellFixture::TearDown();
    }
};

// A shell whose video settings fail: the base's Create fails after the check's log line.
class FailingVideoSettingsShell : public ShellTest::TestShell {
public:
    HRESULT ConfigureBeforeDevice() override { return E_FAIL; }
};

std::string Today()
{
    char text[16] = {};
    // A null time means the current local date. Day, month and year take two digits each, so the
    // text has six characters.
    GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "ddMMyy", text, sizeof text);
    return text;
}

TEST_F(CrashHandlingSetUp, StartUpInstallsTheFilterAndBothCallbacksButNoErrorCallback)
{
    auto& shell = NewShell();
    ASSERT_EQ(shell.Create(nullptr), 0);
    EXPECT_NE(GetErrorMode() & SEM_NOGPFAULTERRORBOX, 0u);
    // Setting a filter returns the previous one, which is how the installed filter is read. The
    // call also removes it.
    EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), &CrashReportFilter);
    EXPECT_EQ(GetPostCrashCallback(), &CScreensaverApp::OnCrashReport);
    EXPECT_EQ(GetD3DAppErrorCallback(), nullptr) << "start-up failures take no report path";
    EXPECT_EQ(GetProductNameForReports(), "Simple 3D Screensaver");

    // The report-sent callback stamps today with its terminating zero.
    ASSERT_NE(GetReportSentCallback(), nullptr);
    GetReportSentCallback()();
    HKEY key = nullptr;
    // The 64-bit view is named explicitly, because a 32-bit process would otherwise be redirected
    // to its own view of the key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ShellTest::kSettingsKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                            &key),
              ERROR_SUCCESS);
    char text[16] = {};
    DWORD type = 0;
    DWORD size = sizeof text;
    EXPECT_EQ(
        RegQueryValueExA(key, "LastErrorReportTime", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The stored size counts the terminating zero: six digits and one more byte.
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(std::string(text), Today());
    EXPECT_EQ(Today().size(), 6u);
}

TEST_F(CrashHandlingSetUp, AFailedStartUpCheckEndsCreateWithoutAReport)
{
    app = std::make_unique<FailingVideoSettingsShell>();
    D3DAppTest::LogWatch log;
    // A report would end this process here.
    EXPECT_EQ(app->Create(nullptr), E_FAIL);
    EXPECT_TRUE(
        std::regex_search(log.NewText(), std::regex("Error in .*D3DApplicationCreate\\.cpp, line \\d+\n")));
    // The callback was already installed when Create failed, so the missing report is not due to a
    // missing callback.
    EXPECT_EQ(GetPostCrashCallback(), &CScreensaverApp::OnCrashReport);
}

} // namespace
