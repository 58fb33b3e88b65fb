// View and projection matrices, and the planar shadow and reflection matrices.
#include "Platform/D3DX9Math.h"

namespace {

// A view matrix from the camera's unit axes (as columns) and its position.
D3DXMATRIX ViewFromAxes(const D3DXVECTOR3& xAxis, const D3DXVECTOR3& yAxis, const D3DXVECTOR3& zAxis,
                        const D3DXVECTOR3& eye)
{
    // Unit axes at right angles make the transposed rotation its inverse, so writing them as
    // columns turns world directions into view directions. The bottom row then brings the eye to
    // the origin.
    return D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0, //
                      xAxis.y, yAxis.y, zAxis.y, 0, //
                      xAxis.z, yAxis.z, zAxis.z, 0, //
                      -D3DXVec3Dot(&xAxis, &eye), -D3DXVec3Dot(&yAxis, &eye), -D3DXVec3Dot(&zAxis, &eye), 1);
}

// Looks from the eye along the given forward direction (which becomes +z of view space).
D3DXMATRIX LookAlong(const D3DXVECTOR3& eye, const D3DXVECTOR3& forward, const D3DXVECTOR3& up)
{
    // The order matters: z comes from the view direction, x from up and z, y from z and x. Up need
    // not be a unit vector or perpendicular to the view, hence the normalised x; y is then already
    // of unit length. If up is parallel to the view direction, the cross product is zero and gives
    // no x axis.
    D3DXVECTOR3 zAxis, xAxis, yAxis;
    D3DXVec3Normalize(&zAxis, &forward);
    D3DXVec3Cross(&xAxis, &up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    return ViewFromAxes(xAxis, yAxis, zAxis, eye);
}

// The right-handed projections are the left-handed ones looking down -z instead of +z.
D3DXMATRIX* MirrorZ(D3DXMATRIX* m)
{
    // The third row is what multiplies the incoming z, so negating it equals feeding -z to the
    // left-handed matrix. In the perspective matrices this also turns _34 from 1 to -1, making w =
    // -z.
    for (int col = 0; col < 4; ++col)
        m->m[2][col] = -m->m[2][col];
    return m;
}

} // namespace

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    *pOut = LookAlong(*pEye, *pAt - *pEye, *pUp);
    return pOut;
}

// The forward direction is reversed compared with the left-handed version, so the target lies
// along -z of view space.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    *pOut = LookAlong(*pEye, *pEye - *pAt, *pUp);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t, float zn,
                                             float zf)
{
    *pOut = D3DXMATRIX(2 * zn / (r - l), 0, 0, 0,                               //
                       0, 2 * zn / (t - b), 0, 0,                               //
                       (l + r) / (l - r), (t + b) / (b - t), zf / (zf - zn), 1, //
                       0, 0, zn * zf / (zn - zf), 0);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* pOut, float l, float r, float b, float t, float zn,
                                             float zf)
{
    return MirrorZ(D3DXMatrixPerspectiveOffCenterLH(pOut, l, r, b, t, zn, zf));
}

D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, float w, float h, float zn, float zf)
{
    // A window centred on the view axis, for which the off-centre terms cancel to zero.
    return D3DXMatrixPerspectiveOffCenterLH(pOut, -w / 2, w / 2, -h / 2, h / 2, zn, zf);
}

D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* pOut, float w, float h, float zn, float zf)
{
    return MirrorZ(D3DXMatrixPerspectiveLH(pOut, w, h, zn, zf));
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float aspect, float zn, float zf)
{
    // fovy is the full vertical angle in radians; 90 degrees gives tan(45 degrees) = 1 and a scale
    // of 1.
    const float yScale = 1.0f / std::tan(fovy / 2);
    // aspect is width over height, so a wider view gets a smaller x scale.
    const float xScale = yScale / aspect;
    *pOut = D3DXMATRIX(xScale, 0, 0, 0,         //
                       0, yScale, 0, 0,         //
                       0, 0, zf / (zf - zn), 1, //
                       0, 0, zn * zf / (zn - zf), 0);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, float fovy, float aspect, float zn, float zf)
{
    return MirrorZ(D3DXMatrixPerspectiveFovLH(pOut, fovy, aspect, zn, zf));
}

// w stays 1, so size does not change with depth, and z maps linearly from zn..zf to 0..1. With l =
// 0 and r = 800, x = 0 lands at -1 and x = 800 at 1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t, float zn,
                                       float zf)
{
    *pOut = D3DXMATRIX(2 / (r - l), 0, 0, 0,   //
                       0, 2 / (t - b), 0, 0,   //
                       0, 0, 1 / (zf - zn), 0, //
                       (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* pOut, float l, float r, float b, float t, float zn,
                                       float zf)
{
    return MirrorZ(D3DXMatrixOrthoOffCenterLH(pOut, l, r, b, t, zn, zf));
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, float w, float h, float zn, float zf)
{
    return D3DXMatrixOrthoOffCenterLH(pOut, -w / 2, w / 2, -h / 2, h / 2, zn, zf);
}

D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* pOut, float w, float h, float zn, float zf)
{
    return MirrorZ(D3DXMatrixOrthoLH(pOut, w, h, zn, zf));
}

D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* pOut, const D3DXVECTOR4* pLight, const D3DXPLANE* pPlane)
{
    D3DXPLANE p;
    D3DXPlaneNormalize(&p, pPlane);
    const D3DXVECTOR4 l = *pLight;
    // A light with w = 1 is a position, one with w = 0 a direction; the same formula serves both.
    const float d = D3DXPlaneDot(&p, &l);
    const float plane[4] = {p.a, p.b, p.c, p.d};
    const float light[4] = {l.x, l.y, l.z, l.w};
    D3DXMATRIX m;
    // A point v becomes d * v - dot(plane, v) * light, which lies on the plane after division by
    // w. With plane y = 0 and a light at (0, 10, 0, 1), the point (1, 5, 0, 1) becomes (10, 0, 0,
    // 5), that is (2, 0, 0). Points already on the plane are only scaled by d.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            m.m[row][col] = (row == col ? d : 0.0f) - plane[row] * light[col];
    *pOut = m;
    return pOut;
}

D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* pOut, const D3DXPLANE* pPlane)
{
    D3DXPLANE p;
    // The factor 2 in the reflection below is right only for a unit normal.
    D3DXPlaneNormalize(&p, pPlane);
    const float plane[4] = {p.a, p.b, p.c, p.d};
    D3DXMATRIX m;
    // Moves a point back along the normal by twice its distance from the plane; the last column
    // stays that of the identity, so w is kept. For y = 3, a point at y = 5 goes to -5 + 6 = 1.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            m.m[row][col] = (row == col ? 1.0f : 0.0f) - (col < 3 ? 2.0f * plane[row] * plane[col] : 0.0f);
    *pOut = m;
    return pOut;
}
