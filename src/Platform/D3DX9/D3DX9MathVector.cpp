// Vector functions: normalization, splines, barycentric combinations and transforms.
#include "Platform/D3DX9Math.h"

namespace {

// The four weights of the cubic Hermite basis at s: for V1, V2, T1 and T2.
struct HermiteWeights {
    // The fields group points before tangents, while the spline functions take V1, T1, V2, T2. The
    // initialiser in Hermite must follow the field order.
    float v1, v2, t1, t2;
};

// At s = 0 the weights are (1, 0, 0, 0) and at s = 1 (0, 1, 0, 0), so the curve meets both points.
// At s = 0.5 they are (0.5, 0.5, 0.125, -0.125). Values of s outside 0..1 are not clamped and
// extrapolate.
HermiteWeights Hermite(float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return {2.0f * s3 - 3.0f * s2 + 1.0f, -2.0f * s3 + 3.0f * s2, s3 - 2.0f * s2 + s, s3 - s2};
}

// The Catmull-Rom weights (tension 1/2) of V0..V3 at s.
struct CatmullRomWeights {
    float v0, v1, v2, v3;
};

// The curve runs from V1 at s = 0 to V2 at s = 1. At s = 0.5 the weights are (-0.0625, 0.5625,
// 0.5625, -0.0625). They sum to 1 for every s, so moving all four points moves the curve equally.
CatmullRomWeights CatmullRom(float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return {0.5f * (-s3 + 2.0f * s2 - s), 0.5f * (3.0f * s3 - 5.0f * s2 + 2.0f),
            0.5f * (-3.0f * s3 + 4.0f * s2 + s), 0.5f * (s3 - s2)};
}

// Returns a finished value instead of writing through a pointer, so the callers' pOut may be one
// of the inputs.
template <typename V> V HermiteOf(const V& v1, const V& t1, const V& v2, const V& t2, float s)
{
    const HermiteWeights h = Hermite(s);
    return v1 * h.v1 + v2 * h.v2 + t1 * h.t1 + t2 * h.t2;
}

template <typename V> V CatmullRomOf(const V& v0, const V& v1, const V& v2, const V& v3, float s)
{
    const CatmullRomWeights c = CatmullRom(s);
    return v0 * c.v0 + v1 * c.v1 + v2 * c.v2 + v3 * c.v3;
}

// Equals weights of 1 - f - g, f and g: f = 0.25 and g = 0.5 leave 0.25 for v1. The result lies
// within the triangle when f and g are not negative and f + g is at most 1; this is not enforced.
template <typename V> V BaryCentricOf(const V& v1, const V& v2, const V& v3, float f, float g)
{
    return v1 + (v2 - v1) * f + (v3 - v1) * g;
}

// Zero stays zero rather than becoming NaN.
template <typename V> V NormalizedOf(const V& v, float length)
{
    // The test is for exactly zero, where the reciprocal would be infinite and infinity times 0
    // gives NaN. Otherwise (3, 4) with length 5 becomes (0.6, 0.8).
    return length == 0.0f ? v * 0.0f : v / length;
}

// (x, y, z, w) x M.
D3DXVECTOR4 RowTimesMatrix(float x, float y, float z, float w, const D3DXMATRIX& m)
{
    // Each result is the dot product with one column of m. The fourth row is scaled by w, so w = 1
    // adds the translation and w = 0 drops it: (2, 3, 0, 1) under a translation by (10, 20, 0)
    // gives (12, 23, 0, 1).
    return {x * m._11 + y * m._21 + z * m._31 + w * m._41, x * m._12 + y * m._22 + z * m._32 + w * m._42,
            x * m._13 + y * m._23 + z * m._33 + w * m._43, x * m._14 + y * m._24 + z * m._34 + w * m._44};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// 2-D

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV)
{
    *pOut = NormalizedOf(*pV, D3DXVec2Length(pV));
    // The right-hand side is complete before the assignment, so pOut may equal pV. Returning pOut
    // lets calls be nested.
    return pOut;
}

D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pT1,
                             const D3DXVECTOR2* pV2, const D3DXVECTOR2* pT2, float s)
{
    *pOut = HermiteOf(*pV1, *pT1, *pV2, *pT2, s);
    return pOut;
}

// V0 and V3 only shape the curve: the slope at V1 is (V2 - V0) / 2 and at V2 it is (V3 - V1) / 2,
// so consecutive segments join smoothly.
D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV0, const D3DXVECTOR2* pV1,
                                const D3DXVECTOR2* pV2, const D3DXVECTOR2* pV3, float s)
{
    *pOut = CatmullRomOf(*pV0, *pV1, *pV2, *pV3, s);
    return pOut;
}

D3DXVECTOR2* D3DXVec2BaryCentric(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2,
                                 const D3DXVECTOR2* pV3, float f, float g)
{
    *pOut = BaryCentricOf(*pV1, *pV2, *pV3, f, g);
    return pOut;
}

// Treats the input as the point (x, y, 0, 1) and keeps all four results, leaving any divide by w
// to the caller.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM)
{
    *pOut = RowTimesMatrix(pV->x, pV->y, 0.0f, 1.0f, *pM);
    return pOut;
}

