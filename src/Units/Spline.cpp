/*
 * Turns control points into a chain of curve pieces and answers queries by distance along it.
 * Adding or removing a point only marks the spline dirty; GetPosition and GetLength rebuild before
 * they answer. Each piece starts at the length where the one before it ends, so a distance selects
 * a piece and a fraction of it. GetPosition also stores the direction, which GetPointAtChord
 * therefore changes while it probes.
 */
#include "Units/Spline.h"

#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>

namespace {

// The chord search probes the curve in steps of this share of the chord.
constexpr float kChordProbeShare = 0.05f;
constexpr float kCentreDistanceEpsilon = 1.1920929e-7f;

// For unit vectors this is the sine of the angle between them.
float CrossLength(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 product;
    D3DXVec3Cross(&product, &a, &b);
    return D3DXVec3Length(&product);
}

// asin of a sine that rounding may have carried just outside [-1, 1].
float ClampedArcSine(float sine)
{
    return std::asin(std::clamp(sine, -1.0f, 1.0f));
}

} // namespace

void CSpline::AddPoint(const D3DXVECTOR3& position)
{
    m_Points.push_back({0.0f, position});
    m_bDirty = true;
}

void CSpline::RemovePoint(size_t index)
{
    if (index >= m_Points.size())
        return;
    m_Points.erase(m_Points.begin() + static_cast<std::ptrdiff_t>(index));
    m_bDirty = true;
}

void CSpline::Clear()
{
    m_Points.clear();
    m_Segments.clear();
}

void CSpline::Rebuild()
{
    m_Segments.clear();
    const size_t n = m_Points.size();
    // Returns with the dirty flag still set, so the next query tries again.
    if (n < 2) {
        LogPrintf("Error: spline must have more than one point!");
        return;
    }
    m_Segments.reserve(n - 1);
    m_bDirty = false;
    const auto p = [this](size_t i) -> const D3DXVECTOR3& { return m_Points[i].position; };
    if (n == 2) {
        AddSegment(p(0), p(0), p(1), p(1), 1);
        return;
    }
    // An end point stands in for its own missing neighbour. Four points give the pieces (0, 0, 1,
    // 2), (0, 1, 2, 3) and (1, 2, 3, 3).
    AddSegment(p(0), p(0), p(1), p(2), 1);
    for (size_t i = 1; i + 2 < n; ++i)
        AddSegment(p(i - 1), p(i), p(i + 1), p(i + 2), i + 1);
    AddSegment(p(n - 3), p(n - 2), p(n - 1), p(n - 1), n - 1);
}

void CSpline::AddSegment(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                         const D3DXVECTOR3& p3, size_t endPoint)
{
    const float start = m_Segments.empty() ? 0.0f : m_Segments.back()->GetEndLength();
    auto segment = std::make_shared<TSplineSegment>(start, p0, p1, p2, p3);
    m_Points[endPoint].length = segment->GetEndLength();
    m_Segments.push_back(std::move(segment));
}

bool CSpline::GetPosition(float d, D3DXVECTOR3& position)
{
    if (m_bDirty)
        Rebuild();
    // Both ends count, so a joint is answered by the earlier piece. With pieces 0 to 4 and 4 to
    // 10, d = 7 gives u = 0.5 on the second, and d = 4 gives u = 1 on the first.
    for (const auto& segment : m_Segments) {
        const float start = segment->GetStartLength();
        const float end = segment->GetEndLength();
        if (!(start <= d && d <= end))
            continue;
        // A piece without length is all end point.
        const float u = end > start ? (d - start) / (end - start) : 1.0f;
        position = segment->Evaluate(u);
        m_Direction = segment->GetTangent();
        return true;
    }
    return false;
}

float CSpline::GetLength()
{
    if (m_bDirty)
        Rebuild();
    return m_Points.empty() ? 0.0f : m_Points.back().length;
}

void CSpline::GetPointAtChord(float d, float chord, D3DXVECTOR3& position)
{
    D3DXVECTOR3 centre;
    D3DXVECTOR3 a;
    const float step = kChordProbeShare * chord;
    // A straight distance can't exceed the distance along the curve, so the search may begin just
    // short of d + chord: for a chord of 10, at d + 9.5.
    float probe = d + chord - step;
    if (GetPosition(d, centre) && GetPosition(probe, a)) {
        const D3DXVECTOR3 toA = a - centre;
        float distA = D3DXVec3Length(&toA);
        for (;;) {
            const float next = probe + step;
            D3DXVECTOR3 b;
            // A step too small to move the probe would search forever.
            if (next == probe || !GetPosition(next, b))
                break;
            probe = next;
            const D3DXVECTOR3 toB = b - centre;
            const float distB = D3DXVec3Length(&toB);
            if (distA <= chord && chord <= distB) {
                position = IntersectChordWithSphere(a, distA, b, distB, centre, chord);
                return;
            }
            a = b;
            distA = distB;
        }
    }
    // Also reached when d itself is off the curve. Without points, `position` is left untouched.
    if (!m_Points.empty())
        position = m_Points.back().position;
}

D3DXVECTOR3 IntersectChordWithSphere(const D3DXVECTOR3& a, float distA, const D3DXVECTOR3& b, float distB,
                                     const D3DXVECTOR3& centre, float radius)
{
    D3DXVECTOR3 u;
    const D3DXVECTOR3 ab = a - b;
    D3DXVec3Normalize(&u, &ab);
    // With a at the centre, the answer is simply radius along the line, and the division by distA
    // below is avoided.
    if (distA < kCentreDistanceEpsilon)
        return a - u * radius;
    const float sinBeta = CrossLength(u, (centre - b) / distB);
    const float sinAlpha = CrossLength(u, (centre - a) / distA);
    // Distance from the line's nearest point to the sphere, less the distance from there to a. If
    // the line passes 6 from the centre, radius 10 and distA 7.5 give 8 - 4.5 = 3.5.
    const float x = radius * std::cos(ClampedArcSine(sinBeta * distB / radius)) -
                    distA * std::cos(ClampedArcSine(sinAlpha));
    return a - u * x;
}
