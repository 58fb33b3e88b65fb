/*
 * Starts programs and passes documents and URLs on. ShellExecuteA sorts its target into URL,
 * missing file, document or program, in that order. URLs and documents go through RecordDocument
 * and then OpenWithDesktop, which may decline to open them; programs go straight to CreateProcessA
 * and are not recorded. The recorded requests live in one list under a mutex, which the test hooks
 * copy or clear.
 */
#include "Platform/Kernel/ProcessesShellExecute.h"

#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/KernelObjectsFolder.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Files/Paths.h"
#include "Platform/Kernel/Processes.h"
#include "Platform/Kernel/ProcessesCommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::ShellTestHooks {

namespace {

struct Recorded {
    std::mutex mutex;
    std::vector<DocumentRequest> requests;
};

Recorded& TheRecorded()
{
    // Never deleted, so requests can still be recorded while static objects are destroyed.
    static Recorded* recorded = new Recorded;
    return *recorded;
}

} // namespace

std::vector<DocumentRequest> RecordedDocuments()
{
    // The copy is made under the lock, so the caller can read it while other threads record more.
    std::lock_guard guard(TheRecorded().mutex);
    return TheRecorded().requests;
}

void ClearRecordedDocuments()
{
    std::lock_guard guard(TheRecorded().mutex);
    TheRecorded().requests.clear();
}

} // namespace Platform::ShellTestHooks

namespace Platform {

namespace {

HINSTANCE ShellResult(INT value)
{
    // The handle is only a number in a pointer type; callers compare it with 32 and must not use
    // it as a module.
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(value));
}

// Any value above 32 means success to callers.
constexpr INT kSuccess = 42;

bool IsUrl(const std::string& file)
{
    const size_t colon = file.find(':');
    // The colon of a drive such as "C:" is at index 1 and does not count. In "mailto:x" it is at
    // index 6, and the first six characters must match exactly, lower case included.
    return file.find("://") != std::string::npos ||
           (colon != std::string::npos && colon > 1 && file.compare(0, colon, "mailto") == 0);
}

// A program: an executable file whose name has no extension or a program's one.
bool IsProgram(const std::filesystem::path& native)
{
    struct stat info {};
    // Folders and other files that are not regular fail here, so ShellExecuteA treats them as
    // documents.
    if (stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(native.c_str(), X_OK) != 0)
        return false;
    std::string extension = native.extension().string();
    // The parameter is unsigned because tolower is undefined for negative values, which a plain
    // char can hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension.empty() || extension == ".exe" || extension == ".scr" || extension == ".com";
}

std::string OneLine(std::string text)
{
    // Tabs separate the fields of the log and newlines its entries, so either one inside a value
    // would break the format.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

void RecordDocument(const ShellTestHooks::DocumentRequest& request)
{
    {
        // The block releases this mutex before the folder lock is taken, so the two are not held
        // together here.
        std::lock_guard guard(ShellTestHooks::TheRecorded().mutex);
        ShellTestHooks::TheRecorded().requests.push_back(request);
    }
    const std::filesystem::path folder = KernelObjectsFolder();
    // Without a folder the request is kept in memory only.
    if (folder.empty())
        return;
    // Declared before the stream, so it is destroyed after it: the line is flushed and the file
    // closed while the lock is still held.
    const KernelObjectsLock lock;
    std::ofstream log(folder / "shell-requests.log", std::ios::app);
    log << OneLine(request.verb) << '\t' << OneLine(request.file) << '\t' << OneLine(request.parameters)
        << '\t' << OneLine(request.directory) << '\n';
}

// GLIMM_SHELL_OPEN_DOCUMENTS decides when set ("1": open); unset, documents open
// only in a real session, not in one whose folder a test sandbox set.
bool OpensDocuments()
{
    // When the variable is set, each value other than "1" means no, whatever the session.
    if (const char* setting = std::getenv("GLIMM_SHELL_OPEN_DOCUMENTS"))
        return std::string(setting) == "1";
    return std::getenv("GLIMM_OBJECTS_DIR") == nullptr;
}

// Hands a document to the desktop's opener: the argument goes as one argv entry,
// never through a shell.
void OpenWithDesktop(const std::string& target)
{
    if (!OpensDocuments())
        return;
    // Quoting keeps a target with blanks in one argument; xdg-open would otherwise get its pieces.
    std::string commandLine = "xdg-open " + QuoteArgument(target);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &info)) {
        // Closing the handles does not end the opener; it runs on without being waited for. A
        // failed start is not reported to the caller.
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}

} // namespace

} // namespace Platform

using namespace Platform;

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd)
{
    if (lpFile == nullptr || *lpFile == '\0')
        return ShellResult(SE_ERR_FNF);
    const std::string file = lpFile;
    const std::string verb = lpOperation != nullptr ? lpOperation : "open";
    const std::string parameters = lpParameters != nullptr ? lpParameters : "";
    const std::string directory = lpDirectory != nullptr ? lpDirectory : "";
    const ShellTestHooks::DocumentRequest request{verb, file, parameters, directory, nShowCmd};
    // Tested before the path is converted, since a URL names no file that could be looked up.
    if (IsUrl(file)) {
        RecordDocument(request);
        OpenWithDesktop(file);
        return ShellResult(kSuccess);
    }

    std::filesystem::path native = NativePath(file);
    // A relative name is tried against the current folder first, and against the given one only
    // when it is not found there.
    if (!std::filesystem::exists(native) && !directory.empty() && native.is_relative())
        native = NativePath(directory + "\\" + file);
    std::error_code error;
    if (!std::filesystem::exists(native, error))
        return ShellResult(SE_ERR_FNF);
    if (!IsProgram(native)) {
        RecordDocument(request);
        // Absolute, so a name starting with "-" cannot pass for an option.
        OpenWithDesktop(std::filesystem::absolute(native, error).string());
        return ShellResult(kSuccess);
    }

    // The quotes make this path the only candidate for the program, so a blank in it cannot end
    // the name early. The parameters follow as given, since the caller has already quoted them as
    // needed.
    std::string commandLine = "\"" + WindowsPath(native) + "\"";
    if (!parameters.empty())
        commandLine += " " + parameters;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
        // Only a denied access keeps its own code; the other failures are reported as file not
        // found.
        return ShellResult(GetLastError() == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED : SE_ERR_FNF);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return ShellResult(kSuccess);
}
