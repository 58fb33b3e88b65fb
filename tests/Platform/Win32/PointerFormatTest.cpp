/*
 * Checks the text form of pointers: upper-case hexadecimal without a prefix, padded with zeros to
 * at least eight digits. Callers add their own "0x".
 */
#include "Platform/Win32/PointerFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace {

const void* Address(uintptr_t value)
{
    return reinterpret_cast<const void*>(value);
}

TEST(PointerFormat, UpperCaseHexPaddedToEightDigits)
{
    const struct {
        uintptr_t value;
        const char* text;
    } cases[] = {
        {0, "00000000"},
        {0x1234, "00001234"},
        {0xABCDEF12, "ABCDEF12"},
        {0xFFFFFFFF, "FFFFFFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::FormatPointer(Address(c.value)), c.text);
    if constexpr (sizeof(uintptr_t) == 8) {
        // Eight digits are a minimum, not a limit: this value needs nine and none is cut off. The
        // cast makes the narrowing explicit where uintptr_t has 32 bits.
        EXPECT_EQ(Platform::FormatPointer(Address(static_cast<uintptr_t>(0x123456789ull))), "123456789");
        EXPECT_EQ(Platform::FormatPointer(Address(UINTPTR_MAX)), "FFFFFFFFFFFFFFFF");
    }
}

TEST(PointerFormat, ReadsAsTheLogTextsExpect)
{
    char line[64];
    std::snprintf(line, sizeof line, "VertexShader: 0x%s\n", Platform::FormatPointer(nullptr).c_str());
    EXPECT_STREQ(line, "VertexShader: 0x00000000\n");
}

} // namespace
