// The program log: every text written is kept in memory and, once the file is open,
// written and flushed to it at once, so the file is complete when the process dies.
//
// A line limit can suspend writing: a positive limit counts writes down; at 0 the
// log holds only the last ten messages until SetLineLimit (-1) writes them out.
// Safe to use from several threads.
#pragma once

#include "Engine/Utils/Log/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

class CLogFile : public CLog {
public:
    static constexpr int kUnlimited = -1;
    static constexpr const char* kLimitWarning =
        "WARNING! Maximum lines count was reached. Logging was suspended.\n";

    CLogFile() = default;
    ~CLogFile() override;
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Always true.
    bool Write(const char* text) override;
    bool Close() override;
    std::string GetText() override;
    virtual void SetLineLimit(int limit);

    // Creates or empties the file ("w+"); text written before stays in memory only.
    // false when the file can't be created. A log that is open already closes its
    // first file and opens the new one.
    bool Open(const char* path);
    // Adds text to the memory and, when the file is open, writes and flushes it.
    bool Append(const char* text);

private:
    void AppendLocked(const std::string& text);

    std::mutex m_Lock;
    FILE* m_pStream = nullptr;
    std::string m_Text;
    int m_LineLimit = kUnlimited;
    unsigned m_HeldCapacity = 10;
    std::deque<std::string> m_HeldMessages;
};
