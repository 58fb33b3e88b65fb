// Quaternion functions. A unit quaternion (x, y, z, w) = (axis sin(angle/2), cos(angle/2)) is the
// rotation D3DXMatrixRotationAxis(axis, angle).
#include "Platform/D3DX9Math.h"

namespace {

// Below this |dot| distance from 1 the endpoints are too close for sin(theta) to divide by safely;
// linear interpolation is then accurate to float precision.
constexpr float kSlerpLinearThreshold = 1e-3f;

} // namespace

void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* pQ, D3DXVECTOR3* pAxis, float* pAngle)
{
    // Either output may be null. The vector part is copied as it is, so for a unit quaternion its
    // length is sin(angle/2), not 1.
    if (pAxis)
        *pAxis = D3DXVECTOR3(pQ->x, pQ->y, pQ->z);
    // Needs w within -1..1, which a unit quaternion guarantees; the angle comes out between 0 and
    // 2 pi.
    if (pAngle)
        *pAngle = 2.0f * std::acos(pQ->w);
}

// Reads the upper 3 x 3 part and expects a pure rotation; D3DXMatrixDecompose divides the scale
// out before calling.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM)
{
    const D3DXMATRIX& m = *pM;
    // For a rotation the trace equals 4 w * w - 1, so a positive trace means |w| is above 1/2 and
    // suitable as a divisor.
    const float trace = m._11 + m._22 + m._33;
    D3DXQUATERNION q;
    // Take the square root of the largest of the four diagonal combinations, for accuracy.
    if (trace > 0.0f) {
        // s is 4 w here, and the differences of mirrored elements are 4 w times x, y and z.
        // Identity: trace 3, s = 4, w = 1.
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        q = D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, 0.25f * s);
    } else if (m._11 >= m._22 && m._11 >= m._33) {
        // s is 4 x. A half turn about x has diagonal (1, -1, -1), giving s = 4 and x = 1 where w
        // is 0.
        const float s = 2.0f * std::sqrt(1.0f + m._11 - m._22 - m._33);
        q = D3DXQUATERNION(0.25f * s, (m._12 + m._21) / s, (m._13 + m._31) / s, (m._23 - m._32) / s);
    } else if (m._22 >= m._33) {
        // The same with y as the largest component, s being 4 y.
        const float s = 2.0f * std::sqrt(1.0f + m._22 - m._11 - m._33);
        q = D3DXQUATERNION((m._12 + m._21) / s, 0.25f * s, (m._23 + m._32) / s, (m._31 - m._13) / s);
    } else {
        // The same for z, with s being 4 z.
        const float s = 2.0f * std::sqrt(1.0f + m._33 - m._11 - m._22);
        q = D3DXQUATERNION((m._13 + m._31) / s, (m._23 + m._32) / s, 0.25f * s, (m._12 - m._21) / s);
    }
    *pOut = q;
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, float angle)
{
    // The axis may have any non-zero length, since it is normalised before use.
    D3DXVECTOR3 axis;
    D3DXVec3Normalize(&axis, pV);
    const float s = std::sin(angle * 0.5f);
    *pOut = D3DXQUATERNION(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, float yaw, float pitch, float roll)
{
    // Roll about z, then pitch about x, then yaw about y, as the matrix form.
    const D3DXQUATERNION rollQ(0, 0, std::sin(roll * 0.5f), std::cos(roll * 0.5f));
    // Each factor turns about a single axis and holds the sine and cosine of half its angle.
    const D3DXQUATERNION pitchQ(std::sin(pitch * 0.5f), 0, 0, std::cos(pitch * 0.5f));
    const D3DXQUATERNION yawQ(0, std::sin(yaw * 0.5f), 0, std::cos(yaw * 0.5f));
    *pOut = rollQ * pitchQ * yawQ;
    return pOut;
}

// The operands are swapped against the Hamilton order so that the product rotates by pQ1 first and
// then pQ2, like a matrix product with row vectors.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                       const D3DXQUATERNION* pQ2)
{
    // Hamilton product a b with a = Q2, b = Q1.
    const D3DXQUATERNION a = *pQ2, b = *pQ1;
    *pOut = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, //
                           a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, //
                           a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, //
                           a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    // A zero quaternion stays zero instead of being divided by zero.
    const float length = D3DXQuaternionLength(pQ);
    *pOut = length == 0.0f ? D3DXQUATERNION(0, 0, 0, 0) : *pQ / length;
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    // Dividing the conjugate by the squared length also inverts quaternions that are not unit: (0,
    // 0, 0, 2) gives (0, 0, 0, 0.5). Zero input gives zero.
    const float lengthSq = D3DXQuaternionLengthSq(pQ);
    D3DXQUATERNION conjugate;
    D3DXQuaternionConjugate(&conjugate, pQ);
    *pOut = lengthSq == 0.0f ? D3DXQUATERNION(0, 0, 0, 0) : conjugate / lengthSq;
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionLn(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    // For a unit quaternion theta is half the rotation angle, and the result is the axis times
    // theta with w = 0.
    const float sinTheta = std::sqrt(pQ->x * pQ->x + pQ->y * pQ->y + pQ->z * pQ->z);
    const float theta = std::atan2(sinTheta, pQ->w);
    // With no vector part there is nothing to scale, so 1 merely avoids 0 / 0.
    const float scale = sinTheta > 0.0f ? theta / sinTheta : 1.0f;
    *pOut = D3DXQUATERNION(pQ->x * scale, pQ->y * scale, pQ->z * scale, 0.0f);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionExp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    // Undoes D3DXQuaternionLn for unit quaternions. The w of the input is ignored, and a zero
    // vector gives the identity (0, 0, 0, 1).
    const float theta = std::sqrt(pQ->x * pQ->x + pQ->y * pQ->y + pQ->z * pQ->z);
    const float scale = theta > 0.0f ? std::sin(theta) / theta : 1.0f;
    *pOut = D3DXQUATERNION(pQ->x * scale, pQ->y * scale, pQ->z * scale, std::cos(theta));
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                    const D3DXQUATERNION* pQ2, float t)
{
    float dot = D3DXQuaternionDot(pQ1, pQ2);
    // q and -q are the same rotation; go the short way round.
    const float sign = dot < 0.0f ? -1.0f : 1.0f;
    // The dot product is now non-negative, so theta is at most 90 degrees; the sign returns in the
    // last step to flip pQ2.
    dot *= sign;
    // Plain linear weights, kept when the endpoints nearly coincide; the blend is not normalised
    // afterwards.
    float w1 = 1.0f - t, w2 = t;
    if (1.0f - dot > kSlerpLinearThreshold) {
        const float theta = std::acos(dot > 1.0f ? 1.0f : dot);
        const float sinTheta = std::sin(theta);
        // The weights give a constant turning speed over t. For dot = 0 and t = 0.5, both are
        // sin(45 degrees), about 0.707.
        w1 = std::sin((1.0f - t) * theta) / sinTheta;
        w2 = std::sin(t * theta) / sinTheta;
    }
    *pOut = *pQ1 * w1 + *pQ2 * (w2 * sign);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionBaryCentric(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                          const D3DXQUATERNION* pQ2, const D3DXQUATERNION* pQ3, float f,
                                          float g)
{
    // f is the weight of pQ2 and g that of pQ3. A zero sum must return early because g / sum is
    // needed below.
    const float sum = f + g;
    if (sum == 0.0f) {
        *pOut = *pQ1;
        return pOut;
    }
    D3DXQUATERNION toQ2, toQ3;
    // Both helpers go the same fraction away from pQ1; the last slerp then divides the way between
    // them. With f = g = 0.25, each goes half way and the result is midway.
    D3DXQuaternionSlerp(&toQ2, pQ1, pQ2, sum);
    D3DXQuaternionSlerp(&toQ3, pQ1, pQ3, sum);
    return D3DXQuaternionSlerp(pOut, &toQ2, &toQ3, g / sum);
}
