// The ways a path is made: net searches, lines, arcs, round paths, point lists, blends
// onto another path and resampling.
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeometryMath.h"
#include "Engine/Scene/Object.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Nature/SurfaceNet.h"
#include "Units/Path.h"

#include <cmath>

namespace {

// A net search of this many nodes or more becomes a curve; fewer make a polyline.
constexpr size_t kCurveNodeCount = 5;
// From a position, the position and the nodes between the end nodes make the curve.
constexpr size_t kCurveNodeCountFromPosition = 6;
constexpr float kArcRadiusScale = 1.01f;
constexpr int kRoundPathPieces = 10;
constexpr float kQuarterTurn = 1.5707964f;
// The handles of a blend are a third of its length.
constexpr float kBlendHandleShare = 1.0f / 3.0f;

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 between = b - a;
    return D3DXVec3Length(&between);
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

// The unsigned angle between two directions, from 0 to pi, taken from the sine and cosine parts
// together. It does not tell which way to turn; BuildRoundPath works that out separately.
float TurnBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &a, &b);
    return Atan2F(D3DXVec3Length(&cross), D3DXVec3Dot(&a, &b));
}

} // namespace

// Empties the point lists but leaves the line and arc values, the net and the flags as they are.
// With type None, GetPosition answers false and GetLength 0.
void CPath::Reset()
{
    m_Type = PathType::None;
    m_Nodes.clear();
    m_Polyline.clear();
    m_Curve.Clear();
}

void CPath::AppendPolylinePoint(const D3DXVECTOR3& position)
{
    // The length runs on from the previous point: (0,0,0), (3,4,0), (3,4,2) get 0, 5 and 7.
    // GetPolylinePosition needs these values never to fall.
    const float length =
        m_Polyline.empty() ? 0.0f : m_Polyline.back().length + Distance(m_Polyline.back().position, position);
    m_Polyline.push_back({length, position});
}

void CPath::SetPolyline(const std::vector<D3DXVECTOR3>& points)
{
    m_Type = PathType::Polyline;
    m_Polyline.clear();
    for (const D3DXVECTOR3& point : points)
        AppendPolylinePoint(point);
}

bool CPath::BuildPath(RegularNet::Node* start, RegularNet::Node* target)
{
    // Set first, so that every failure below leaves a path without a shape rather than the old
    // one.
    m_Type = PathType::None;
    m_bLoop = false;
    if (target == nullptr || m_pNet == nullptr || !m_pNet->IsBuilt() || start == nullptr || start == target)
        return false;
    m_Nodes.clear();
    if (!m_pNet->GetNet().FindPath(start, target, m_Nodes, m_bSmooth))
        return false;
    // Five nodes or more give a curve, two to four a polyline. A single node leaves the type at
    // None and the answer is false.
    if (m_Nodes.size() >= kCurveNodeCount) {
        m_Type = PathType::Curve;
        m_Curve.Clear();
        for (const RegularNet::Node* node : m_Nodes)
            m_Curve.AddPoint(node->GetPosition());
    } else if (m_Nodes.size() >= 2) {
        m_Type = PathType::Polyline;
        m_Polyline.clear();
        for (const RegularNet::Node* node : m_Nodes)
            AppendPolylinePoint(node->GetPosition());
    }
    return m_Nodes.size() >= 2;
}

bool CPath::BuildPathFromPosition(const D3DXVECTOR3& position, RegularNet::Node* target)
{
    m_Type = PathType::None;
    m_bLoop = false;
    if (target == nullptr || m_pNet == nullptr || !m_pNet->IsBuilt())
        return false;
    m_Nodes.clear();
    if (!m_pNet->GetNet().FindPathFromPosition(position, target, m_Nodes, m_bSmooth) || m_Nodes.empty())
        return false;
    if (m_Nodes.size() >= kCurveNodeCountFromPosition) {
        m_Type = PathType::Curve;
        m_Curve.Clear();
        // The position stands in for the first node, and the last node is left out too: six nodes
        // give five curve points, the position and nodes 1 to 4. The polyline below keeps all
        // nodes after the position.
        m_Curve.AddPoint(position);
        for (size_t i = 1; i + 1 < m_Nodes.size(); ++i)
            m_Curve.AddPoint(m_Nodes[i]->GetPosition());
    } else {
        m_Type = PathType::Polyline;
        m_Polyline.clear();
        AppendPolylinePoint(position);
        for (const RegularNet::Node* node : m_Nodes)
            AppendPolylinePoint(node->GetPosition());
    }
    return true;
}

