#include "Engine/Utils/TuningControl/FileWriter.h"

#include "ValueText.h"

#include <cstdarg>

namespace Tuning {

void CTuningFileWriter::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::optional<std::string> text = FormatArgs(format, args);
    va_end(args);
    if (!text)
        m_good = false;
    Write(text.value_or(std::string()));
}

void CTuningFileWriter::Write(const std::string& text)
{
    // After the first failure nothing more is written: the file is discarded anyway.
    if (m_good && !text.empty())
        m_good = m_fileSystem.Write(m_file, text.data(), text.size());
}

} // namespace Tuning
