/*
 * Checks a table of square root mantissas, first entry by entry against std::sqrt and then through
 * a small root function built on it. The index joins the lowest exponent bit with the top 15
 * mantissa bits.
 */
#include "Engine/Utils/System/SqrtMantissaTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

float TableSqrt(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    // Halves the exponent around the bias: 4.0f (0x40800000) gives 0x40000000, which is 2.0f.
    // Below 1 the subtraction wraps, and the mask drops the stray top bit.
    const uint32_t exponent = (((bits - 0x3F800000u) >> 1) + 0x3F800000u) & 0x7F800000u;
    return std::bit_cast<float>(exponent | SqrtMantissaTable[(bits >> 8) & 0xFFFF]);
}

TEST(SqrtMantissaTable, HoldsTheRootMantissaOfEachIndexedFloat)
{
    ASSERT_EQ(SqrtMantissaTable.size(), 65536u);
    // Bit 23 is clear in 0x40000000 and set in 0x3F800000, hence the two halves.
    for (uint32_t i = 0; i < 32768; ++i) {
        const float even = std::sqrt(std::bit_cast<float>(0x40000000u | (i << 8)));
        const float odd = std::sqrt(std::bit_cast<float>(0x3F800000u | (i << 8)));
        ASSERT_EQ(SqrtMantissaTable[i], std::bit_cast<uint32_t>(even) & 0x7FFFFFu) << i;
        ASSERT_EQ(SqrtMantissaTable[32768 + i], std::bit_cast<uint32_t>(odd) & 0x7FFFFFu) << i;
    }
    EXPECT_EQ(SqrtMantissaTable[32768], 0u); // sqrt(1) = 1
    EXPECT_EQ(SqrtMantissaTable[0], std::bit_cast<uint32_t>(std::sqrt(2.0f)) & 0x7FFFFFu);
}

TEST(SqrtMantissaTable, GivesRootsAcrossExponents)
{
    for (float x : {1.0f, 4.0f, 9.0f, 2.0f, 0.25f, 1e-6f, 12345.678f, 3.9e30f}) {
        const float root = TableSqrt(x);
        EXPECT_NEAR(root, std::sqrt(x), std::sqrt(x) * 1.0f / 65536.0f) << x;
    }
    EXPECT_EQ(TableSqrt(16.0f), 4.0f);
}

} // namespace
