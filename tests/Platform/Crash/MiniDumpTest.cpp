// MiniDumpWriteDump of "DBGHELP.DLL": a crash's dump read back field by field, a dump
// without an exception, what it refuses, and a system without the export.
#include "CrashTestSupport.h"
#include "MiniDumpTestSupport.h"

#include "Platform/Crash/MiniDump.h"
#include "Platform/Files/CreateFile.h"
#include "Platform/Kernel/CurrentProcess.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Win32/SystemInfo.h"

#include <gtest/gtest.h>

#include <cinttypes>

namespace {

using MiniDumpTest::DumpFile;

// The thread context in the dump has to be exactly this long; the crash test compares the
// exception stream's size with it before it reads the record.
constexpr ULONG32 kContextBytes = sizeof(Platform::MiniDump::Amd64ContextRecord);

// What the program's crash filter does: the library by name, the export, the file.
LONG DumpingFilter(EXCEPTION_POINTERS* pointers)
{
    // This runs in the crashing child process, so nothing here can report to gtest directly: the
    // result leaves through the dump file and one line of text.
    const HMODULE dbghelp = LoadLibraryA("DBGHELP.DLL");
    const auto writeDump =
        reinterpret_cast<PFN_MiniDumpWriteDump>(GetProcAddress(dbghelp, "MiniDumpWriteDump"));
    // The parent test passes the path under this name to RunChild and opens the same file once the
    // child has ended.
    const std::string path = ChildProcessTest::Setting("GLIMM_TEST_DUMP");
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // The filter runs on the thread that raised the exception, so its own id is the faulting
    // thread's. FALSE says that the pointers belong to the calling process's memory.
    MINIDUMP_EXCEPTION_INFORMATION exception{GetCurrentThreadId(), pointers, FALSE};
    const BOOL written = writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                                   &exception, nullptr, nullptr);
    CloseHandle(file);
    char line[128];
    // The order and number bases must match ParseReport: the result and thread id in decimal, then
    // three addresses in hex without a prefix, as in "1 4711 401a2c 7f0000001000 7ffd00000f00".
    std::snprintf(line, sizeof line, "%d %" PRIu32 " %" PRIxPTR " %" PRIxPTR " %" PRIxPTR "\n", written,
                  GetCurrentThreadId(),
                  reinterpret_cast<uintptr_t>(pointers->ExceptionRecord->ExceptionAddress),
                  pointers->ExceptionRecord->ExceptionInformation[1], pointers->ContextRecord->Esp);
    CrashTest::AppendLine(line);
    // Even when the filter claims the exception after a successful dump, the parent expects the
    // child to end by SIGSEGV.
    return written ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
}

// The parent starts this body by its name, so the string here and the one given to RunChild must
// stay the same.
const TestSupport::ChildProcessBody kDumpInFilterChild("DumpInFilter", [] {
    CrashTest::NoCoreFile();
    // The filter has to be installed before the write that faults. The pointer is volatile so that
    // the compiler keeps the store although nobody reads the byte.
    SetUnhandledExceptionFilter(&DumpingFilter);
    *static_cast<volatile char*>(CrashTest::NoAccessPage()) = 1;
});

// What the child saw at the crash, used as the expected values for the dump. A line that cannot be
// parsed leaves written at 0, which stops the test at its first check of the report.
struct FilterReport {
    int written = 0;
    DWORD threadId = 0;
    uintptr_t address = 0;
    uintptr_t faultAddress = 0;
    uintptr_t stackPointer = 0;
};

FilterReport ParseReport(const std::string& line)
{
    FilterReport report;
    std::istringstream fields(line);
    // std::hex comes after the thread id and stays in force for the rest, so "42" is read as
    // forty-two there, while "401a2c" becomes 0x401a2c.
    fields >> report.written >> report.threadId >> std::hex >> report.address >> report.faultAddress >>
        report.stackPointer;
    return report;
}

// A module entry holds only the file offset of its name; the text lies elsewhere in the dump.
std::string ModuleNameAt(const DumpFile& dump, const MINIDUMP_MODULE& module)
{
    return dump.String(module.ModuleNameRva);
}

