// The D3DX math value types: vectors, matrices, planes, quaternions and colours.
//
// Conventions are those of Direct3D: row vectors (a point p maps to p x M), so a
// matrix's fourth row holds the translation. Default construction leaves the members
// uninitialised, like the plain structures the types extend; write `T v{}` for zeros.
// Every type stays trivially copyable, so arrays of them may be copied as bytes.
#pragma once

#include "Platform/D3DX9/D3DMathTypes.h"

// Supplies the inline arithmetic of the math types, leaving only the matrix and quaternion
// products and the packed-colour conversions to functions defined out of line. Those products are
// declared ahead of the structs because the inline operators call them through pointers. Each type
// hands out the address of its first member as a float pointer, so member order and adjacency are
// part of the contract. Division is written as multiplication by one reciprocal, and comparisons
// are exact, with no tolerance.
struct D3DXMATRIX;
struct D3DXQUATERNION;

// operator*= passes the same matrix as pOut and pM1, so an implementation must not overwrite an
// input element it still has to read. With row vectors the product applies pM1 first, then pM2.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);
// pOut may be the same object as pQ1, because the compound operator multiplies in place.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                       const D3DXQUATERNION* pQ2);

// ---------------------------------------------------------------------------------------------
struct D3DXVECTOR2 {
    float x, y;

    D3DXVECTOR2() = default;
    // Reads p[0] and p[1], so p must point to at least two floats. Being explicit, it keeps a
    // float pointer from turning into a vector unnoticed.
    explicit D3DXVECTOR2(const float* p) : x(p[0]), y(p[1]) {}
    D3DXVECTOR2(float fx, float fy) : x(fx), y(fy) {}

    // Also makes indexing work: v[1] is y. The pointer refers into this object and is valid only
    // as long as the object is.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    // The comma operator runs the updates left to right and yields *this. Each component reads
    // only its own counterpart, so v += v doubles v correctly.
    D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) { return x += v.x, y += v.y, *this; }
    D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) { return x -= v.x, y -= v.y, *this; }
    // The factor is taken by value, so scaling by the vector's own member works: (2, 3) *= v.x
    // gives (4, 6), not a y scaled by the new x.
    D3DXVECTOR2& operator*=(float f) { return x *= f, y *= f, *this; }
    // One division serves all components, so the last bit may differ from dividing each one.
    // Nothing tests for zero: (3, 0) /= 0 gives infinity for x and NaN for y, since infinity times
    // 0 is NaN.
    D3DXVECTOR2& operator/=(float f) { return *this *= 1.0f / f; }

    D3DXVECTOR2 operator+() const { return *this; }
    D3DXVECTOR2 operator-() const { return {-x, -y}; }

    D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return {x + v.x, y + v.y}; }
    D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return {x - v.x, y - v.y}; }
    D3DXVECTOR2 operator*(float f) const { return {x * f, y * f}; }
    D3DXVECTOR2 operator/(float f) const { return *this * (1.0f / f); }
    friend D3DXVECTOR2 operator*(float f, const D3DXVECTOR2& v) { return v * f; }

    // Float comparison: 0 equals -0, and a vector holding a NaN is unequal even to itself.
    bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

// ---------------------------------------------------------------------------------------------
struct D3DXVECTOR3 : public D3DVECTOR {
    D3DXVECTOR3() = default;
    explicit D3DXVECTOR3(const float* p) : D3DVECTOR{p[0], p[1], p[2]} {}
    // Implicit on purpose of use: a plain D3DVECTOR can be passed wherever a const D3DXVECTOR3& is
    // expected, including the operators below.
    D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
    D3DXVECTOR3(float fx, float fy, float fz) : D3DVECTOR{fx, fy, fz} {}

    // Relies on x, y and z lying next to each other in the D3DVECTOR base, so that index 2 reaches
    // z.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { return x += v.x, y += v.y, z += v.z, *this; }
    D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { return x -= v.x, y -= v.y, z -= v.z, *this; }
    D3DXVECTOR3& operator*=(float f) { return x *= f, y *= f, z *= f, *this; }
    D3DXVECTOR3& operator/=(float f) { return *this *= 1.0f / f; }

    D3DXVECTOR3 operator+() const { return *this; }
    D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }

    D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    D3DXVECTOR3 operator*(float f) const { return {x * f, y * f, z * f}; }
    D3DXVECTOR3 operator/(float f) const { return *this * (1.0f / f); }
    friend D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) { return v * f; }

    // Computed vectors that differ by rounding alone compare unequal; callers needing a tolerance
    // must test the difference themselves.
    bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

