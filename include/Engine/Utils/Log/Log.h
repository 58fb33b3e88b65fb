// The base of the program's logs.
#pragma once

#include <string>

class CLog {
public:
    virtual ~CLog() = default;

    virtual bool Write(const char* text) = 0;
    virtual bool Close() { return true; }
    // Everything the log holds as text; the base keeps none.
    virtual std::string GetText() { return {}; }
    // The full path of the log file once it is open; empty before.
    virtual std::string GetName() { return m_Name; }

    // True when the last text written ended with a line break, so the next one
    // starts with a time stamp. LogPrintf reads and updates it.
    bool IsAtLineStart() const { return m_bAtLineStart; }
    void SetAtLineStart(bool atLineStart) { m_bAtLineStart = atLineStart; }

protected:
    bool m_bAtLineStart = true;
    bool m_bFileOpen = false;
    std::string m_Name;
};