class MiniDump : public testing::Test {
protected:
    // One test takes the export away. Registering it here puts it back even if an ASSERT left that
    // test early, so later tests still find it.
    void TearDown() override { Platform::DbgHelp::RegisterDbgHelpModule(); }

    // gtest builds the fixture anew for each test, so two tests can both name their file now.dmp.
    TestSupport::TempDir m_folder;
};

// The child crashes and leaves two accounts of it, the dump and the filter's line. The test
// compares one with the other, since thread id and addresses differ from run to run.
TEST_F(MiniDump, CrashDumpHoldsTheExceptionItsThreadAndTheProgram)
{
    const auto dumpPath = m_folder.Path() / "minidump.dmp";
    const auto end =
        CrashTest::RunChild("DumpInFilter", {{"GLIMM_TEST_DUMP", Platform::WindowsPath(dumpPath)}}, m_folder);
    EXPECT_EQ(end.exitCode, CrashTest::EndedBy(SIGSEGV));
    // One line means the filter ran once and got past the dump call.
    ASSERT_EQ(end.lines.size(), 1u);
    const FilterReport report = ParseReport(end.lines[0]);
    ASSERT_EQ(report.written, TRUE);
    const DumpFile dump(TestSupport::ReadFile(dumpPath));

    const MINIDUMP_HEADER header = dump.Header();
    EXPECT_EQ(header.Signature, MINIDUMP_SIGNATURE);
    // Just the low 16 bits hold the format's version; the high ones are left to the writer and are
    // masked off.
    EXPECT_EQ(header.Version & 0xFFFF, MINIDUMP_VERSION);
    EXPECT_EQ(header.NumberOfStreams, 4u);
    EXPECT_EQ(header.Flags, MiniDumpNormal);
    for (const ULONG32 type : {SystemInfoStream, ExceptionStream, ThreadListStream, ModuleListStream}) {
        const auto stream = dump.Stream(type);
        // This must be an ASSERT: the code below dereferences the result of Stream() for these
        // types without checking again.
        ASSERT_TRUE(stream) << "stream " << type;
        // Offset plus size is one past the stream's last byte, so it may equal the file's size.
        EXPECT_LE(stream->Rva + stream->DataSize, dump.Size());
    }

    const auto exception = dump.At<MINIDUMP_EXCEPTION_STREAM>(dump.Stream(ExceptionStream)->Rva);
    EXPECT_EQ(exception.ThreadId, report.threadId);
    EXPECT_EQ(exception.ExceptionRecord.ExceptionCode, EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(exception.ExceptionRecord.ExceptionAddress, report.address);
    // An access violation has two parameters, the kind of access and the address touched. The
    // child stores a byte, so the kind is a write.
    ASSERT_EQ(exception.ExceptionRecord.NumberParameters, 2u);
    EXPECT_EQ(exception.ExceptionRecord.ExceptionInformation[0], EXCEPTION_WRITE_FAULT);
    EXPECT_EQ(exception.ExceptionRecord.ExceptionInformation[1], report.faultAddress);
    ASSERT_EQ(exception.ThreadContext.DataSize, kContextBytes);
    const auto context = dump.At<Platform::MiniDump::Amd64ContextRecord>(exception.ThreadContext.Rva);
    EXPECT_EQ(context.ContextFlags, Platform::MiniDump::kAmd64ContextFlags);
    // A memory fault leaves the instruction pointer on the instruction that failed, so it equals
    // the exception's address.
    EXPECT_EQ(context.Rip, report.address);
    EXPECT_EQ(context.Rsp, report.stackPointer);

    // The stream is a 32-bit count with the entries directly behind it, so the first thread starts
    // 4 bytes in.
    const RVA threads = dump.Stream(ThreadListStream)->Rva;
    ASSERT_EQ(dump.At<ULONG32>(threads), 1u);
    const auto thread = dump.At<MINIDUMP_THREAD>(threads + sizeof(ULONG32));
    EXPECT_EQ(thread.ThreadId, report.threadId);
    // Equal offsets show that the thread and the exception share one stored context, not two
    // copies.
    EXPECT_EQ(thread.ThreadContext.Rva, exception.ThreadContext.Rva);
    // The saved memory begins at the stack pointer of the crash and runs upwards, cut off at
    // kMaxStackBytes.
    EXPECT_EQ(thread.Stack.StartOfMemoryRange, report.stackPointer);
    EXPECT_GT(thread.Stack.Memory.DataSize, 0u);
    EXPECT_LE(thread.Stack.Memory.DataSize, Platform::MiniDump::kMaxStackBytes);
    EXPECT_LE(thread.Stack.Memory.Rva + thread.Stack.Memory.DataSize, dump.Size());

    const RVA modules = dump.Stream(ModuleListStream)->Rva;
    const auto moduleCount = dump.At<ULONG32>(modules);
    // The dump lists modules by Windows paths, so the host's path is converted before the
    // comparison.
    const std::string program = Platform::WindowsPath(ChildProcessTest::TestProgram());
    bool programListed = false;
    for (ULONG32 index = 0; index < moduleCount; ++index) {
        const auto module =
            dump.At<MINIDUMP_MODULE>(modules + sizeof(ULONG32) + index * sizeof(MINIDUMP_MODULE));
        if (ModuleNameAt(dump, module) != program)
            continue;
        programListed = true;
        // The image is a half-open range: the base belongs to it, base plus size no longer does.
        EXPECT_LE(module.BaseOfImage, report.address) << "the crash is in the program's code";
        EXPECT_LT(report.address, module.BaseOfImage + module.SizeOfImage);
    }
    // Without this flag the test would pass if the loop met no entry for the program.
    EXPECT_TRUE(programListed) << program;
}

TEST_F(MiniDump, SystemInformationIsTheReportedSystemOnTheHostsProcessor)
{
    const auto path = m_folder.Path() / "now.dmp";
    const HANDLE file = CreateFileA(Platform::WindowsPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, nullptr,
                                  nullptr, nullptr));
    // The file was opened with share mode 0, so the handle is closed before the file is read back.
    CloseHandle(file);
    const DumpFile dump(TestSupport::ReadFile(path));

    const auto info = dump.At<MINIDUMP_SYSTEM_INFO>(dump.Stream(SystemInfoStream)->Rva);
    // The native call is used because GetSystemInfo may describe an emulated processor to a 32-bit
    // program.
    SYSTEM_INFO native{};
    GetNativeSystemInfo(&native);
    EXPECT_EQ(info.ProcessorArchitecture, native.wProcessorArchitecture);
    EXPECT_EQ(info.NumberOfProcessors, native.dwNumberOfProcessors);
    // The version is expected to be the same on any host, while the processor fields above follow
    // the machine.
    EXPECT_EQ(info.MajorVersion, 10u);
    EXPECT_EQ(info.BuildNumber, 19045u);
    // The offset must lead to a real string even when it is empty: a length of 0 and then a zero
    // unit, which String() checks.
    EXPECT_EQ(dump.String(info.CSDVersionRva), "");
}

