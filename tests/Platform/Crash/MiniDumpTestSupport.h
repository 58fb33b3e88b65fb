// Reads a minidump file back: its header, streams and strings.
#pragma once

#include "Platform/Crash/MiniDumpFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace MiniDumpTest {

class DumpFile {
public:
    explicit DumpFile(std::string bytes) : m_bytes(std::move(bytes)) {}

    size_t Size() const { return m_bytes.size(); }

    // The structure at the offset; zeroes (and a failure) past the end.
    template <typename T> T At(size_t offset) const
    {
        T value{};
        if (offset + sizeof(T) > m_bytes.size()) {
            ADD_FAILURE() << "offset " << offset << " lies beyond the file's " << m_bytes.size() << " bytes";
            return value;
        }
        std::memcpy(&value, m_bytes.data() + offset, sizeof(T));
        return value;
    }

    MINIDUMP_HEADER Header() const { return At<MINIDUMP_HEADER>(0); }

    std::optional<MINIDUMP_LOCATION_DESCRIPTOR> Stream(ULONG32 type) const
    {
        const MINIDUMP_HEADER header = Header();
        for (ULONG32 index = 0; index < header.NumberOfStreams; ++index) {
            const auto entry =
                At<MINIDUMP_DIRECTORY>(header.StreamDirectoryRva + index * sizeof(MINIDUMP_DIRECTORY));
            if (entry.StreamType == type)
                return entry.Location;
        }
        return std::nullopt;
    }

    // A MINIDUMP_STRING, its UTF-16 units below 0x80 as they are and others as '?'.
    std::string String(RVA at) const
    {
        const auto length = At<ULONG32>(at);
        std::string text;
        for (ULONG32 unit = 0; unit < length / 2; ++unit) {
            const auto code = At<char16_t>(at + sizeof(ULONG32) + unit * sizeof(char16_t));
            text += code < 0x80 ? static_cast<char>(code) : '?';
        }
        EXPECT_EQ(At<char16_t>(at + sizeof(ULONG32) + length), 0) << "the string ends with a zero";
        return text;
    }

private:
    std::string m_bytes;
};

} // namespace MiniDumpTest
