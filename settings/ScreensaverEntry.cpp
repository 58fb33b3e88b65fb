/*
 * Turns the process command line into one action and carries it out before the process ends. Run
 * starts the renderer as a separate process and stays until that process exits; Preview and
 * Configure set up the window modes first and then pass on the window number from the command
 * line. Failures on the way to the renderer are shown in a message box and don't change the exit
 * code.
 */
#include "settings/ScreensaverEntry.h"

#include "settings/ConfigureMode.h"
#include "settings/PreviewMode.h"
#include "settings/ProductFiles.h"
#include "settings/ScreensaverCommandLine.h"
#include "settings/WindowModeSetUp.h"

#include "Engine/Utils/Localization/Localization.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Kernel/CommandLine.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Kernel/Processes.h"
#include "Platform/Windows/MessageBox.h"

#include <string>

namespace {

constexpr int kExitCode = 0;

// The system's screensaver password dialog.
using PwdChangePasswordFunction = DWORD (*)(LPCSTR registryKey, HWND owner, DWORD reserved1, DWORD reserved2);

// The function is looked up at run time, so the program still starts where the library or the
// function is missing; the action then does nothing. The library is released only after the call,
// as the function's address is valid only while it is loaded.
void ChangePassword()
{
    const HMODULE library = LoadLibraryA("MPR.DLL");
    if (library == nullptr)
        return;
    const FARPROC found = GetProcAddress(library, "PwdChangePasswordA");
    if (found != nullptr)
        reinterpret_cast<PwdChangePasswordFunction>(found)("SCRSAVE", nullptr, 0, 0);
    FreeLibrary(library);
}

void ShowError(const std::string& text)
{
    MessageBoxA(nullptr, text.c_str(), TranslateText("Error!").c_str(), MB_ICONERROR);
}

// The recorded installation folder, else the renderer's own.
std::string WorkingFolder(const std::string& rendererPath)
{
    // Each source is asked only when the one before gave an empty text.
    std::string folder = ReadMachineText(kProductKey, "AppPath", true);
    if (folder.empty())
        folder = ReadMachineText(UninstallKey(kUninstallSuffix), "InstallLocation", true);
    if (folder.empty())
        folder = GetDirectoryPart(rendererPath);
    return folder;
}

// Starts the renderer as the full-screen screensaver and waits for it: ending the
// screensaver is the renderer's business.
void RunRenderer()
{
    const std::string renderer = FindProductFile(kRendererFileName);
    // Checked ahead of the start so that a missing file gets the advice to reinstall instead of a
    // bare error code.
    if (GetFileAttributesA(renderer.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ShowError(TranslateText("Can't find the main file! Please reinstall screensaver."));
        return;
    }
    const std::string folder = WorkingFolder(renderer);
    // CreateProcessA gets no separate program name and takes it from this text, so the quotes keep
    // a path with blanks in one piece.
    std::string commandLine = "\"" + renderer + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        // Read before anything else, as the translation and formatting calls could replace the
        // thread's last error.
        const DWORD error = GetLastError();
        ShowError(FormatString(
            TranslateText(
                "Can't start the screensaver! Error code: %u. Please try to restart your computer."),
            static_cast<unsigned>(error)));
        return;
    }
    // The handles from CreateProcessA belong to this function, and the process handle must stay
    // open until the wait is over.
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

} // namespace

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR /*commandLine*/, int /*showCommand*/)
{
    // The parser expects the program name in front, which WinMain's own argument lacks. For
    // example, "C:\My Saver\a.scr" in quotes followed by /p 1234 gives Preview with window 1234; a
    // line without any switch gives Configure.
    const ScreensaverCommand command = ParseScreensaverCommandLine(GetCommandLineA());
    switch (command.mode) {
    case ScreensaverMode::Run:
        RunRenderer();
        break;
    case ScreensaverMode::ChangePassword:
        ChangePassword();
        break;
    case ScreensaverMode::Preview:
        SetUpWindowModes(instance);
        RunPreview(command.window);
        break;
    case ScreensaverMode::Configure:
        SetUpWindowModes(instance);
        RunConfigure(command.window);
        break;
    case ScreensaverMode::Test:
        break;
    }
    return kExitCode;
}
