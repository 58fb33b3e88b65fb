/*
 * Builds a path in two layers. Added points grow a chain of cubic Bezier segments, each holding
 * the range of path lengths it covers. Resample then walks that chain by length and feeds the
 * positions to the spline, which answers GetPosition and GetLength. A change of points only clears
 * the built flag, so the next query or draw pays for the resampling. Resampling reads the chain
 * through GetBezierPosition and therefore overwrites the direction, even when the caller asked
 * only for the length.
 */
#include "Units/PathCurve.h"

namespace {

constexpr size_t kPointsOfFirstSegment = 4;
// The direction is the chord to the chain point this far after u.
constexpr float kDirectionLookAhead = 0.01f;

D3DXVECTOR3 Mid(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a + (b - a) * 0.5f;
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 chord = b - a;
    return D3DXVec3Length(&chord);
}

} // namespace

// The four weights sum to 1; at u = 0.5 they are 0.125, 0.375, 0.375 and 0.125. A u slightly above
// 1 is accepted and continues the cubic past p3, which the direction look-ahead needs at a
// segment's end.
D3DXVECTOR3 BezierPoint(const BezierSegment& segment, float u)
{
    const double t = u;
    const double rest = 1.0 - t;
    const double w0 = rest * rest * rest;
    const double w1 = 3.0 * t * rest * rest;
    const double w2 = 3.0 * t * t * rest;
    const double w3 = t * t * t;
    const auto mix = [&](float a, float b, float c, float d) {
        return static_cast<float>(w0 * a + w1 * b + w2 * c + w3 * d);
    };
    const BezierSegment& s = segment;
    return {mix(s.p0.x, s.p1.x, s.p2.x, s.p3.x), mix(s.p0.y, s.p1.y, s.p2.y, s.p3.y),
            mix(s.p0.z, s.p1.z, s.p2.z, s.p3.z)};
}

float PathCurve::BezierChordLength(const BezierSegment& segment) const
{
    const float step = 1.0f / static_cast<float>(m_ChordCount);
    D3DXVECTOR3 previous = segment.p0;
    float length = 0.0f;
    // With 20 chords the step is 0.05. Rounding in the repeated addition may give one point more
    // or less near u = 1, so the closing chord goes to p3 itself and the sum still covers the
    // whole segment.
    for (float u = step; u < 1.0f; u += step) {
        const D3DXVECTOR3 point = BezierPoint(segment, u);
        length += Distance(previous, point);
        previous = point;
    }
    return length + Distance(previous, segment.p3);
}

void PathCurve::AddPoint(const D3DXVECTOR3& point)
{
    m_bBuilt = false;
    m_Points.push_back(point);
    const size_t n = m_Points.size();
    if (n < kPointsOfFirstSegment)
        return;
    if (n == kPointsOfFirstSegment) {
        // Only the control points enter the chord length, so both lengths can start at 0 and the
        // end is filled in afterwards.
        BezierSegment first{0.0f, 0.0f, m_Points[0], m_Points[1], m_Points[2], m_Points[3]};
        first.endLength = BezierChordLength(first);
        m_Segments.assign(1, first);
        m_TotalLength = first.endLength;
        return;
    }
    SplitLastSegment(point);
}

// The new segment starts at the middle of the last one (de Casteljau at u = 1/2) and
// takes over its second half; the last one keeps its range, since lookups search from
// the newest segment backwards.
void PathCurve::SplitLastSegment(const D3DXVECTOR3& end)
{
    const BezierSegment& last = m_Segments.back();
    const D3DXVECTOR3 m01 = Mid(last.p0, last.p1);
    const D3DXVECTOR3 m12 = Mid(last.p1, last.p2);
    const D3DXVECTOR3 m23 = Mid(last.p2, last.p3);
    const D3DXVECTOR3 q0 = Mid(m01, m12);
    const D3DXVECTOR3 q1 = Mid(m12, m23);
    // A lookup maps length to u linearly, so half of the length range is u = 1/2, the very point
    // where the new segment begins. If the last one covers 0 to 100 and the new one measures 60,
    // the new range is 50 to 110 and the total becomes 110.
    const float start = (last.startLength + last.endLength) / 2.0f;
    // Starting at the middle with q1 as next control point keeps the tangent direction across the
    // join. The old end becomes an inner control point that only attracts the curve.
    BezierSegment next{start, start, Mid(q0, q1), q1, last.p3, end};
    next.endLength = start + BezierChordLength(next);
    m_TotalLength = next.endLength;
    // This may reallocate the vector and leave the reference to the last segment dangling, so
    // nothing may read it from here on.
    m_Segments.push_back(next);
}

void PathCurve::Clear()
{
    m_Points.clear();
    m_Segments.clear();
    m_Spline.Clear();
    m_bBuilt = false;
}

bool PathCurve::GetBezierPosition(float d, D3DXVECTOR3& position)
{
    // The point count has to be tested too, because the total length survives Clear while the
    // segments do not.
    if (m_Points.size() < kPointsOfFirstSegment || d > m_TotalLength || d < 0.0f)
        return false;
    for (auto segment = m_Segments.rbegin(); segment != m_Segments.rend(); ++segment) {
        if (!(segment->startLength <= d && d <= segment->endLength))
            continue;
        const float range = segment->endLength - segment->startLength;
        // For d = 70 in a segment covering 50 to 110, u is 20 / 60 = 1/3. A segment whose points
        // coincide has no range, and u = 0 avoids dividing by zero.
        const float u = range > 0.0f ? (d - segment->startLength) / range : 0.0f;
        position = BezierPoint(*segment, u);
        const D3DXVECTOR3 ahead = BezierPoint(*segment, u + kDirectionLookAhead) - position;
        D3DXVec3Normalize(&m_Direction, &ahead);
        return true;
    }
    return false;
}

void PathCurve::Resample()
{
    m_Spline.Clear();
    const float divisions = static_cast<float>(m_Segments.size()) * static_cast<float>(m_SamplesPerSegment);
    // Without segments or samples there is nothing to step along; without points
    // there is no end point either, and the spline stays empty.
    if (divisions > 0.0f) {
        // Two segments with 3 samples each and a length of 120 give a step of 20: the loop samples
        // 0, 20, 40, 60 and 80, stops at 100, and the last point is added below. The final gap is
        // thus more than one step and at most two. With a single division the loop is skipped and
        // only the last point goes in.
        const float step = m_TotalLength / divisions;
        if (m_TotalLength > step) {
            float d = 0.0f;
            do {
                D3DXVECTOR3 position;
                if (GetBezierPosition(d, position))
                    m_Spline.AddPoint(position);
                d += step;
            } while (m_TotalLength - d > step);
        }
    }
    if (!m_Points.empty())
        m_Spline.AddPoint(m_Points.back());
    m_bBuilt = true;
}

bool PathCurve::GetPosition(float d, D3DXVECTOR3& position)
{
    if (!m_bBuilt)
        Resample();
    if (!m_Spline.GetPosition(d, position))
        return false;
    // Replaces the chain direction that a resampling just above may have left behind.
    m_Direction = m_Spline.GetDirection();
    return true;
}

float PathCurve::GetLength()
{
    if (!m_bBuilt)
        Resample();
    return m_Spline.GetLength();
}

void PathCurve::SetSamplesPerSegment(int samples)
{
    m_SamplesPerSegment = samples;
    Resample();
}

void PathCurve::DebugDraw(const D3DXCOLOR& color)
{
    if (!m_bBuilt)
        Resample();
    m_Spline.DebugDraw(color);
}
