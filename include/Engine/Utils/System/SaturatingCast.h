// Whole numbers from tuning and settings values. Those values come from files a user
// can edit, and converting a float outside the target's range is undefined, so every
// such conversion goes through here: truncated toward zero, the target's ends beyond
// its range, and a chosen value for NaN.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

template <std::integral Integer, std::floating_point Real>
Integer SaturatingCast(Real value, Integer whenNaN = Integer{})
{
    if (std::isnan(value))
        return whenNaN;
    // Compared in long double, where both ends of every integer type up to 64 bits
    // are exact or round outward, so the last cast below is always in range.
    const long double truncated = std::trunc(static_cast<long double>(value));
    constexpr long double kLowest = static_cast<long double>(std::numeric_limits<Integer>::lowest());
    constexpr long double kHighest = static_cast<long double>(std::numeric_limits<Integer>::max());
    if (truncated <= kLowest)
        return std::numeric_limits<Integer>::lowest();
    if (truncated >= kHighest)
        return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(truncated);
}
