// The renderer's unhandled-exception filter: a minidump of the crashed process, then
// the post-crash callback.
#pragma once

#include "Platform/Crash/ExceptionFilter.h"

#include <string>

inline constexpr const char* kMiniDumpFileName = "minidump.dmp";

// "minidump.dmp" in the temporary folder, or in the working folder (".\") when
// there is none.
std::string MiniDumpPath();

// Loads "DBGHELP.DLL" (the program's folder first), writes the dump, calls the
// post-crash callback. 1 when the dump was written, else 0.
LONG CrashReportFilter(EXCEPTION_POINTERS* exception);

// Whether a crash filter has run in this process (each marks it on entry).
bool IsCrashedProcess();
void MarkCrashedProcess();
