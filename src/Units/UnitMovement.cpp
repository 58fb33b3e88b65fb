// How a unit travels along its path: the speed profile, building a path to a
// destination, and the steps its script calls once a frame.
#include "Units/Unit.h"

#include "Units/SpeedProfile.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>
#include <cmath>

using namespace UnitMath;

namespace {

// Lower bound for both profile distances. UpdateSpeed divides by one of them, so a zero or
// negative setting must not get through.
constexpr float kMinimumProfileLength = 0.1f;
constexpr float kFailureMarkerSize = 10.0f;
const D3DXCOLOR kFailureColour(1.0f, 0.0f, 0.0f, 1.0f);

// Height is left out because the surface may change z. A destination cleared to NoPoint() differs
// from any ordinary point, which is how clearing it forces a new path.
bool DiffersHorizontally(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::fabs(a.x - b.x) > kEpsilon || std::fabs(a.y - b.y) > kEpsilon;
}

} // namespace

// The stepping methods call this before they test for a pause, so the collision flag is cleared
// and the speed goes on changing while the unit waits.
void CUnit::UpdateSpeed()
{
    m_bCollisionDetected = false;
    if (!m_bUseAcceleration)
        return;
    if (m_AccelerationType == AccelerationType::Automatic) {
        m_fSpeed = SpeedProfile(m_fMaxSpeed, m_fMinSpeed, m_fAccelerationDist, m_fDecelerationDist,
                                m_fPathPosition, m_Path.GetLength());
        return;
    }
    if (m_fSpeed == m_fDestSpeed)
        return;
    const bool slowing = m_fSpeed > m_fDestSpeed;
    const float length = slowing ? m_fDecelerationDist : m_fAccelerationDist;
    const float range = m_fMaxSpeed - m_fMinSpeed;
    // In manual mode the speed change per second is half the squared speed range over the
    // distance. With limits 2 and 6, a distance of 4 and a frame of 0.1, the change is 0.5 / 4 *
    // 16 * 0.1 = 0.2.
    const float change = std::fabs(0.5f / length * range * range * FrameTime());
    // Clamping to the target makes the speed land on it exactly, which the equality test above
    // relies on to stop.
    m_fSpeed =
        slowing ? std::max(m_fSpeed - change, m_fDestSpeed) : std::min(m_fSpeed + change, m_fDestSpeed);
}

void CUnit::SetUseAcceleration(bool on)
{
    // UpdateSpeed leaves the speed alone once acceleration is off, so the unit would keep whatever
    // partial speed it had. Only the change from on to off does this; switching off twice keeps a
    // speed set in between.
    if (m_bUseAcceleration && !on)
        m_fSpeed = m_fMaxSpeed;
    m_bUseAcceleration = on;
}

void CUnit::SetAccelerationDist(float distance)
{
    m_fAccelerationDist = std::max(distance, kMinimumProfileLength);
}

void CUnit::SetDecelerationDist(float distance)
{
    m_fDecelerationDist = std::max(distance, kMinimumProfileLength);
}

// An unknown name leaves the current type in force.
bool CUnit::SetAccelerationType(const std::string& type)
{
    if (type == "Automatic") {
        m_AccelerationType = AccelerationType::Automatic;
    } else if (type == "Manual") {
        m_AccelerationType = AccelerationType::Manual;
    } else {
        LogPrintf(
            "Error at function CUnit::SetAccelerationType, bad acceleration type, only valid values are "
            "(Automatic, Manual).\n");
        return false;
    }
    return true;
}

void CUnit::SetGetPositionFromSurface(bool on)
{
    m_bPositionFromSurface = on;
    m_Path.SetUseSurface(on);
}

// Every kind starts at the present position, so after a success the caller has to set
// m_fPathPosition back to 0. Net and Line read m_Destination, Round its own centre and end; these
// must be stored before the call.
bool CUnit::RebuildPath(PathKind kind)
{
    switch (kind) {
    case PathKind::Net:
        return m_Path.BuildPathToPosition(m_Position, m_Destination);
    case PathKind::Line:
        return m_Path.BuildLinePath(m_Position, m_Destination);
    case PathKind::Round:
        return m_Path.BuildRoundPath(m_Position, m_RoundPathCentre, m_RoundPathEnd);
    }
    return false;
}

