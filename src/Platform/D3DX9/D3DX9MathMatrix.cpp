// Matrix algebra: products, transpose, determinant, inverse and decomposition.
#include "Platform/D3DX9Math.h"

namespace {

// D3DERR_INVALIDCALL, spelled out so this file does not depend on the device headers.
constexpr HRESULT kInvalidCall = MAKE_HRESULT(1, 0x876, 2156);

// The 2 x 2 minors of rows 0-1 and rows 2-3 of a 4 x 4 matrix, from which both the determinant and
// the adjugate follow (Laplace expansion by complementary minors).
struct Minors {
    // The indices run over the column pairs 12, 13, 14, 23, 24, 34 in both sets. s0 and c5
    // therefore use complementary columns, as do s1 and c4, and so on.
    float s0, s1, s2, s3, s4, s5; // rows 0 and 1
    float c0, c1, c2, c3, c4, c5; // rows 2 and 3

    explicit Minors(const D3DXMATRIX& m)
    {
        s0 = m._11 * m._22 - m._21 * m._12;
        s1 = m._11 * m._23 - m._21 * m._13;
        s2 = m._11 * m._24 - m._21 * m._14;
        s3 = m._12 * m._23 - m._22 * m._13;
        s4 = m._12 * m._24 - m._22 * m._14;
        s5 = m._13 * m._24 - m._23 * m._14;
        c5 = m._33 * m._44 - m._43 * m._34;
        c4 = m._32 * m._44 - m._42 * m._34;
        c3 = m._32 * m._43 - m._42 * m._33;
        c2 = m._31 * m._44 - m._41 * m._34;
        c1 = m._31 * m._43 - m._41 * m._33;
        c0 = m._31 * m._42 - m._41 * m._32;
    }

    // Each term multiplies a minor of the upper rows by the one of the lower rows that uses the
    // other two columns. For diag(2, 3, 4, 1), s0 = 6 and c5 = 4 give 24.
    float Determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

// The transposed cofactors, so that m times the result is the determinant times identity. Nothing
// is divided here; the caller scales by 1 / det. For diag(2, 3, 4, 1), _11 is 3 * 4 = 12, and 12 /
// 24 gives the expected 1/2.
D3DXMATRIX Adjugate(const D3DXMATRIX& m, const Minors& k)
{
    D3DXMATRIX a;
    a._11 = m._22 * k.c5 - m._23 * k.c4 + m._24 * k.c3;
    a._12 = -m._12 * k.c5 + m._13 * k.c4 - m._14 * k.c3;
    a._13 = m._42 * k.s5 - m._43 * k.s4 + m._44 * k.s3;
    a._14 = -m._32 * k.s5 + m._33 * k.s4 - m._34 * k.s3;

    a._21 = -m._21 * k.c5 + m._23 * k.c2 - m._24 * k.c1;
    a._22 = m._11 * k.c5 - m._13 * k.c2 + m._14 * k.c1;
    a._23 = -m._41 * k.s5 + m._43 * k.s2 - m._44 * k.s1;
    a._24 = m._31 * k.s5 - m._33 * k.s2 + m._34 * k.s1;

    a._31 = m._21 * k.c4 - m._22 * k.c2 + m._24 * k.c0;
    a._32 = -m._11 * k.c4 + m._12 * k.c2 - m._14 * k.c0;
    a._33 = m._41 * k.s4 - m._42 * k.s2 + m._44 * k.s0;
    a._34 = -m._31 * k.s4 + m._32 * k.s2 - m._34 * k.s0;

    a._41 = -m._21 * k.c3 + m._22 * k.c1 - m._23 * k.c0;
    a._42 = m._11 * k.c3 - m._12 * k.c1 + m._13 * k.c0;
    a._43 = -m._41 * k.s3 + m._42 * k.s1 - m._43 * k.s0;
    a._44 = m._31 * k.s3 - m._32 * k.s1 + m._33 * k.s0;
    return a;
}

// Measures the first three elements of the row; the fourth column is left out.
float RowLength(const D3DXMATRIX& m, int row)
{
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

} // namespace

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    // Building the product in a local lets pOut point at either input. With row vectors the result
    // applies pM1 first, then pM2.
    D3DXMATRIX r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r.m[row][col] = pM1->m[row][0] * pM2->m[0][col] + pM1->m[row][1] * pM2->m[1][col] +
                            pM1->m[row][2] * pM2->m[2][col] + pM1->m[row][3] * pM2->m[3][col];
    *pOut = r;
    return pOut;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM)
{
    // The local is required: D3DXMatrixMultiplyTranspose passes the same matrix as input and
    // output, and writing in place would overwrite elements still to be read.
    D3DXMATRIX r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r.m[row][col] = pM->m[col][row];
    *pOut = r;
    return pOut;
}

D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    D3DXMatrixMultiply(pOut, pM1, pM2);
    return D3DXMatrixTranspose(pOut, pOut);
}

float D3DXMatrixDeterminant(const D3DXMATRIX* pM)
{
    return Minors(*pM).Determinant();
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM)
{
    const Minors minors(*pM);
    const float det = minors.Determinant();
    // Written before the zero test, so the caller receives the determinant even when there is no
    // inverse.
    if (pDeterminant)
        *pDeterminant = det;
    // An exact test: a tiny non-zero determinant still yields an inverse, with large entries. On
    // failure pOut is left untouched.
    if (det == 0.0f)
        return nullptr;
    *pOut = Adjugate(*pM, minors) * (1.0f / det);
    return pOut;
}

HRESULT D3DXMatrixDecompose(D3DXVECTOR3* pOutScale, D3DXQUATERNION* pOutRotation,
                            D3DXVECTOR3* pOutTranslation, const D3DXMATRIX* pM)
{
    *pOutTranslation = D3DXVECTOR3(pM->_41, pM->_42, pM->_43);
    // With row vectors and scaling applied before rotation, each axis scale is the length of its
    // row. As a square root it is never negative.
    const D3DXVECTOR3 scale(RowLength(*pM, 0), RowLength(*pM, 1), RowLength(*pM, 2));
    *pOutScale = scale;
    // Guards the division below. Scale and translation are already written at this point; the
    // rotation is not.
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
        return kInvalidCall;

    D3DXMATRIX rotation;
    D3DXMatrixIdentity(&rotation);
    const float scales[3] = {scale.x, scale.y, scale.z};
    // Dividing each row by its own length leaves unit rows, as the quaternion conversion expects:
    // (0, 3, 0) becomes (0, 1, 0).
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            rotation.m[row][col] = pM->m[row][col] / scales[row];
    D3DXQuaternionRotationMatrix(pOutRotation, &rotation);
    return S_OK;
}
