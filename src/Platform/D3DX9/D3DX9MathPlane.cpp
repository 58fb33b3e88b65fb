// Plane functions. A plane (a, b, c, d) holds the points with a x + b y + c z + d = 0; its normal
// (a, b, c) points to the side where that expression is positive.
#include "Platform/D3DX9Math.h"

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP)
{
    // Only the normal is measured, but d is divided too, so the plane holds the same points: (0,
    // 2, 0, -6) becomes (0, 1, 0, -3), still y = 3.
    const float length = std::sqrt(pP->a * pP->a + pP->b * pP->b + pP->c * pP->c);
    *pOut = length == 0.0f ? D3DXPLANE(0, 0, 0, 0) : *pP / length;
    return pOut;
}

D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* pOut, const D3DXPLANE* pP, const D3DXVECTOR3* pV1,
                                    const D3DXVECTOR3* pV2)
{
    const D3DXVECTOR3 direction = *pV2 - *pV1;
    const float along = D3DXPlaneDotNormal(pP, &direction);
    // The line runs parallel to the plane or the two points coincide; pOut stays unwritten.
    if (along == 0.0f)
        return nullptr;
    // Not clamped to 0..1, so the hit may lie beyond either point. For y = 3 and a line from the
    // origin to (0, 6, 0), t = 3 / 6 = 0.5.
    const float t = -D3DXPlaneDotCoord(pP, pV1) / along;
    *pOut = *pV1 + direction * t;
    return pOut;
}

// Chooses d so that the point satisfies the plane equation. The normal is stored at the length
// given.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal)
{
    *pOut = D3DXPLANE(pNormal->x, pNormal->y, pNormal->z, -D3DXVec3Dot(pPoint, pNormal));
    return pOut;
}

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                               const D3DXVECTOR3* pV3)
{
    // The order of the points sets the facing: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives a normal
    // along +z, and swapping the last two reverses it.
    const D3DXVECTOR3 edge1 = *pV2 - *pV1, edge2 = *pV3 - *pV1;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &edge1, &edge2);
    D3DXVec3Normalize(&normal, &normal);
    const D3DXVECTOR3 point = *pV1;
    return D3DXPlaneFromPointNormal(pOut, &point, &normal);
}

D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* pOut, const D3DXPLANE* pP, const D3DXMATRIX* pM)
{
    // The plane is multiplied as a row vector. To move a plane along with points transformed by
    // some matrix, pass the inverse transpose of that matrix.
    const D3DXPLANE p = *pP;
    const D3DXMATRIX& m = *pM;
    *pOut = D3DXPLANE(p.a * m._11 + p.b * m._21 + p.c * m._31 + p.d * m._41,
                      p.a * m._12 + p.b * m._22 + p.c * m._32 + p.d * m._42,
                      p.a * m._13 + p.b * m._23 + p.c * m._33 + p.d * m._43,
                      p.a * m._14 + p.b * m._24 + p.c * m._34 + p.d * m._44);
    return pOut;
}