bool CUnit::BuildPath(const D3DXVECTOR3& point)
{
    // The point already headed for counts as success, and progress along the existing path is
    // kept.
    if (!DiffersHorizontally(point, m_Destination))
        return true;
    m_Destination = point;
    m_bArrived = false;
    if (!RebuildPath(PathKind::Net)) {
        // Clearing the destination lets a later call with the same point try again instead of
        // returning true above.
        m_Destination = NoPoint();
        return false;
    }
    m_State = UnitState::Moving;
    m_fPathPosition = 0.0f;
    return true;
}

bool CUnit::StepPaused()
{
    // Zero means no pause is set; any other value is the time at which it ends. The call that
    // finds the time reached clears it and lets the unit move in the same frame.
    if (m_fPauseUntil == 0.0f)
        return false;
    if (Now() < m_fPauseUntil)
        return true;
    m_fPauseUntil = 0.0f;
    return false;
}

bool CUnit::Advance()
{
    // GetPosition writes m_Position, and the direction is read only after it. A false result tells
    // the step methods that the path has run out.
    m_fPathPosition += FrameTime() * m_fSpeed;
    const bool onPath = m_Path.GetPosition(m_fPathPosition, m_Position);
    m_Direction = m_Path.GetDirection();
    return onPath;
}

void CUnit::StepMoving(const D3DXVECTOR3& end, bool react, bool checkAvoidance)
{
    // Taken before Advance changes the position and direction, so that ReactToCollisions is given
    // the state from before the step.
    const StepStart start = SaveStep();
    if (!Advance()) {
        m_Position = end;
        m_bArrived = true;
        m_fPathPosition = 0.0f;
    }
    if (!react)
        return;
    ReactToCollisions(start);
    if (checkAvoidance)
        CheckAvoidance();
}

// Follows the temporary path of a collision response until it ends or its time runs out, then
// rebuilds the path of the given kind and returns to Moving.
void CUnit::StepResolve(PathKind kind, bool react)
{
    const StepStart start = SaveStep();
    if (!Advance()) {
        // The arc is behind the unit: back onto a path to where it was going.
        if (!RebuildPath(kind)) {
            m_State = UnitState::Moving;
            m_bArrived = false;
            if (kind == PathKind::Round)
                ClearRoundPath();
        }
        m_fPathPosition = 0.0f;
        // With the time at zero, the subtraction below cannot leave it positive, so this same call
        // goes on to the final rebuild and the return to Moving.
        m_fResolveTimeLeft = 0.0f;
    }
    if (react)
        ReactToCollisions(start);
    m_fResolveTimeLeft -= FrameTime();
    if (m_fResolveTimeLeft > 0.0f)
        return;
    const bool rebuilt = RebuildPath(kind);
    m_State = UnitState::Moving;
    m_fPathPosition = 0.0f;
    m_fResolveTimeLeft = 0.0f;
    // A cleared destination makes the next FollowPath or MoveTo see a new target and build from
    // wherever the unit then stands. A round path keeps its centre and end and continues on the
    // path just built.
    if (kind != PathKind::Round && rebuilt)
        m_Destination = NoPoint();
    if (kind == PathKind::Round && !rebuilt)
        ClearRoundPath();
}

void CUnit::ClearRoundPath()
{
    m_RoundPathCentre = NoPoint();
    m_RoundPathEnd = NoPoint();
}

void CUnit::ReportPathFailure(const D3DXVECTOR3& requested)
{
    if (m_bDebugOutput) {
        m_DebugStrings.emplace_back("___Debug_Error: Failed to build path");
        CDebugInfo& overlay = *CDebugInfo::GetInstance();
        CPath::DrawMarker(overlay, m_Position, kFailureColour, kFailureMarkerSize);
        CPath::DrawMarker(overlay, requested, kFailureColour, kFailureMarkerSize);
        overlay.DrawLine(m_Position, requested, kFailureColour);
    }
    // The cleared destination makes the next FollowPath call try again, and the unit counts as
    // arrived although it has not moved.
    m_Destination = NoPoint();
    m_bArrived = true;
}

