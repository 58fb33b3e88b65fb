// The open tuning file the nodes write their lines to. A failed write is remembered,
// so the saver can tell whether the whole file reached the disk.
#pragma once

#include "Engine/Utils/TuningControl/FileSystem.h"

#include <cstdio>
#include <string>

namespace Tuning {

class CTuningFileWriter {
public:
    CTuningFileWriter(IFileSystem& fileSystem, FILE* file) : m_fileSystem(fileSystem), m_file(file) {}
    CTuningFileWriter(const CTuningFileWriter&) = delete;
    CTuningFileWriter& operator=(const CTuningFileWriter&) = delete;

    [[gnu::format(printf, 2, 3)]] void Printf(const char* format, ...);
    void Write(const std::string& text);
    // Whether every write so far succeeded.
    bool IsGood() const { return m_good; }

private:
    IFileSystem& m_fileSystem;
    FILE* m_file;
    bool m_good = true;
};

} // namespace Tuning
