// A filter that writes the crash into the program log instead of a dump (the
// program installs CrashReportFilter).
#pragma once

#include "Platform/Crash/ExceptionFilter.h"

// The kept log lines, the exception, 40 lines of stack words (only from the thread's
// stack) and the registers into the program log, then the post-crash callback. 1.
LONG ExceptionLogFilter(EXCEPTION_POINTERS* exception);
