/*
 * Starts another program through one of three routes. When the user's secure screen saver setting
 * is on, LaunchProcess first tries a function exported by a DLL in the system folder. If that is
 * not used or fails, useShell chooses between the shell and a direct CreateProcess call. The shell
 * and direct routes do not wait for the program to finish.
 */
#include "Engine/Utils/System/LaunchProcess.h"

#include "Engine/Utils/System/FormatString.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Kernel/Handles.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Kernel/Processes.h"
#include "Platform/Kernel/ProcessesShellExecute.h"
#include "Platform/Files/SystemFolders.h"

#include <string>
#include <vector>

namespace {

// The documented value of SW_SHOWNORMAL.
constexpr INT kShowNormal = 1;

using ExecCreateProcess = int(const char* programPath, const char* commandLine, int useShell);

bool ScreenSaverIsSecure()
{
    std::string secure;
    // A failed read leaves the string empty, which counts as not secure.
    ReadRegistryString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaverIsSecure", secure, true);
    return secure == "1";
}

bool StartThroughExecDll(const std::string& commandLine, const std::string& programPath, bool useShell)
{
    char systemFolder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(systemFolder, sizeof systemFolder);
    // On success the length excludes the terminator; a value of the buffer size or more means the
    // path did not fit.
    if (length == 0 || length >= sizeof systemFolder)
        return false;
    // The full path keeps the loader from searching other folders for the DLL.
    HMODULE library = LoadLibraryA(FormatString("%s\\ExecDLL.dll", systemFolder).c_str());
    if (library == nullptr)
        return false;
    FARPROC found = GetProcAddress(library, "eCreateProcess");
    auto* execCreateProcess = reinterpret_cast<ExecCreateProcess*>(reinterpret_cast<void (*)()>(found));
    // A missing export short-circuits to false instead of calling through null.
    const bool started = execCreateProcess != nullptr &&
                         execCreateProcess(programPath.c_str(), commandLine.c_str(), useShell) != 0;
    // Must come after the call, since unloading removes the function's code from memory.
    FreeLibrary(library);
    return started;
}

bool StartThroughShell(const std::string& commandLine, const std::string& programPath)
{
    HINSTANCE result =
        ShellExecuteA(nullptr, nullptr, programPath.c_str(),
                      commandLine.empty() ? nullptr : commandLine.c_str(), nullptr, kShowNormal);
    // ShellExecute's result is not a real module handle: values above 32 mean success, lower ones
    // are error codes.
    return reinterpret_cast<intptr_t>(result) > 32;
}

bool StartAsProcess(const std::string& commandLine, const std::string& programPath)
{
    // CreateProcess may write into the command line, so it gets a copy of its own.
    std::vector<char> writableCommandLine(commandLine.begin(), commandLine.end());
    writableCommandLine.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // Without this flag Windows ignores wShowWindow.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = kShowNormal;
    PROCESS_INFORMATION process{};
    // With no program path, Windows takes the executable from the first token of the command line.
    if (!CreateProcessA(programPath.empty() ? nullptr : programPath.c_str(),
                        commandLine.empty() ? nullptr : writableCommandLine.data(), nullptr, nullptr, FALSE,
                        0, nullptr, nullptr, &startup, &process))
        return false;
    // Closing the handles does not end the new process; keeping them open would leak them.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace

bool LaunchProcess(const char* commandLine, const char* programPath, bool useShell)
{
    // Null becomes empty here, so the helpers can test for a missing argument with empty().
    const std::string command = commandLine != nullptr ? commandLine : "";
    const std::string program = programPath != nullptr ? programPath : "";
    if (ScreenSaverIsSecure() && StartThroughExecDll(command, program, useShell))
        return true;
    return useShell ? StartThroughShell(command, program) : StartAsProcess(command, program);
}
