// Tolerant comparisons of D3DX math values for the D3DX math tests.
#pragma once

#include "Platform/D3DX9Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace D3DXMathExpect {

// An absolute bound, not a relative one. Near 100 neighbouring floats are about 7.6e-6 apart, so
// there it admits a difference of just one step.
inline constexpr float kTolerance = 1e-5f;

// Reads the value as a plain run of floats, so T must hold at least count of them from its first
// byte.
template <typename T> std::string Format(const T& value, int count)
{
    const float* f = reinterpret_cast<const float*>(&value);
    std::ostringstream out;
    out << "(";
    for (int i = 0; i < count; ++i)
        out << (i ? ", " : "") << f[i];
    out << ")";
    return out.str();
}

// Compares `count` consecutive floats of two values.
template <typename T>
::testing::AssertionResult FloatsNear(const char* actualExpr, const char* expectedExpr, const T& actual,
                                      const T& expected, float tolerance = kTolerance)
{
    constexpr int count = static_cast<int>(sizeof(T) / sizeof(float));
    const float* a = reinterpret_cast<const float*>(&actual);
    const float* e = reinterpret_cast<const float*>(&expected);
    // Written as a negated <= so that a NaN, for which the comparison is false, counts as a
    // difference. The first component out of range ends the loop and is named in the message.
    for (int i = 0; i < count; ++i)
        if (!(std::fabs(a[i] - e[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << actualExpr << " = " << Format(actual, count) << "\n"
                   << expectedExpr << " = " << Format(expected, count) << "\ndiffer at component " << i;
    return ::testing::AssertionSuccess();
}

// Takes the two expression texts and two values that EXPECT_PRED_FORMAT2 passes. Both values share
// T, so they must have the same type.
template <typename T>
::testing::AssertionResult Near(const char* a, const char* e, const T& actual, const T& expected)
{
    return FloatsNear(a, e, actual, expected);
}

// Unit quaternions q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const char* a, const char* e, const D3DXQUATERNION& actual,
                                               const D3DXQUATERNION& expected)
{
    // A negative dot product means opposite signs: (0, 0, 0, -1) against (0, 0, 0, 1) gives -1, is
    // negated and passes. A failure message then shows the negated value.
    if (D3DXQuaternionDot(&actual, &expected) < 0.0f)
        return FloatsNear(a, e, -actual, expected);
    return FloatsNear(a, e, actual, expected);
}

inline D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

} // namespace D3DXMathExpect

// The preprocessor splits arguments at commas inside braces, so a braced list must sit within
// parentheses.
#define EXPECT_D3DX_NEAR(actual, expected) EXPECT_PRED_FORMAT2(::D3DXMathExpect::Near, actual, expected)
#define EXPECT_SAME_ROTATION(actual, expected)                                                               \
    EXPECT_PRED_FORMAT2(::D3DXMathExpect::SameRotation, actual, expected)
