#include "Engine/Utils/System/SqrtMantissaTable.h"

#include <bit>
#include <cmath>

namespace {

// Mantissa bits of the single-precision square root of the float with these bits.
uint32_t RootMantissa(uint32_t bits)
{
    return std::bit_cast<uint32_t>(std::sqrt(std::bit_cast<float>(bits))) & 0x7FFFFFu;
}

struct SqrtTable {
    std::array<uint32_t, kSqrtMantissaTableSize> entries{};

    SqrtTable()
    {
        for (uint32_t i = 0; i < 32768; ++i) {
            entries[i] = RootMantissa(0x40000000u | (i << 8));
            entries[32768 + i] = RootMantissa(0x3F800000u | (i << 8));
        }
    }
};

// The lowest priority number a program may use: filled before ordinary statics.
[[gnu::init_priority(101)]] SqrtTable g_SqrtTable;

} // namespace

const std::array<uint32_t, kSqrtMantissaTableSize>& SqrtMantissaTable = g_SqrtTable.entries;