bool CPath::BuildPathToPosition(const D3DXVECTOR3& position, const D3DXVECTOR3& target)
{
    m_bLoop = false;
    if (m_pNet == nullptr)
        return false;
    RegularNet::Node* near = m_pNet->FindNodeNear(target.x, target.y);
    if (near == nullptr || !BuildPathFromPosition(position, near))
        return false;
    // The end takes the height of the node near it, not the height of the given target.
    const D3DXVECTOR3 end(target.x, target.y, near->GetPosition().z);
    if (m_Type == PathType::Polyline) {
        const D3DXVECTOR3& from = near->GetPosition();
        // Both points share one height, so the flat distance is the full one. At zero nothing is
        // added, which avoids a last piece without length.
        const float across = std::hypot(end.x - from.x, end.y - from.y);
        if (across > 0.0f)
            m_Polyline.push_back({m_Polyline.back().length + across, end});
    } else if (m_Type == PathType::Curve) {
        m_Curve.AddPoint(end);
    }
    return true;
}

bool CPath::BuildLinePath(const D3DXVECTOR3& start, const D3DXVECTOR3& end)
{
    m_bLoop = false;
    m_LineStart = start;
    m_LineEnd = end;
    m_Type = PathType::Line;
    // Equal ends have no direction, so the earlier one is kept. The build still succeeds, but
    // GetLinePosition answers false for such a line.
    if (start != end)
        m_CurrentDirection = Normalised(end - start);
    return true;
}

bool CPath::BuildArcPath(const D3DXVECTOR3& start, const D3DXVECTOR3& centre, int direction, float angleSpan)
{
    m_bLoop = false;
    m_Type = PathType::Arc;
    m_ArcCentre = centre;
    m_LineStart = start;
    m_fArcAngleSpan = angleSpan;
    m_ArcDirection = direction;
    // The radius is slightly larger than the start's distance from the centre: a start 10 away
    // gives 10.1.
    m_fArcRadius = kArcRadiusScale * Distance(start, centre);
    float yaw = 0.0f;
    DirectionToYawPitch(Normalised(start - centre), &yaw, nullptr);
    // A heading that is not a number becomes 0, or it would spread through cos and sin into every
    // point of the arc.
    m_fArcStartAngle = std::isnan(yaw) ? 0.0f : yaw;
    // A start on the centre gives radius 0 and the answer false, although the type is already Arc.
    return m_fArcRadius > 0.0f;
}

bool CPath::BuildRoundPath(const D3DXVECTOR3& start, const D3DXVECTOR3& centre, const D3DXVECTOR3& end)
{
    m_bLoop = false;
    m_Type = PathType::Curve;
    m_Curve.Clear();
    const D3DXVECTOR3 fromCentre = start - centre;
    const D3DXVECTOR3 toEnd = end - centre;
    const float startRadius = D3DXVec3Length(&fromCentre);
    const float endRadius = D3DXVec3Length(&toEnd);
    const D3DXVECTOR3 startDirection = Normalised(fromCentre);
    const D3DXVECTOR3 endDirection = Normalised(toEnd);
    // The angle between the two directions is split into ten equal turns; a quarter circle gives 9
    // degrees each.
    const float step = TurnBetween(startDirection, endDirection) / static_cast<float>(kRoundPathPieces);
    // Turning towards the end: counter-clockwise when the start lies within a quarter turn
    // of the end direction's right-hand side.
    const D3DXVECTOR3 side(endDirection.y, -endDirection.x, 0.0f);
    // With the end direction (0,1) the side is (1,0). A start direction of (1,0) lies right on it,
    // so the turn is positive, counter-clockwise from +x to +y.
    const float turn = TurnBetween(side, startDirection) < kQuarterTurn ? step : -step;
    // Start and end are added as given, not computed, so rounding in the rotation cannot shift
    // them.
    m_Curve.AddPoint(start);
    for (int i = 1; i < kRoundPathPieces; ++i) {
        D3DXMATRIX rotation;
        D3DXMatrixRotationZ(&rotation, turn * static_cast<float>(i));
        D3DXVECTOR3 turned;
        D3DXVec3TransformNormal(&turned, &startDirection, &rotation);
        const float share = static_cast<float>(i) / static_cast<float>(kRoundPathPieces);
        // The radius slides evenly from the start's to the end's: with radii 4 and 8, the fifth
        // point lies 6 from the centre.
        m_Curve.AddPoint(centre + turned * ((1.0f - share) * startRadius + share * endRadius));
    }
    m_Curve.AddPoint(end);
    return true;
}

