// Matrix builders: scaling, translation, rotations and composed affine transformations.
#include "Platform/D3DX9Math.h"

namespace {

// Points are row vectors multiplied from the left, so the offset sits in the bottom row.
D3DXMATRIX Translation(float x, float y, float z)
{
    return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

D3DXMATRIX Translation(const D3DXVECTOR3& v)
{
    return Translation(v.x, v.y, v.z);
}

// Returns a matrix by value so that products can be chained; the dereferenced local is copied
// before it goes out of scope.
D3DXMATRIX Rotation(const D3DXQUATERNION& q)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationQuaternion(&m, &q);
}

// The 2D functions give plain angles; this makes the quaternion that the 3D function takes. Angle
// 0 gives the identity.
D3DXQUATERNION RotationAboutZ(float angle)
{
    return D3DXQUATERNION(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// A null pointer counts as the origin, which makes the centres and translations of the 2D
// functions optional.
D3DXVECTOR3 PointOnXY(const D3DXVECTOR2* p)
{
    return p ? D3DXVECTOR3(p->x, p->y, 0.0f) : D3DXVECTOR3(0, 0, 0);
}

} // namespace

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz)
{
    *pOut = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z)
{
    *pOut = Translation(x, y, z);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, float angle)
{
    // A positive angle turns +y towards +z.
    const float c = std::cos(angle), s = std::sin(angle);
    *pOut = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float angle)
{
    // A positive angle turns +z towards +x, which is why the minus sign sits in the first row
    // here.
    const float c = std::cos(angle), s = std::sin(angle);
    *pOut = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle)
{
    // A positive angle turns +x towards +y.
    const float c = std::cos(angle), s = std::sin(angle);
    *pOut = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, float angle)
{
    D3DXVECTOR3 n;
    // The formula below holds for a unit axis only. With n = (0, 0, 1) it reduces to the matrix of
    // D3DXMatrixRotationZ.
    D3DXVec3Normalize(&n, pV);
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    *pOut = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0, //
                       t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0, //
                       t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0, //
                       0, 0, 0, 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ)
{
    // Expects a unit quaternion and does not normalise it. A quarter turn about z has z * z = z *
    // w = 0.5, so _11 = 0 and _12 = 1: +x goes to +y.
    const float x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
    *pOut = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0, //
                       2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0, //
                       2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0, //
                       0, 0, 0, 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll)
{
    D3DXMATRIX rollM, pitchM, yawM;
    // Multiplied in the order roll, pitch, yaw, the same as D3DXQuaternionRotationYawPitchRoll;
    // the two must stay in step.
    D3DXMatrixRotationZ(&rollM, roll);
    D3DXMatrixRotationX(&pitchM, pitch);
    D3DXMatrixRotationY(&yawM, yaw);
    *pOut = rollM * pitchM * yawM;
    return pOut;
}

D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* pOut, const D3DXVECTOR3* pScalingCenter,
                                     const D3DXQUATERNION* pScalingRotation, const D3DXVECTOR3* pScaling,
                                     const D3DXVECTOR3* pRotationCenter, const D3DXQUATERNION* pRotation,
                                     const D3DXVECTOR3* pTranslation)
{
    // Each part is multiplied on the right of what came before, so a point is scaled, then
    // rotated, then translated. Parts whose pointer is null are skipped.
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    if (pScaling) {
        // Scale along the axes of the scaling rotation, about the scaling centre.
        const D3DXVECTOR3 centre = pScalingCenter ? *pScalingCenter : D3DXVECTOR3(0, 0, 0);
        D3DXMATRIX scale;
        D3DXMatrixScaling(&scale, pScaling->x, pScaling->y, pScaling->z);
        // Moving the centre to the origin, and back after scaling, keeps it fixed: scaling by 2
        // about x = 3 takes 5 to 2, 4 and finally 7.
        m = Translation(-centre);
        if (pScalingRotation) {
            D3DXQUATERNION inverse;
            // The conjugate is the inverse only for a unit quaternion, so the scaling rotation
            // must have length 1.
            D3DXQuaternionConjugate(&inverse, pScalingRotation);
            // Turns the scaling axes onto the coordinate axes, scales there and turns back, so the
            // rotation itself leaves no trace when all three scales are equal.
            m = m * Rotation(inverse) * scale * Rotation(*pScalingRotation);
        } else {
            m = m * scale;
        }
        m = m * Translation(centre);
    }
    if (pRotation) {
        // This centre refers to coordinates after scaling. It has no effect unless pRotation is
        // given.
        const D3DXVECTOR3 centre = pRotationCenter ? *pRotationCenter : D3DXVECTOR3(0, 0, 0);
        m = m * Translation(-centre) * Rotation(*pRotation) * Translation(centre);
    }
    // Added last, so the offset is neither scaled nor rotated.
    if (pTranslation)
        m = m * Translation(*pTranslation);
    *pOut = m;
    return pOut;
}

D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* pOut, const D3DXVECTOR2* pScalingCenter,
                                       float scalingRotation, const D3DXVECTOR2* pScaling,
                                       const D3DXVECTOR2* pRotationCenter, float rotation,
                                       const D3DXVECTOR2* pTranslation)
{
    // Optional 2D arguments are replaced by neutral values and all pointers passed on are
    // non-null, so each stage runs, with identity factors where nothing was asked for.
    const D3DXVECTOR3 scalingCentre = PointOnXY(pScalingCenter);
    const D3DXQUATERNION scalingRotationQ = RotationAboutZ(scalingRotation);
    // The z scale of 1 leaves depth unchanged.
    const D3DXVECTOR3 scaling = pScaling ? D3DXVECTOR3(pScaling->x, pScaling->y, 1.0f) : D3DXVECTOR3(1, 1, 1);
    const D3DXVECTOR3 rotationCentre = PointOnXY(pRotationCenter);
    const D3DXQUATERNION rotationQ = RotationAboutZ(rotation);
    const D3DXVECTOR3 translation = PointOnXY(pTranslation);
    return D3DXMatrixTransformation(pOut, &scalingCentre, &scalingRotationQ, &scaling, &rotationCentre,
                                    &rotationQ, &translation);
}

D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* pOut, float scaling,
                                           const D3DXVECTOR3* pRotationCenter,
                                           const D3DXQUATERNION* pRotation, const D3DXVECTOR3* pTranslation)
{
    // An equal scale on all axes needs no scaling rotation, and the null centre means scaling
    // about the origin.
    const D3DXVECTOR3 scale(scaling, scaling, scaling);
    return D3DXMatrixTransformation(pOut, nullptr, nullptr, &scale, pRotationCenter, pRotation, pTranslation);
}

D3DXMATRIX* D3DXMatrixAffineTransformation2D(D3DXMATRIX* pOut, float scaling,
                                             const D3DXVECTOR2* pRotationCenter, float rotation,
                                             const D3DXVECTOR2* pTranslation)
{
    // Unlike the 3D version, z is not scaled.
    const D3DXVECTOR3 scale(scaling, scaling, 1.0f);
    const D3DXVECTOR3 rotationCentre = PointOnXY(pRotationCenter);
    const D3DXQUATERNION rotationQ = RotationAboutZ(rotation);
    const D3DXVECTOR3 translation = PointOnXY(pTranslation);
    return D3DXMatrixTransformation(pOut, nullptr, nullptr, &scale, &rotationCentre, &rotationQ,
                                    &translation);
}
