/*
 * Collects the log's text in memory and mirrors it to a file while one is open. Write either
 * appends or, at a line limit of zero, queues the message until SetLineLimit(kUnlimited) releases
 * the queue. One mutex guards this state, and AppendLocked relies on its caller holding it.
 */
#include "Engine/Utils/Log/LogFile.h"

#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/FileSystem.h"

#include <array>

namespace {

// The full path of a file name; the name itself when it can't be formed.
std::string FullPath(const char* path)
{
    std::array<char, MAX_PATH> full{};
    const DWORD length = GetFullPathNameA(path, static_cast<DWORD>(full.size()), full.data(), nullptr);
    // When the buffer is too small the call returns the size it needs, so such a length means
    // there is no usable path.
    if (length == 0 || length >= full.size())
        return path;
    return std::string(full.data(), length);
}

} // namespace

CLogFile::~CLogFile()
{
    Close();
}

bool CLogFile::Open(const char* path)
{
    FILE* stream = crt::fopen(path, "w+");
    if (stream == nullptr)
        return false;
    std::string name = FullPath(path);
    std::lock_guard lock(m_Lock);
    // The old stream is closed only once the new one has opened, so a failed Open leaves the
    // current log running.
    if (m_pStream != nullptr)
        std::fclose(m_pStream);
    m_pStream = stream;
    m_bFileOpen = true;
    m_Name = std::move(name);
    return true;
}

bool CLogFile::Write(const char* text)
{
    std::lock_guard lock(m_Lock);
    if (m_LineLimit != 0) {
        AppendLocked(text);
        // With a limit of 2, the second message brings it to 0 and adds the warning; the third is
        // held. A negative limit never counts down.
        if (m_LineLimit > 0 && --m_LineLimit == 0)
            AppendLocked(kLimitWarning);
    } else {
        if (m_HeldMessages.size() >= m_HeldCapacity)
            m_HeldMessages.pop_front();
        m_HeldMessages.emplace_back(text);
    }
    return true;
}

bool CLogFile::Append(const char* text)
{
    std::lock_guard lock(m_Lock);
    AppendLocked(text);
    return true;
}

void CLogFile::AppendLocked(const std::string& text)
{
    m_Text += text;
    if (m_pStream != nullptr) {
        std::fwrite(text.data(), 1, text.size(), m_pStream);
        std::fflush(m_pStream);
    }
}

bool CLogFile::Close()
{
    std::lock_guard lock(m_Lock);
    if (m_pStream != nullptr) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
    }
    m_bFileOpen = false;
    return true;
}

std::string CLogFile::GetText()
{
    std::lock_guard lock(m_Lock);
    return m_Text;
}

std::string CLogFile::GetName()
{
    std::lock_guard lock(m_Lock);
    return m_Name;
}

void CLogFile::SetLineLimit(int limit)
{
    std::lock_guard lock(m_Lock);
    m_LineLimit = limit;
    if (limit != kUnlimited)
        return;
    // Goes through AppendLocked because Write would lock the mutex a second time.
    for (const std::string& held : m_HeldMessages)
        AppendLocked(held);
    m_HeldMessages.clear();
}