// ---------------------------------------------------------------------------------------------
struct D3DXVECTOR4 {
    float x, y, z, w;

    D3DXVECTOR4() = default;
    explicit D3DXVECTOR4(const float* p) : x(p[0]), y(p[1]), z(p[2]), w(p[3]) {}
    // Extends a 3-D value with an explicit w: 1 makes a point that a matrix translates, 0 a
    // direction that it does not.
    D3DXVECTOR4(const D3DVECTOR& xyz, float fw) : x(xyz.x), y(xyz.y), z(xyz.z), w(fw) {}
    D3DXVECTOR4(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) { return x += v.x, y += v.y, z += v.z, w += v.w, *this; }
    D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) { return x -= v.x, y -= v.y, z -= v.z, w -= v.w, *this; }
    D3DXVECTOR4& operator*=(float f) { return x *= f, y *= f, z *= f, w *= f, *this; }
    // Scales w along with the rest. As f is a copy, v /= v.w is a valid homogeneous divide: (2, 4,
    // 6, 2) becomes (1, 2, 3, 1).
    D3DXVECTOR4& operator/=(float f) { return *this *= 1.0f / f; }

    D3DXVECTOR4 operator+() const { return *this; }
    D3DXVECTOR4 operator-() const { return {-x, -y, -z, -w}; }

    D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    D3DXVECTOR4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    D3DXVECTOR4 operator/(float f) const { return *this * (1.0f / f); }
    friend D3DXVECTOR4 operator*(float f, const D3DXVECTOR4& v) { return v * f; }

    bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

// ---------------------------------------------------------------------------------------------
struct D3DXMATRIX : public D3DMATRIX {
    D3DXMATRIX() = default;
    // Takes 16 floats row by row: p[13] goes to m[3][1], which is _42, the y translation.
    explicit D3DXMATRIX(const float* p)
    {
        for (int i = 0; i < 16; ++i)
            m[i / 4][i % 4] = p[i];
    }
    // Lets a plain D3DMATRIX be used directly as an operand or argument of the D3DXMATRIX
    // functions.
    D3DXMATRIX(const D3DMATRIX& mat) : D3DMATRIX(mat) {}
    D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
               float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44)
    {
        _11 = f11, _12 = f12, _13 = f13, _14 = f14;
        _21 = f21, _22 = f22, _23 = f23, _24 = f24;
        _31 = f31, _32 = f32, _33 = f33, _34 = f34;
        _41 = f41, _42 = f42, _43 = f43, _44 = f44;
    }

    // Indices count from 0 while the member names count from 1, so (3, 0) is _41. Both must be 0
    // to 3; no check is made.
    float& operator()(UINT row, UINT col) { return m[row][col]; }
    float operator()(UINT row, UINT col) const { return m[row][col]; }

    operator float*() { return &_11; }
    operator const float*() const { return &_11; }

    // Appends mat: a point transformed by the result goes through the old value of this matrix
    // first and mat second. Matrix products do not commute, so the operand order matters.
    D3DXMATRIX& operator*=(const D3DXMATRIX& mat) { return *D3DXMatrixMultiply(this, this, &mat); }
    D3DXMATRIX& operator+=(const D3DXMATRIX& mat)
    {
        return Apply(mat, [](float& a, float b) { a += b; });
    }
    D3DXMATRIX& operator-=(const D3DXMATRIX& mat)
    {
        return Apply(mat, [](float& a, float b) { a -= b; });
    }
    D3DXMATRIX& operator*=(float f)
    {
        // The matrix passes itself merely to fill Apply's second operand, which this lambda
        // ignores.
        return Apply(*this, [f](float& a, float) { a *= f; });
    }
    D3DXMATRIX& operator/=(float f) { return *this *= 1.0f / f; }

    D3DXMATRIX operator+() const { return *this; }
    D3DXMATRIX operator-() const { return *this * -1.0f; }

    // Here `out` starts uninitialised and is filled entirely by the multiply, which leaves both
    // operands unchanged.
    D3DXMATRIX operator*(const D3DXMATRIX& mat) const
    {
        D3DXMATRIX out;
        return *D3DXMatrixMultiply(&out, this, &mat);
    }
    // Works on a temporary copy, so this matrix stays as it was. The reference returned by += is
    // copied into the result before the temporary dies.
    D3DXMATRIX operator+(const D3DXMATRIX& mat) const { return D3DXMATRIX(*this) += mat; }
    D3DXMATRIX operator-(const D3DXMATRIX& mat) const { return D3DXMATRIX(*this) -= mat; }
    D3DXMATRIX operator*(float f) const { return D3DXMATRIX(*this) *= f; }
    D3DXMATRIX operator/(float f) const { return D3DXMATRIX(*this) /= f; }
    friend D3DXMATRIX operator*(float f, const D3DXMATRIX& mat) { return mat * f; }

    // Compares elements as floats rather than bytes, so 0 and -0 match and a NaN never does. It
    // stops at the first difference.
    bool operator==(const D3DXMATRIX& mat) const
    {
        for (int i = 0; i < 16; ++i)
            if (m[i / 4][i % 4] != mat.m[i / 4][i % 4])
                return false;
        return true;
    }
    bool operator!=(const D3DXMATRIX& mat) const { return !(*this == mat); }