D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM)
{
    // Dividing by w projects the point back to w = 1. With a fourth column of (0, 0, 0, 1) w is
    // already 1 and the divide changes nothing; a w of 0 is not caught and gives infinities or
    // NaN.
    const D3DXVECTOR4 r = RowTimesMatrix(pV->x, pV->y, 0.0f, 1.0f, *pM);
    *pOut = D3DXVECTOR2(r.x / r.w, r.y / r.w);
    return pOut;
}

D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM)
{
    // The zero w leaves out the translation row. The result is not normalized, so scaling in the
    // matrix changes its length.
    const D3DXVECTOR4 r = RowTimesMatrix(pV->x, pV->y, 0.0f, 0.0f, *pM);
    *pOut = D3DXVECTOR2(r.x, r.y);
    return pOut;
}

// ---------------------------------------------------------------------------------------------
// 3-D

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV)
{
    *pOut = NormalizedOf(*pV, D3DXVec3Length(pV));
    return pOut;
}

D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pT1,
                             const D3DXVECTOR3* pV2, const D3DXVECTOR3* pT2, float s)
{
    *pOut = HermiteOf(*pV1, *pT1, *pV2, *pT2, s);
    return pOut;
}

D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV0, const D3DXVECTOR3* pV1,
                                const D3DXVECTOR3* pV2, const D3DXVECTOR3* pV3, float s)
{
    *pOut = CatmullRomOf(*pV0, *pV1, *pV2, *pV3, s);
    return pOut;
}

D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                                 const D3DXVECTOR3* pV3, float f, float g)
{
    *pOut = BaryCentricOf(*pV1, *pV2, *pV3, f, g);
    return pOut;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    *pOut = RowTimesMatrix(pV->x, pV->y, pV->z, 1.0f, *pM);
    return pOut;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    // Under a perspective matrix this is the perspective divide: (4, 2, 8, 8) becomes (0.5, 0.25,
    // 1). As elsewhere, r.w must not be 0.
    const D3DXVECTOR4 r = RowTimesMatrix(pV->x, pV->y, pV->z, 1.0f, *pM);
    *pOut = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return pOut;
}

// Multiplies by the matrix as given. To keep surface normals perpendicular under non-uniform
// scaling, the caller must pass the inverse transpose.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    const D3DXVECTOR4 r = RowTimesMatrix(pV->x, pV->y, pV->z, 0.0f, *pM);
    *pOut = D3DXVECTOR3(r.x, r.y, r.z);
    return pOut;
}

// ---------------------------------------------------------------------------------------------
// 4-D

D3DXVECTOR4* D3DXVec4Cross(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                           const D3DXVECTOR4* pV3)
{
    // Expands the determinant along V1, with signs alternating + - + -. The result is
    // perpendicular to all three inputs and zero if they are linearly dependent. The x, y and z
    // unit vectors give (0, 0, 0, -1); swapping two inputs flips the sign.
    const D3DXVECTOR4 &u = *pV1, &v = *pV2, &w = *pV3;
    // 2 x 2 minors of the last two rows (V2 over V3), named after their columns.
    const float xy = v.x * w.y - v.y * w.x;
    const float xz = v.x * w.z - v.z * w.x;
    const float xw = v.x * w.w - v.w * w.x;
    const float yz = v.y * w.z - v.z * w.y;
    const float yw = v.y * w.w - v.w * w.y;
    const float zw = v.z * w.w - v.w * w.z;
    *pOut = D3DXVECTOR4(u.y * zw - u.z * yw + u.w * yz, -(u.x * zw - u.z * xw + u.w * xz),
                        u.x * yw - u.y * xw + u.w * xy, -(u.x * yz - u.y * xz + u.z * xy));
    return pOut;
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV)
{
    *pOut = NormalizedOf(*pV, D3DXVec4Length(pV));
    // The length covers w too, so this makes a unit 4-D vector and is not a divide by w.
    return pOut;
}

D3DXVECTOR4* D3DXVec4Hermite(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pT1,
                             const D3DXVECTOR4* pV2, const D3DXVECTOR4* pT2, float s)
{
    *pOut = HermiteOf(*pV1, *pT1, *pV2, *pT2, s);
    return pOut;
}

D3DXVECTOR4* D3DXVec4CatmullRom(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV0, const D3DXVECTOR4* pV1,
                                const D3DXVECTOR4* pV2, const D3DXVECTOR4* pV3, float s)
{
    *pOut = CatmullRomOf(*pV0, *pV1, *pV2, *pV3, s);
    return pOut;
}

D3DXVECTOR4* D3DXVec4BaryCentric(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                                 const D3DXVECTOR4* pV3, float f, float g)
{
    *pOut = BaryCentricOf(*pV1, *pV2, *pV3, f, g);
    return pOut;
}

// Uses the caller's own w, so points and directions share this function, and the output w is not
// divided out.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM)
{
    *pOut = RowTimesMatrix(pV->x, pV->y, pV->z, pV->w, *pM);
    return pOut;
}
