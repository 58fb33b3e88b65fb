#include "Engine/Utils/TuningControl/FileWriter.h"

#include <cstdarg>

namespace Tuning {

void CTuningFileWriter::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list count;
    va_copy(count, args);
    const int length = std::vsnprintf(nullptr, 0, format, count);
    va_end(count);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    if (length < 0)
        m_good = false;
    Write(text);
}

void CTuningFileWriter::Write(const std::string& text)
{
    // After the first failure nothing more is written: the file is discarded anyway.
    if (m_good && !text.empty())
        m_good = m_fileSystem.Write(m_file, text.data(), text.size());
}

} // namespace Tuning
