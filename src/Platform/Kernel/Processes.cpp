/*
 * Runs the Windows process calls on top of posix_spawn. CreateProcessA resolves the program to a
 * Launch, builds the child's environment, spawns it, and then enters the child in the child table,
 * in the session folder if it joins this session, and in two handles. OpenProcess makes a handle
 * from a process id, using the child table and the session list. TerminateProcess and
 * GetExitCodeProcess find the ProcessObject behind a handle and leave the work to it. Failures set
 * the last error and return FALSE or a null handle.
 */
#include "Platform/Kernel/Processes.h"

#include "Platform/Files/Paths.h"
#include "Platform/Files/SystemFolders.h"
#include "Platform/Kernel/CurrentProcess.h"
#include "Platform/Kernel/KernelObjectsFolder.h"
#include "Platform/Kernel/ProcessesCommandLine.h"
#include "Platform/Kernel/ProcessesHandle.h"
#include "Platform/Kernel/ProcessesProcFs.h"
#include "Platform/Kernel/ProcessesSession.h"
#include "Platform/Win32/LastError.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace Platform {

namespace {

// stat follows links, so a link to a regular file counts, while a folder of the same name does
// not.
bool IsRegularFile(const std::filesystem::path& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The dot must come after the last separator: "C:\tools.d\run" has no extension,
// "C:\tools.d\run.exe" has one.
bool HasExtension(const std::string& name)
{
    const size_t lastSeparator = name.find_last_of("\\/:");
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && (lastSeparator == std::string::npos || dot > lastSeparator);
}

std::vector<std::filesystem::path> SearchFolders()
{
    // As Windows searches: the program's own folder, the current one, the system
    // folders, then PATH.
    std::error_code error;
    // The order decides which file wins when several folders hold the same name. The list is built
    // anew on each call, so changes to the current folder or PATH take effect.
    std::vector<std::filesystem::path> folders{
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path(),
        std::filesystem::current_path(error), NativePath(SystemFolders::SystemDirectory()),
        NativePath(SystemFolders::WindowsDirectory())};
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            // find gives npos for the last part, and min turns that into the rest of the text.
            // "/a::/b" adds "/a" and "/b"; the empty part between the colons is skipped.
            const size_t colon = std::min(rest.find(':'), rest.size());
            if (colon > 0)
                folders.emplace_back(std::string(rest.substr(0, colon)));
            // Steps past the colon, but not past the end: with "/b" left, colon is 2 and min(3, 2)
            // removes exactly the two characters.
            rest.remove_prefix(std::min(colon + 1, rest.size()));
        }
    }
    return folders;
}

// The file a program name stands for: ".exe" is tried first when the name has no
// extension; a name without a folder is searched for.
std::optional<std::filesystem::path> FindProgram(const std::string& name)
{
    // "tool" is tried as "tool.exe" and then as "tool"; "tool.exe" is tried only as it stands. The
    // first variant goes through all the folders before the second is tried, so a "tool.exe" late
    // in PATH wins over a plain "tool" in the current folder.
    std::vector<std::string> variants;
    if (!HasExtension(name))
        variants.push_back(name + ".exe");
    variants.push_back(name);
    // A drive colon counts as a folder part too, so such names are looked up directly and never
    // searched for.
    const bool hasFolder = name.find_first_of("\\/:") != std::string::npos;
    for (const std::string& variant : variants) {
        if (hasFolder) {
            if (std::filesystem::path native = NativePath(variant); IsRegularFile(native))
                return native;
            continue;
        }
        for (const std::filesystem::path& folder : SearchFolders()) {
            if (std::filesystem::path native = folder / NativePath(variant); IsRegularFile(native))
                return native;
        }
    }
    return std::nullopt;
}

// The block is a run of zero-terminated strings that ends at an empty one, so "A=1\0B=2\0\0" gives
// two entries. A null block means the child gets a copy of this process's environment.
std::vector<std::string> EnvironmentFor(LPVOID block, const std::string& commandLine)
{
    std::vector<std::string> entries;
    if (block != nullptr) {
        for (const char* entry = static_cast<const char*>(block); *entry != '\0';
             entry += std::strlen(entry) + 1)
            entries.emplace_back(entry);
    } else {
        for (char** entry = environ; *entry != nullptr; ++entry)
            entries.emplace_back(*entry);
    }
    // This process may itself have been started with the variable; its old value is removed first
    // so the child finds just one entry, its own.
    std::erase_if(entries, [](const std::string& entry) { return entry.starts_with("GLIMM_COMMAND_LINE="); });
    entries.push_back("GLIMM_COMMAND_LINE=" + commandLine);
    return entries;
}

// The pointers lead into the given strings, which must outlive the result and stay unchanged. The
// final nullptr is the end mark posix_spawn expects in both argv and envp.
std::vector<char*> PointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Translates the error number posix_spawn returns. Numbers without a case, such as E2BIG, become
// ERROR_INVALID_PARAMETER.
DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    case ENOTDIR:
        return ERROR_DIRECTORY;
    case ENOMEM:
    case EAGAIN:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

struct Launch {
    std::filesystem::path program;
    // Without the program name; Spawn puts the resolved path in front as argv[0].
    std::vector<std::string> arguments;
};

