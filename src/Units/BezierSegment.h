// A cubic Bezier segment of a path curve's chain with the chain lengths it spans; u runs
// from 0 at p0 to 1 at p3.
#pragma once

#include "Platform/D3DX9Math.h"

struct BezierSegment {
    float startLength = 0.0f;
    float endLength = 0.0f;
    D3DXVECTOR3 p0{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 p1{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 p2{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 p3{0.0f, 0.0f, 0.0f};
};

// (1 - u)^3 p0 + 3u(1 - u)^2 p1 + 3u^2(1 - u) p2 + u^3 p3, weights in double precision.
D3DXVECTOR3 BezierPoint(const BezierSegment& segment, float u);
