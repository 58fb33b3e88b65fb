// Whole numbers from tuning and settings values at the ends of the float range.
#include "Engine/Utils/System/SaturatingCast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Fractions are dropped, not rounded: 12.9 gives 12 and -3.7 gives -3. Floats just below 2^31 lie
// 128 apart, so 2147483520 is the largest one that fits and must come through unclamped.
TEST(SaturatingCastTest, TowardZeroWithinTheRangeAndItsEndsBeyond)
{
    const struct {
        float value;
        int32_t expected;
    } cases[] = {
        {12.9f, 12},
        {-3.7f, -3},
        {0.99f, 0},
        {-0.99f, 0},
        {2147483520.0f, 2147483520},
        {1e10f, std::numeric_limits<int32_t>::max()},
        {1e20f, std::numeric_limits<int32_t>::max()},
        {kInfinity, std::numeric_limits<int32_t>::max()},
        {-1e10f, std::numeric_limits<int32_t>::lowest()},
        {-kInfinity, std::numeric_limits<int32_t>::lowest()},
        {kNaN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaturatingCast<int32_t>(c.value), c.expected) << c.value;
}

TEST(SaturatingCastTest, UnsignedAndWideTargetsAndTheNaNValue)
{
    // A negative value has no unsigned counterpart and clamps to 0 instead of wrapping round.
    EXPECT_EQ(SaturatingCast<uint32_t>(-5.0f), 0u);
    EXPECT_EQ(SaturatingCast<uint32_t>(1e20f), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(SaturatingCast<uint8_t>(300.0), 255u);
    EXPECT_EQ(SaturatingCast<int64_t>(1e30), std::numeric_limits<int64_t>::max());
    // This double is exactly 2^64, one more than the target can hold, so the limit itself must
    // already clamp.
    EXPECT_EQ(SaturatingCast<uint64_t>(1.8446744073709552e19), std::numeric_limits<uint64_t>::max());
    // -2^63 is exactly the lowest int64_t, so here the bound is a valid value.
    EXPECT_EQ(SaturatingCast<int64_t>(-9.2233720368547758e18), std::numeric_limits<int64_t>::lowest());
    // The second argument is what NaN turns into; the table above shows 0 when it is left out.
    EXPECT_EQ(SaturatingCast<int>(kNaN, 7), 7);
    EXPECT_EQ(SaturatingCast<int>(static_cast<double>(kNaN), -1), -1);
}

} // namespace
