/*
 * Answers where a path is at a given distance, for each of its shapes. GetPosition wraps the
 * distance on a looping path, then hands over to the method for the current type, which stores the
 * position and, for most shapes, the direction in members that GetDirection and later calls read.
 * FindNearestPosition and EndsWithin are built on GetPosition, so asking them also moves that
 * stored state. Points on lines and arcs can be tested against the surface net, which supplies
 * their height.
 */
#include "Units/Path.h"

#include "Nature/SurfaceNet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr int kNearestSampleSteps = 30;

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 between = b - a;
    return D3DXVec3Length(&between);
}

} // namespace

float CPath::GetLength()
{
    switch (m_Type) {
    case PathType::Curve:
        return m_Curve.GetLength();
    case PathType::Polyline:
        // Each polyline point stores the length from the start up to itself, so the last one holds
        // the total.
        return m_Polyline.empty() ? 0.0f : m_Polyline.back().length;
    case PathType::Line:
        return Distance(m_LineStart, m_LineEnd);
    case PathType::Arc:
        // The span is in radians, so span times radius is the arc's length.
        return m_fArcAngleSpan * m_fArcRadius;
    case PathType::None:
        break;
    }
    return 0.0f;
}

bool CPath::GetPosition(float& distance, D3DXVECTOR3& point)
{
    if (m_Type != PathType::None && m_bLoop) {
        const float length = GetLength();
        // A path of no length has nothing to wrap round.
        if (length > 0.0f && distance > length)
            distance = std::fmod(distance, length);
    }
    switch (m_Type) {
    case PathType::Curve:
        return GetCurvePosition(distance, point);
    case PathType::Polyline:
        return GetPolylinePosition(distance, point);
    case PathType::Line:
        return GetLinePosition(distance, point);
    case PathType::Arc:
        return GetArcPosition(distance, point);
    case PathType::None:
        break;
    }
    return false;
}

bool CPath::GetCurvePosition(float distance, D3DXVECTOR3& point)
{
    const float length = m_Curve.GetLength();
    // The end itself still counts as on the path; beyond it the point is held at the end and the
    // answer is false.
    const bool onPath = !(distance > length);
    m_Curve.GetPosition(onPath ? distance : length, m_CurrentPosition);
    m_CurrentDirection = m_Curve.GetDirection();
    point = m_CurrentPosition;
    return onPath;
}

bool CPath::GetPolylinePosition(float distance, D3DXVECTOR3& point)
{
    if (m_Polyline.size() < 2) {
        if (!m_Polyline.empty())
            point = m_CurrentPosition = m_Polyline.front().position;
        return false;
    }
    const PolylinePoint& last = m_Polyline.back();
    if (distance > last.length) {
        m_CurrentPosition = last.position;
        // Past the end the heading stays that of the last piece.
        m_CurrentDirection = Normalised(last.position - m_Polyline[m_Polyline.size() - 2].position);
        point = m_CurrentPosition;
        return false;
    }
    size_t i = 1;
    // Finds the first piece whose end is not short of the distance, stopping at the last one. With
    // stored lengths 0, 4 and 10, distance 6 picks the piece from 4 to 10, and t is (6 - 4) / 6, a
    // third of the way.
    while (i + 1 < m_Polyline.size() && distance > m_Polyline[i].length)
        ++i;
    const PolylinePoint& from = m_Polyline[i - 1];
    const PolylinePoint& to = m_Polyline[i];
    const float pieceLength = to.length - from.length;
    // A piece of no length (a point given twice) is its end point.
    if (pieceLength > 0.0f) {
        const float t = (distance - from.length) / pieceLength;
        m_CurrentPosition = from.position * (1.0f - t) + to.position * t;
        m_CurrentDirection = Normalised(to.position - from.position);
    } else {
        // The direction keeps its previous value, as a piece without length has none.
        m_CurrentPosition = to.position;
    }
    point = m_CurrentPosition;
    return true;
}

