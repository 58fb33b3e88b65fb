// Helpers shared by the scene-model tests.
#pragma once

#include "Platform/D3DX9Math.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace SceneTest {

// Compares matrices and three-component vectors element by element within a tolerance, and builds
// translation matrices for use as input or expected values.
inline void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = 1e-5f)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], tolerance)
                << "element _" << row + 1 << column + 1;
}

// The pointer must lead to at least three readable floats, because the length of the array behind
// it is not checked.
inline void ExpectVectorNear(const float* actual, std::array<float, 3> expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

inline D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

} // namespace SceneTest
