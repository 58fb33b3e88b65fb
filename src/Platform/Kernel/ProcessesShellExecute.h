// ShellExecuteA: programs start as processes; documents (files that are not
// programs, and URLs) are recorded and handed to the desktop's opener (xdg-open)
// only in a real session: not when GLIMM_OBJECTS_DIR is set (tests set it), unless
// GLIMM_SHELL_OPEN_DOCUMENTS is "1"; "0" never opens. Every document request is
// appended to "shell-requests.log" in the session folder (KernelObjectsFolder.h),
// one line of tab-separated verb, file, parameters and folder, and kept for this
// process's tests.
#pragma once

#include "Platform/Types.h"

#include <string>
#include <vector>

inline constexpr INT SE_ERR_FNF = 2;
inline constexpr INT SE_ERR_PNF = 3;
inline constexpr INT SE_ERR_ACCESSDENIED = 5;
inline constexpr INT SE_ERR_OOM = 8;
inline constexpr INT SE_ERR_NOASSOC = 31;

// A value above 32 on success, else one of the SE_ERR_ codes.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);

// The name without the A suffix, as code built for ANSI writes it.
inline HINSTANCE ShellExecute(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                              INT showCommand)
{
    return ShellExecuteA(window, operation, file, parameters, directory, showCommand);
}

namespace Platform::ShellTestHooks {

struct DocumentRequest {
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    INT showCommand = 0;
};

std::vector<DocumentRequest> RecordedDocuments();
void ClearRecordedDocuments();

} // namespace Platform::ShellTestHooks