bool CPath::GetLinePosition(float distance, D3DXVECTOR3& point)
{
    if (m_LineStart == m_LineEnd) {
        point = m_CurrentPosition = m_LineStart;
        return false;
    }
    const D3DXVECTOR3 along = Normalised(m_LineEnd - m_LineStart);
    const float length = Distance(m_LineStart, m_LineEnd);
    // Strict, unlike the curve and the polyline: at exactly the full length the answer is already
    // false, though the point is still set to the end. The direction is not touched here;
    // BuildLinePath set it.
    const bool onPath = length > distance;
    m_CurrentPosition = m_LineStart + along * (onPath ? distance : length);
    ValidatePoint(m_CurrentPosition);
    point = m_CurrentPosition;
    return onPath;
}

bool CPath::GetArcPosition(float distance, D3DXVECTOR3& point)
{
    const float turned = distance / m_fArcRadius;
    // Distance 3 on radius 2 has turned 1.5 radians. Written as a negated comparison so that a NaN
    // from 0 / 0 is refused as well.
    if (!(m_fArcAngleSpan > turned))
        return false;
    const bool known = m_ArcDirection == kArcClockwise || m_ArcDirection == kArcCounterClockwise;
    const float angle =
        m_ArcDirection == kArcClockwise ? m_fArcStartAngle - turned : m_fArcStartAngle + turned;
    // Works on a copy: the caller's z carries over when no surface supplies one, and a failed
    // surface test leaves the caller's point and the stored position unchanged.
    D3DXVECTOR3 arcPoint = point;
    arcPoint.x = known ? m_ArcCentre.x + m_fArcRadius * std::cos(angle) : 0.0f;
    arcPoint.y = known ? m_ArcCentre.y + m_fArcRadius * std::sin(angle) : 0.0f;
    if (m_bUseSurface && !ValidatePoint(arcPoint))
        return false;
    point = m_CurrentPosition = arcPoint;
    const float turn =
        m_ArcDirection == kArcClockwise ? 1.0f : (m_ArcDirection == kArcCounterClockwise ? -1.0f : 0.0f);
    // The tangent is the radius vector turned by a quarter. At heading 0 the radius points along
    // +x, which gives -y for clockwise and +y for counter-clockwise.
    m_CurrentDirection = Normalised(
        D3DXVECTOR3(turn * (arcPoint.y - m_ArcCentre.y), -turn * (arcPoint.x - m_ArcCentre.x), 0.0f));
    return true;
}

bool CPath::ValidatePoint(D3DXVECTOR3& point)
{
    if (!m_bUseSurface || m_pNet == nullptr)
        return true;
    return m_pNet->IsValidPosition(point.x, point.y, point);
}

bool CPath::FindNearestPosition(D3DXVECTOR3& point, float& distance, const D3DXVECTOR3& reference)
{
    const float length = GetLength();
    const float step = length / static_cast<float>(kNearestSampleSteps);
    float nearest = FLT_MAX;
    bool found = false;
    for (int k = 0; k <= kNearestSampleSteps; ++k) {
        // The last sample is the end itself, whatever the rounding of the steps.
        float at = k == kNearestSampleSteps ? length : static_cast<float>(k) * step;
        D3DXVECTOR3 sample = point;
        // One sample off the path fails the whole search, even if point and distance already hold
        // an earlier candidate.
        if (!GetPosition(at, sample))
            return false;
        const float away = Distance(sample, reference);
        // Strictly nearer, so of equally near samples the one earliest on the path wins.
        if (!found || away < nearest) {
            found = true;
            nearest = away;
            point = sample;
            distance = at;
        }
    }
    return found;
}

bool CPath::EndsWithin(float maximumDistance, int count)
{
    if (maximumDistance < 0.0f)
        return true;
    if (count <= 0)
        return false;
    const bool loop = m_bLoop;
    // With the flag on, GetPosition would wrap distances beyond the length and the end would not
    // show. The flag is put back below, whatever the probes found.
    m_bLoop = false;
    const float step = std::min(GetLength(), maximumDistance) / static_cast<float>(count);
    float distance = 0.0f;
    bool ends = false;
    for (int i = 1; i <= count && !ends; ++i) {
        distance += step;
        D3DXVECTOR3 probe = m_CurrentPosition;
        ends = !GetPosition(distance, probe);
    }
    m_bLoop = loop;
    return ends;
}