bool CPath::BuildRoundPathToObject(const D3DXVECTOR3& start, Object* centre, Object* end)
{
    if (centre == nullptr || end == nullptr || centre == end)
        return false;
    return BuildRoundPath(start, D3DXVECTOR3(centre->GetPosition()), D3DXVECTOR3(end->GetPosition()));
}

bool CPath::BuildCustomPathOfKind(const std::vector<D3DXVECTOR3>& points, bool polylineOnly,
                                  const char* error)
{
    m_bLoop = false;
    // Comes before the count test, so too few points leave an empty path, not the previous one.
    Reset();
    if (points.size() < 2) {
        LogPrintf("%s", error);
        return false;
    }
    if (polylineOnly || points.size() < 4) {
        SetPolyline(points);
        return true;
    }
    m_Type = PathType::Curve;
    for (const D3DXVECTOR3& point : points)
        m_Curve.AddPoint(point);
    return true;
}

bool CPath::BuildCustomPath(const std::vector<D3DXVECTOR3>& points)
{
    return BuildCustomPathOfKind(
        points, false, "Error at function CPath::BuildCustomPath not enough points, must be at least 2.\n");
}

bool CPath::BuildCustomPathPolyline(const std::vector<D3DXVECTOR3>& points)
{
    return BuildCustomPathOfKind(
        points, true,
        "Error at function CPath::BuildCustomPathPolyline not enough points, must be at least 2.\n");
}

bool CPath::BuildIntermediatePath(float distance, CPath* newPath, float& newDistance, float blendLength)
{
    if (newPath == nullptr) {
        LogPrintf("Error at function CPath::BuildIntermediatePath, new path is null.\n");
        return false;
    }
    D3DXVECTOR3 from = m_CurrentPosition;
    if (!GetPosition(distance, from)) {
        LogPrintf(
            "Error at function CPath::BuildIntermediatePath, failed to get initial position on this path.\n");
        return false;
    }
    // Start point and heading are taken while this path still has its shape; Reset below discards
    // the points they come from.
    const D3DXVECTOR3 direction = m_CurrentDirection;
    D3DXVECTOR3 nearest = from;
    float along = 0.0f;
    if (!newPath->FindNearestPosition(nearest, along, from)) {
        LogPrintf(
            "Error at function CPath::BuildIntermediatePath, failed to get nearest position on new path.\n");
        return false;
    }
    // The plain line leaves newDistance unwritten. BuildLinePath does not clear the old curve or
    // polyline points, but the type decides what is read.
    if (blendLength == 0.0f)
        return BuildLinePath(from, nearest);
    m_bLoop = false;
    Reset();
    m_Type = PathType::Curve;
    // With a blend length of 3 each handle is 1: the second control point lies 1 ahead of the
    // start, the third 1 before the joint. The piece therefore leaves along the old heading and
    // arrives along the new one.
    const float handle = blendLength * kBlendHandleShare;
    m_Curve.AddPoint(from);
    m_Curve.AddPoint(from + direction * handle);
    along += blendLength;
    D3DXVECTOR3 joint = nearest;
    // A looping new path wraps the distance in place: nearest point at 9, blend 3 and length 10
    // give 2, and that is what newDistance receives.
    if (!newPath->GetPosition(along, joint)) {
        LogPrintf("Error at function CPath::BuildIntermediatePath, failed to get additional position on new "
                  "path.\n");
        // Two control points are already in the curve; they are dropped so that no half-made blend
        // remains.
        Reset();
        return false;
    }
    // GetDirection belongs to the last position asked for, so this has to follow the GetPosition
    // call for the joint.
    m_Curve.AddPoint(joint - newPath->GetDirection() * handle);
    m_Curve.AddPoint(joint);
    newDistance = along;
    return true;
}

bool CPath::ResampleFrom(CPath& source, int count)
{
    if (count <= 2)
        return false;
    // Count points have count - 1 gaps: 5 points on length 8 lie at 0, 2, 4, 6 and 8. The count
    // test above also rules out a division by zero.
    const float step = source.GetLength() / static_cast<float>(count - 1);
    std::vector<D3DXVECTOR3> points;
    points.reserve(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        float at = static_cast<float>(i) * step;
        D3DXVECTOR3 point = source.m_CurrentPosition;
        // The answer is not needed: for a curve, polyline or line, a distance at or just past the
        // end still yields the end point.
        source.GetPosition(at, point);
        points.push_back(point);
    }
    if (source.m_bLoop)
        points.push_back(points.front());
    const bool built = BuildCustomPath(points);
    // Has to come after the build, which clears the loop flag.
    m_bLoop = source.m_bLoop;
    return built;
}