// A given application name alone decides the program and is not searched for; the command line
// then only supplies arguments. Without one, the candidates read from the command line are tried
// in order and the first that names an existing file is used.
std::optional<Launch> ResolveLaunch(LPCSTR applicationName, const std::string& commandLine)
{
    if (applicationName != nullptr) {
        std::filesystem::path program = NativePath(applicationName);
        if (!IsRegularFile(program))
            return std::nullopt;
        std::vector<std::string> arguments = SplitCommandLine(commandLine);
        // The first item of a command line is the program name, so "tool.exe -x" leaves "-x". The
        // check is needed because erasing from an empty vector is undefined.
        if (!arguments.empty())
            arguments.erase(arguments.begin());
        return Launch{std::move(program), std::move(arguments)};
    }
    for (const ProgramCandidate& candidate : ProgramCandidates(commandLine)) {
        if (std::optional<std::filesystem::path> program = FindProgram(candidate.program))
            return Launch{std::move(*program), SplitArguments(candidate.arguments)};
    }
    return std::nullopt;
}

// Starts the program; the child's id, or 0 with the last error set.
pid_t Spawn(const Launch& launch, std::vector<std::string> environment, LPCSTR currentDirectory)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (currentDirectory != nullptr) {
        const std::filesystem::path folder = NativePath(currentDirectory);
        std::error_code error;
        // Checked before spawning so that a bad folder is reported as ERROR_DIRECTORY; left to the
        // child's chdir, a missing one would come back as ENOENT and look like a missing program.
        if (!std::filesystem::is_directory(folder, error)) {
            posix_spawn_file_actions_destroy(&actions);
            SetLastError(ERROR_DIRECTORY);
            return 0;
        }
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A child inherits the signal mask of the thread that starts it. The empty set makes sure it
    // does not begin with signals blocked that this thread happens to block.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argv{launch.program.string()};
    argv.insert(argv.end(), launch.arguments.begin(), launch.arguments.end());
    // Taken only once argv is complete, because growing the vector could move the strings and
    // leave the pointers dangling.
    std::vector<char*> argvPointers = PointersTo(argv);
    std::vector<char*> envpPointers = PointersTo(environment);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, launch.program.c_str(), &actions, &attributes, argvPointers.data(),
                                   envpPointers.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly, so errno is not consulted. 0 can stand for
    // failure because no child has that id.
    if (result != 0) {
        SetLastError(ErrorFromErrno(result));
        return 0;
    }
    return pid;
}

} // namespace

} // namespace Platform

using namespace Platform;

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                    LPSTARTUPINFOA, LPPROCESS_INFORMATION lpProcessInformation)
{
    if (lpProcessInformation == nullptr || (lpApplicationName == nullptr && lpCommandLine == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpProcessInformation = PROCESS_INFORMATION{};
    // When only the application name is given, it also serves as the command line, which the child
    // sees in GLIMM_COMMAND_LINE.
    const std::string commandLine = lpCommandLine != nullptr ? lpCommandLine : lpApplicationName;
    const std::optional<Launch> launch = ResolveLaunch(lpApplicationName, commandLine);
    if (!launch) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Kept in a variable because it is used twice: the child is started with it, and
    // JoinsThisSession judges the child's session by it.
    const std::vector<std::string> environment = EnvironmentFor(lpEnvironment, commandLine);
    const pid_t pid = Spawn(*launch, environment, lpCurrentDirectory);
    if (pid == 0)
        return FALSE;
    const std::shared_ptr<ChildProcess> child = AddChildProcess(pid);
    // If the entry cannot be read, the start time is 0 and no session record is written, but the
    // call still succeeds and returns handles.
    const std::optional<ProcFs::ProcessStat> stat = ProcFs::ReadStat(pid);
    const uint64_t startTime = stat ? stat->startTime : 0;
    // As on Windows, the new process is listed under its image name once this returns,
    // though it may still be loading its program.
    if (stat && JoinsThisSession(environment))
        RegisterStartedSessionProcess(SessionProcess{pid, startTime, launch->program.filename().string()});
    // Two separate handles, each with its own ProcessObject over the same ChildProcess, so the
    // caller closes both. The thread handle stands for the process as well.
    lpProcessInformation->hProcess = InsertHandle(std::make_shared<ProcessObject>(pid, startTime, child));
    lpProcessInformation->hThread = InsertHandle(std::make_shared<ProcessObject>(pid, startTime, child));
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    // On Linux the main thread's id equals the process id.
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD dwProcessId)
{
    const auto pid = static_cast<int>(dwProcessId);
    const std::optional<ProcFs::ProcessStat> stat = ProcFs::ReadStat(pid);
    std::shared_ptr<ChildProcess> child = FindChildProcess(pid);
    // A process this one started may always be opened, even after it ended.
    if (child == nullptr && (!stat || !IsSessionProcess(pid))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The start time is 0 when a child of this process has ended and its entry can no longer be
    // read.
    return InsertHandle(std::make_shared<ProcessObject>(pid, stat ? stat->startTime : 0, std::move(child)));
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode)
{
    const auto process = LookupHandleAs<ProcessObject>(hProcess);
    if (process == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!process->Terminate(uExitCode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    const auto process = LookupHandleAs<ProcessObject>(hProcess);
    if (process == nullptr || lpExitCode == nullptr) {
        // A bad handle is reported first when both arguments are wrong.
        SetLastError(process == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = process->ExitCode().value_or(STILL_ACTIVE);
    return TRUE;
}

void ExitProcess(UINT uExitCode)
{
    // std::exit runs the atexit handlers and static destructors, so code in this process can still
    // call into the kernel objects during the shutdown.
    std::exit(static_cast<int>(uExitCode));
}

HANDLE GetCurrentProcess()
{
    // Windows' value: -1, the same bits as INVALID_HANDLE_VALUE.
    return INVALID_HANDLE_VALUE;
}
