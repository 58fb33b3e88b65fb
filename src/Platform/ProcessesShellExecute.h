// ShellExecuteA: programs start as processes; documents (files that are not
// programs, and URLs) are recorded and, only when GLIMM_SHELL_OPEN_DOCUMENTS is "1",
// handed to the desktop's opener (xdg-open). Every document request is appended
// to "shell-requests.log" in the session folder (KernelObjectsFolder.h), one line
// of tab-separated verb, file, parameters and folder, and kept for this process's
// tests.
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