// To be called once a frame with the same point. The call that brings a new point only builds the
// path; movement starts with the next one. A failed build returns before the transform is updated.
void CUnit::FollowPath(const D3DXVECTOR3& point)
{
    UpdateSpeed();
    if (StepPaused())
        return;
    const float previousHeight = m_Position.z;
    const bool react = !GetUnitCollisionsEnabled();
    if (react)
        KeepCollisionRadius();
    else
        m_fCollisionRadiusFactor = 1.0f;
    m_bNearUnitSeen = false;
    m_NearUnits.clear();
    if (DiffersHorizontally(point, m_Destination)) {
        m_Destination = point;
        m_bArrived = false;
        if (!RebuildPath(PathKind::Net)) {
            ReportPathFailure(point);
            return;
        }
        m_fPathPosition = 0.0f;
        m_State = UnitState::Moving;
    } else if (m_State == UnitState::Moving) {
        StepMoving(m_Destination, react, true);
    } else if (m_State == UnitState::Resolve) {
        StepResolve(PathKind::Net, react);
    } else if (m_State == UnitState::Avoid) {
        StepAvoid(react);
    }
    UpdateTransform(previousHeight);
}

void CUnit::MoveTo(const D3DXVECTOR3& point)
{
    if (point.x == m_Position.x && point.y == m_Position.y) {
        m_bArrived = true;
        return;
    }
    StepTowardTarget(PathKind::Line, point, point);
}

void CUnit::FollowRoundPath(const D3DXVECTOR3& centre, const D3DXVECTOR3& end)
{
    StepTowardTarget(PathKind::Round, centre, end);
}

// Shared by MoveTo and FollowRoundPath. As in FollowPath, a new target costs one call that builds
// without moving, but a failed build leaves m_bArrived false.
void CUnit::StepTowardTarget(PathKind kind, const D3DXVECTOR3& target, const D3DXVECTOR3& end)
{
    UpdateSpeed();
    // Avoidance is not stepped here, so a unit left in that state by FollowPath would match no
    // branch below and stand still.
    if (m_State == UnitState::Avoid)
        m_State = UnitState::Moving;
    if (StepPaused())
        return;
    const float previousHeight = m_Position.z;
    const bool round = kind == PathKind::Round;
    // The comparison is exact. A round path is new if any coordinate of its centre or end changed,
    // a line only if x or y did.
    const bool newTarget = round ? !(target == m_RoundPathCentre) || !(end == m_RoundPathEnd)
                                 : target.x != m_Destination.x || target.y != m_Destination.y;
    if (newTarget) {
        if (round) {
            m_RoundPathCentre = target;
            m_RoundPathEnd = end;
        } else {
            m_Destination = target;
        }
        m_bArrived = false;
        if (!RebuildPath(kind)) {
            if (round)
                ClearRoundPath();
            else
                m_Destination = NoPoint();
            return;
        }
        m_fPathPosition = 0.0f;
        m_State = UnitState::Moving;
    } else if (m_State == UnitState::Moving) {
        StepMoving(round ? m_RoundPathEnd : m_Destination, true, false);
    } else if (m_State == UnitState::Resolve) {
        StepResolve(kind, true);
    }
    UpdateTransform(previousHeight);
}

// Travels the path already held by m_Path, without a destination, a pause or collision handling.
void CUnit::Move()
{
    UpdateSpeed();
    m_State = UnitState::Moving;
    const float previousHeight = m_Position.z;
    float distance = m_fPathPosition + FrameTime() * m_fSpeed;
    // GetPosition works on a copy, so running off the path leaves the unit at its last place.
    D3DXVECTOR3 point = m_Position;
    if (m_Path.GetPosition(distance, point)) {
        m_Position = point;
        m_Direction = m_Path.GetDirection();
        m_bArrived = false;
    } else {
        m_bArrived = true;
    }
    m_fPathPosition = distance;
    UpdateTransform(previousHeight);
}
