// A minidump file built in memory: structures appended at 4-byte boundaries, each
// answered with its RVA, and patched once later parts are placed.
#pragma once

#include "Platform/Crash/MiniDumpFormat.h"

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::MiniDump {

class MiniDumpImage {
public:
    RVA Append(const void* data, size_t size);
    template <typename T> RVA Append(const T& value) { return Append(&value, sizeof(T)); }
    // Zeroed room for `size` bytes, filled later with Patch.
    RVA Reserve(size_t size);
    template <typename T> void Patch(RVA at, const T& value)
    {
        std::memcpy(m_bytes.data() + at, &value, sizeof(T));
    }
    // A MINIDUMP_STRING of the UTF-8 text.
    RVA AppendString(std::string_view utf8);

    std::vector<BYTE> TakeBytes() { return std::move(m_bytes); }

private:
    std::vector<BYTE> m_bytes;
};

// UTF-16 of UTF-8 text; a byte that does not decode becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view utf8);

} // namespace Platform::MiniDump
