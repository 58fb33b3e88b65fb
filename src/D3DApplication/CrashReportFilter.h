// The renderer's unhandled-exception filters: CrashReportFilter writes a minidump of
// the crashed process and hands over to the post-crash callback (the one the program
// installs); ExceptionLogFilter writes the crash into the program log instead.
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

// The kept log lines, the exception, 40 lines of stack words (only from the thread's
// stack) and the registers into the program log, then the post-crash callback. 1.
LONG ExceptionLogFilter(EXCEPTION_POINTERS* exception);

// Whether one of the filters has run in this process.
bool IsCrashedProcess();
// Marks the process as crashed (the filters do, on entry).
void MarkCrashedProcess();