private:
    // Calls op once per element with a reference to this matrix's element and the matching element
    // of other. No step reads a different position, so other may be this very matrix: m += m
    // doubles it.
    template <typename Op> D3DXMATRIX& Apply(const D3DXMATRIX& other, Op op)
    {
        for (int i = 0; i < 16; ++i)
            op(m[i / 4][i % 4], other.m[i / 4][i % 4]);
        return *this;
    }
};

// A D3DXMATRIX on a 16-byte boundary, for code that loads matrices with aligned SIMD moves.
struct alignas(16) D3DXMATRIXA16 : public D3DXMATRIX {
    using D3DXMATRIX::D3DXMATRIX;
    // Inherited constructors do not include the default and copy constructors of the base, so this
    // one and the next are spelled out.
    D3DXMATRIXA16() = default;
    // The matrix operators return a plain D3DXMATRIX; this conversion lets such a result
    // initialise an aligned one.
    D3DXMATRIXA16(const D3DXMATRIX& mat) : D3DXMATRIX(mat) {}
    D3DXMATRIXA16& operator=(const D3DXMATRIX& mat)
    {
        // The qualified name selects the base assignment, which copies the elements. Without it
        // the call would resolve to this same operator and recurse without end.
        D3DXMATRIX::operator=(mat);
        return *this;
    }
};

// ---------------------------------------------------------------------------------------------
struct D3DXQUATERNION {
    // The vector part comes first and the scalar w last, so the identity rotation is (0, 0, 0, 1).
    float x, y, z, w;

