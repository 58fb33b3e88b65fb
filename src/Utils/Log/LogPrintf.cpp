#include "Engine/Utils/Log/LogPrintf.h"

#include "Platform/Win32/Time.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

constexpr size_t kPrintBufferSize = 15000;

// Format, stamp and write of one LogPrintf happen under this lock, so messages from
// several threads never mix and the at-line-start flag stays true to the text.
std::mutex& PrintLock()
{
    static std::mutex lock;
    return lock;
}

// Formats into buffer, cut to kLogFormatLimit characters.
void FormatCut(char* buffer, const char* format, va_list args)
{
    if (std::vsnprintf(buffer, kLogFormatLimit + 1, format, args) < 0)
        buffer[0] = '\0';
}

std::string Stamp(const SYSTEMTIME& now)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02u:%02u:%02u:%04u - ", unsigned{now.wHour}, unsigned{now.wMinute},
                  unsigned{now.wSecond}, unsigned{now.wMilliseconds});
    return stamp;
}

bool WriteFormatted(CLog* log, const char* format, va_list args)
{
    if (log == nullptr)
        return false;
    std::lock_guard lock(PrintLock());
    static char printBuffer[kPrintBufferSize];
    FormatCut(printBuffer, format, args);
    std::string text = printBuffer;
    log->SetAtLineStart(StampLogText(text, log->IsAtLineStart()));
    return log->Write(text.c_str());
}

} // namespace

// The two logs outlive every other static object, so code that logs while the
// program shuts down still finds them. Every write is flushed at once, so nothing
// is lost by leaving the file to the system at exit.
CLogFile& GetProgramLog()
{
    static CLogFile* const log = new CLogFile;
    return *log;
}

CExternLog& GetExternLog()
{
    static CExternLog* const log = new CExternLog(&GetProgramLog());
    return *log;
}

bool LogPrintf(CLog* log, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool written = WriteFormatted(log, format, args);
    va_end(args);
    return written;
}

bool LogPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool written = WriteFormatted(&GetProgramLog(), format, args);
    va_end(args);
    return written;
}

bool StampLogText(std::string& text, bool atLineStart)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::string stamp = Stamp(now);

    // The stamped text grows as needed: a message of many short lines may end up
    // far longer than the print buffer.
    std::string result;
    result.reserve(text.size() + stamp.size() * 2);
    if (atLineStart)
        result += stamp;
    bool endsWithBreak = false;
    size_t start = 0;
    for (;;) {
        const size_t lineBreak = text.find('\n', start);
        if (lineBreak == std::string::npos)
            break;
        if (lineBreak + 1 == text.size()) {
            endsWithBreak = true;
            break;
        }
        result.append(text, start, lineBreak - start);
        result += '\n';
        result += stamp;
        start = lineBreak + 1;
    }
    result.append(text, start, std::string::npos);
    text = std::move(result);
    return endsWithBreak;
}

const char* GetLogFormatBuffer(const char* format, ...)
{
    static std::mutex ringLock;
    static std::array<std::unique_ptr<char[]>, 10> ring;
    static size_t next = 0;

    char* buffer = nullptr;
    {
        std::lock_guard lock(ringLock);
        auto& slot = ring[next];
        next = (next + 1) % ring.size();
        if (!slot)
            slot = std::make_unique<char[]>(kPrintBufferSize);
        buffer = slot.get();
    }
    va_list args;
    va_start(args, format);
    FormatCut(buffer, format, args);
    va_end(args);
    return buffer;
}