TEST_F(MiniDump, WithoutAnExceptionTheDumpHoldsTheCallingThreadAsItIs)
{
    const auto path = m_folder.Path() / "now.dmp";
    const HANDLE file = CreateFileA(Platform::WindowsPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The address of this local marks the test's own stack frame; volatile keeps it in memory.
    volatile char onThisStack = 0;
    EXPECT_TRUE(MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, nullptr,
                                  nullptr, nullptr));
    CloseHandle(file);
    const DumpFile dump(TestSupport::ReadFile(path));

    // One fewer than in a crash dump: the exception stream is left out, not written empty.
    EXPECT_EQ(dump.Header().NumberOfStreams, 3u);
    EXPECT_FALSE(dump.Stream(ExceptionStream));
    const auto thread = dump.At<MINIDUMP_THREAD>(dump.Stream(ThreadListStream)->Rva + sizeof(ULONG32));
    EXPECT_EQ(thread.ThreadId, GetCurrentThreadId());
    const auto stack = reinterpret_cast<uintptr_t>(&onThisStack);
    // 1 << 20 is 1 MiB. The stack grows downwards, so the saved range must start below the local
    // but less than this far away, which rules out some other thread's stack.
    constexpr uintptr_t kNear = 1 << 20;
    EXPECT_LT(thread.Stack.StartOfMemoryRange, stack) << "the call's own frame lies below the caller's";
    EXPECT_GT(thread.Stack.StartOfMemoryRange + kNear, stack);
}

