// The table behind the scene's fast square root.
//
// Indexed by bits 8 to 23 of a positive float (the lowest exponent bit and the top
// 15 mantissa bits); each entry holds the 23 mantissa bits of the square root. For
// float bits b the root has the bits
//   ((((b - 0x3F800000) >> 1) + 0x3F800000) & 0x7F800000) | SqrtMantissaTable[(b >> 8) & 0xFFFF].
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kSqrtMantissaTableSize = 65536;

// Filled during static initialisation ahead of the objects of default priority, so
// their constructors may read it.
extern const std::array<uint32_t, kSqrtMantissaTableSize>& SqrtMantissaTable;
