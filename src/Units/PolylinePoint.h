// A point of a curve's control polygon with the curve length from the first point to it.
#pragma once

#include "Platform/D3DX9Math.h"

struct PolylinePoint {
    float length = 0.0f;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
};