    D3DXQUATERNION() = default;
    explicit D3DXQUATERNION(const float* p) : x(p[0]), y(p[1]), z(p[2]), w(p[3]) {}
    D3DXQUATERNION(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    // Adds component by component without normalizing, so the sum of two unit quaternions is in
    // general no longer a unit quaternion.
    D3DXQUATERNION& operator+=(const D3DXQUATERNION& q)
    {
        return x += q.x, y += q.y, z += q.z, w += q.w, *this;
    }
    D3DXQUATERNION& operator-=(const D3DXQUATERNION& q)
    {
        return x -= q.x, y -= q.y, z -= q.z, w -= q.w, *this;
    }
    // q1 *= q2 is the rotation q1 followed by q2, as D3DXQuaternionMultiply.
    D3DXQUATERNION& operator*=(const D3DXQUATERNION& q) { return *D3DXQuaternionMultiply(this, this, &q); }
    D3DXQUATERNION& operator*=(float f) { return x *= f, y *= f, z *= f, w *= f, *this; }
    D3DXQUATERNION& operator/=(float f) { return *this *= 1.0f / f; }

    D3DXQUATERNION operator+() const { return *this; }
    // Negates all four components, which still describes the same rotation. It is not the inverse:
    // for a unit quaternion that negates x, y and z only.
    D3DXQUATERNION operator-() const { return {-x, -y, -z, -w}; }

    D3DXQUATERNION operator+(const D3DXQUATERNION& q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
    D3DXQUATERNION operator-(const D3DXQUATERNION& q) const { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
    // Multiplies into a copy, keeping the left operand intact and the order of *=: this rotation
    // first, then q.
    D3DXQUATERNION operator*(const D3DXQUATERNION& q) const { return D3DXQUATERNION(*this) *= q; }
    D3DXQUATERNION operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    D3DXQUATERNION operator/(float f) const { return *this * (1.0f / f); }
    friend D3DXQUATERNION operator*(float f, const D3DXQUATERNION& q) { return q * f; }

    // Compares components, not rotations: q and -q rotate alike but are unequal here.
    bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

// ---------------------------------------------------------------------------------------------
// The plane a x + b y + c z + d = 0.
struct D3DXPLANE {
    float a, b, c, d;

    D3DXPLANE() = default;
    explicit D3DXPLANE(const float* p) : a(p[0]), b(p[1]), c(p[2]), d(p[3]) {}
    D3DXPLANE(float fa, float fb, float fc, float fd) : a(fa), b(fb), c(fc), d(fd) {}

    operator float*() { return &a; }
    operator const float*() const { return &a; }

    // Scaling all four coefficients by a nonzero factor keeps the same plane: (0, 1, 0, -5) and
    // (0, 2, 0, -10) both mean y = 5. What changes is the scale of a x + b y + c z + d.
    D3DXPLANE& operator*=(float f) { return a *= f, b *= f, c *= f, d *= f, *this; }
    // Dividing by the length of (a, b, c) gives a unit normal, after which the plane expression
    // yields signed distances.
    D3DXPLANE& operator/=(float f) { return *this *= 1.0f / f; }

    D3DXPLANE operator+() const { return *this; }
    // Keeps the same points but swaps the positive and negative sides.
    D3DXPLANE operator-() const { return {-a, -b, -c, -d}; }

    D3DXPLANE operator*(float f) const { return {a * f, b * f, c * f, d * f}; }
    D3DXPLANE operator/(float f) const { return *this * (1.0f / f); }
    friend D3DXPLANE operator*(float f, const D3DXPLANE& p) { return p * f; }

    // Compares coefficients, so two scaled forms of one plane are unequal.
    bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
    bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

// ---------------------------------------------------------------------------------------------
// A colour of four floats, nominally 0 to 1. Converting to a D3DCOLOR clamps each channel to
// 0..1 and rounds to the nearest of 0..255.
struct D3DXCOLOR {
    // This order must match D3DCOLORVALUE, because the conversions below reinterpret the address
    // of r as one.
    float r, g, b, a;

    D3DXCOLOR() = default;
    // A DWORD is read as a packed colour with alpha in the top byte, whereas the members keep
    // alpha last; the layouts cannot be copied onto each other.
    D3DXCOLOR(DWORD argb);
    explicit D3DXCOLOR(const float* p) : r(p[0]), g(p[1]), b(p[2]), a(p[3]) {}
    D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
    D3DXCOLOR(float fr, float fg, float fb, float fa) : r(fr), g(fg), b(fb), a(fa) {}

    // Loses information: a channel of 0.2 becomes 51 (0.2 x 255), and 1.5 becomes 255 just as 1.0
    // does.
    operator DWORD() const;

    operator float*() { return &r; }
    operator const float*() const { return &r; }

    // This and the next three give a view of the same four floats, not a copy: writes through the
    // non-const forms change this colour.
    operator D3DCOLORVALUE*() { return reinterpret_cast<D3DCOLORVALUE*>(&r); }
    operator const D3DCOLORVALUE*() const { return reinterpret_cast<const D3DCOLORVALUE*>(&r); }
    operator D3DCOLORVALUE&() { return *reinterpret_cast<D3DCOLORVALUE*>(&r); }
    operator const D3DCOLORVALUE&() const { return *reinterpret_cast<const D3DCOLORVALUE*>(&r); }

    // Sums are not clamped, so 0.75 + 0.5 stays 1.25. That keeps intermediate results exact enough
    // to be scaled back down before packing.
    D3DXCOLOR& operator+=(const D3DXCOLOR& c) { return r += c.r, g += c.g, b += c.b, a += c.a, *this; }
    D3DXCOLOR& operator-=(const D3DXCOLOR& c) { return r -= c.r, g -= c.g, b -= c.b, a -= c.a, *this; }
    // Alpha is scaled with the colour channels; save and restore it to change brightness alone.
    D3DXCOLOR& operator*=(float f) { return r *= f, g *= f, b *= f, a *= f, *this; }
    D3DXCOLOR& operator/=(float f) { return *this *= 1.0f / f; }

    D3DXCOLOR operator+() const { return *this; }
    D3DXCOLOR operator-() const { return {-r, -g, -b, -a}; }

    D3DXCOLOR operator+(const D3DXCOLOR& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
    D3DXCOLOR operator-(const D3DXCOLOR& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
    D3DXCOLOR operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
    D3DXCOLOR operator/(float f) const { return *this * (1.0f / f); }
    friend D3DXCOLOR operator*(float f, const D3DXCOLOR& c) { return c * f; }

    // Works on the unrounded floats, so two colours that pack to the same D3DCOLOR can still be
    // unequal.
    bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }
};