TEST_F(MiniDump, RefusesWhatItCannotDump)
{
    const auto path = m_folder.Path() / "refused.dmp";
    const HANDLE file = CreateFileA(Platform::WindowsPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE self = GetCurrentProcess();
    const DWORD id = GetCurrentProcessId();
    MINIDUMP_EXCEPTION_INFORMATION noPointers{GetCurrentThreadId(), nullptr, FALSE};
    // For these two it matters only that they are not null. They borrow the address of noPointers,
    // which holds no such structures, so the call has to refuse them without reading them.
    const auto userStreams = reinterpret_cast<PMINIDUMP_USER_STREAM_INFORMATION>(&noPointers);
    const auto callback = reinterpret_cast<PMINIDUMP_CALLBACK_INFORMATION>(&noPointers);
    const auto fullMemory = static_cast<MINIDUMP_TYPE>(2);
    // Each row spoils one argument and keeps the others valid, so the error can be put down to
    // that argument.
    struct Case {
        const char* what;
        std::function<BOOL()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"another process",
         [&] { return MiniDumpWriteDump(self, id + 1, file, MiniDumpNormal, nullptr, nullptr, nullptr); },
         ERROR_NOT_SUPPORTED},
        {"a handle other than this process's",
         [&] { return MiniDumpWriteDump(nullptr, id, file, MiniDumpNormal, nullptr, nullptr, nullptr); },
         ERROR_NOT_SUPPORTED},
        {"another kind of dump",
         [&] { return MiniDumpWriteDump(self, id, file, fullMemory, nullptr, nullptr, nullptr); },
         ERROR_NOT_SUPPORTED},
        {"user streams",
         [&] { return MiniDumpWriteDump(self, id, file, MiniDumpNormal, nullptr, userStreams, nullptr); },
         ERROR_NOT_SUPPORTED},
        {"a callback",
         [&] { return MiniDumpWriteDump(self, id, file, MiniDumpNormal, nullptr, nullptr, callback); },
         ERROR_NOT_SUPPORTED},
        {"exception information without pointers",
         [&] { return MiniDumpWriteDump(self, id, file, MiniDumpNormal, &noPointers, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"no file",
         [&] { return MiniDumpWriteDump(self, id, nullptr, MiniDumpNormal, nullptr, nullptr, nullptr); },
         ERROR_INVALID_HANDLE},
    };
    for (const Case& refused : cases) {
        // Several rows in a row expect the same error; clearing it first keeps one row's code from
        // passing for the next one's.
        SetLastError(0);
        EXPECT_FALSE(refused.call()) << refused.what;
        EXPECT_EQ(GetLastError(), refused.error) << refused.what;
    }
    CloseHandle(file);
    // CREATE_ALWAYS left an empty file, so a size of 0 proves that the arguments are checked
    // before the first byte goes out.
    EXPECT_EQ(std::filesystem::file_size(path), 0u) << "nothing is written";
}

TEST_F(MiniDump, WithTheExportTakenAwayGetProcAddressFindsNoWriter)
{
    const HMODULE dbghelp = LoadLibraryA("DBGHELP.DLL");
    ASSERT_NE(dbghelp, nullptr);
    EXPECT_EQ(GetProcAddress(dbghelp, "MiniDumpWriteDump"), Platform::ExportedFunction(&MiniDumpWriteDump));

    // The handle from before stays in use, so the removal must show in lookups on a library that
    // is already loaded.
    Platform::UnregisterModuleExport("DBGHELP.DLL", "MiniDumpWriteDump");
    EXPECT_EQ(GetProcAddress(dbghelp, "MiniDumpWriteDump"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_NE(LoadLibraryA("C:\\Program Files\\Glimm\\DBGHELP.DLL"), nullptr) << "the library itself stays";

    // Registering again must make the export visible through the same old handle.
    Platform::DbgHelp::RegisterDbgHelpModule();
    EXPECT_NE(GetProcAddress(dbghelp, "MiniDumpWriteDump"), nullptr);
}

} // namespace
