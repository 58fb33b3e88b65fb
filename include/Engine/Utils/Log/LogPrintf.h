// Writing to the program log.
#pragma once

#include "Engine/Utils/Log/ExternLog.h"
#include "Engine/Utils/Log/LogFile.h"

#include <string>

// Formatted output is cut to this many characters.
inline constexpr int kLogFormatLimit = 14997;

// The process-wide program log and the extern log that prints into it.
CLogFile& GetProgramLog();
CExternLog& GetExternLog();

// Formats printf-style, stamps the text with the local time (see StampLogText) and
// writes it to log. One call is one write, whole, also when threads log at once.
[[gnu::format(printf, 2, 3)]] bool LogPrintf(CLog* log, const char* format, ...);
// The same to the program log.
[[gnu::format(printf, 1, 2)]] bool LogPrintf(const char* format, ...);

// Puts the stamp "hh:mm:ss:mmmm - " of the current local time at the start of text
// (when atLineStart) and after every line break but a final one. Returns whether the
// text ends with a line break.
bool StampLogText(std::string& text, bool atLineStart);

// Formats into the next of ten rotating buffers; a result stays valid until nine
// further calls have been made.
[[gnu::format(printf, 1, 2)]] const char* GetLogFormatBuffer(const char* format, ...);
