// How units keep out of each other while they follow their paths: the overlap test,
// pushing a lower-priority unit aside, stepping round a blocking unit on an arc,
// steering past a unit that comes head-on, shrinking radii in a crowd, the speed
// overrides, and the unit's box and its frustum test.
#include "Units/Unit.h"

#include "Units/AnimationController.h"
#include "Units/UnitManager.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Object.h"
#include "Platform/Win32/Random.h"

#include <algorithm>
#include <cmath>

using namespace UnitMath;

namespace {

// After a step, ReactToCollisions looks for overlaps and either pushes the first unit found or
// takes the step back and starts an arc round it. CheckAvoidance and StepAvoid act earlier,
// turning away from an oncoming unit before the two touch. SlowDown, Stop, Detour and RestoreSpeed
// share one saved speed and two flags, so overrides do not stack and one call ends them all.
// KeepCollisionRadius uses the neighbours noted during detection to ease crowds. Ids settle who
// gives way: the higher id has priority.
constexpr float kRandMax = 32767.0f;
// A pushed unit ends this much beyond touching, so that the next test finds no overlap.
constexpr float kPushClearance = 1.01f;
constexpr float kPushedRest = 0.5f;
constexpr float kPriorityPause = 0.3f;
constexpr float kNearFactor = 2.0f;
// Head-on: facings within 20 degrees of opposite, the other within 10 degrees ahead.
constexpr float kHeadOnTolerance = 0.34906587f;
constexpr float kAheadTolerance = 0.17453294f;
constexpr float kAvoidRangeInRadii = 10.0f;
constexpr float kAvoidSeconds = 3.0f;
constexpr float kAvoidStrayInRadii = 3.0f;
// Collision radii shrink and grow by this fraction a second.
constexpr float kRadiusFactorRate = 0.25f;
// From a full factor of 1, at 0.25 a second, a crowded unit gets here after about 3.6 seconds.
constexpr float kCrowdedFactor = 0.1f;
constexpr float kCrowdedWait = 1.0f;
constexpr float kRecoverWait = 3.0f;
constexpr float kSlowDownLeast = 0.5f;
constexpr float kSlowDownRange = 0.25f;
constexpr float kDetourResolveSeconds = 10.0f;
constexpr float kArcSpanLeast = 0.5f;
constexpr float kArcSpanScaleLeast = 0.8f;
constexpr float kArcSpanScaleRange = 0.4f;

float RandomUnit()
{
    return static_cast<float>(crt::rand()) / kRandMax;
}

} // namespace

void CUnit::NoteNearUnit(CUnit* unit)
{
    // Set even when the unit is already listed: KeepCollisionRadius reads the flag as "someone is
    // near", while the list holds each neighbour once.
    m_bNearUnitSeen = true;
    if (std::find(m_NearUnits.begin(), m_NearUnits.end(), unit) == m_NearUnits.end())
        m_NearUnits.push_back(unit);
}

bool CUnit::DetectCollisions()
{
    // Filled in the manager's order, so the front entry used by the callers is the first overlap
    // found, not the nearest.
    m_CollidingUnits.clear();
    const int count = m_pManager != nullptr ? m_pManager->GetUnitCount() : 0;
    for (int index = 0; index < count; ++index) {
        CUnit* other = m_pManager->GetUnitAt(index);
        if (other == nullptr || other == this)
            continue;
        const float distance = HorizontalDistance(m_Position, other->m_Position);
        // Uses the full radii, not the collision radii. Two units of radius 0.5 count as near
        // below a distance of 2.
        if (distance < kNearFactor * (other->m_fRadius + m_fRadius))
            NoteNearUnit(other);
        if (distance < other->GetCollisionRadius() + GetCollisionRadius())
            m_CollidingUnits.push_back(other);
    }
    if (!m_CollidingUnits.empty()) {
        m_bCollisionDetected = true;
        return true;
    }
    // Only the change from stuck to free asks for the earlier animation; asking on every free
    // frame would keep restarting it.
    if (m_bInCollision) {
        m_bInCollision = false;
        m_bRestoreAnimation = true;
    }
    m_bCollisionDetected = false;
    return false;
}

void CUnit::ReactToCollisions(const StepStart& start)
{
    // The order matters: detection fills the list, then a push is tried, and only if that fails is
    // the step undone. StartResolve works on the same list.
    if (DetectCollisions() && !PushLowerPriority(m_CollidingUnits.front())) {
        RestoreStep(start);
        StartResolve(FrameTime() * m_fSpeed);
    }
}

bool CUnit::PushLowerPriority(CUnit* other)
{
    // A unit with the lower id never pushes; it has to go round instead.
    if (other == nullptr || !m_bPushLowerPriorityFromPath || m_Id < other->m_Id)
        return false;
    const D3DXVECTOR3 toOther = Horizontal(other->m_Position - m_Position);
    const float distance = D3DXVec3Length(&toOther);
    const D3DXVECTOR3 along = Normalised(toOther);
    const D3DXVECTOR3 forward = Normalised(Horizontal(m_Direction));
    const float theta = UnitMath::AngleBetween(forward, along);
    // This is the right-hand side of the heading, flipped when the other stands to the left, so
    // the other is pushed towards the side it is already on.
    D3DXVECTOR3 side(forward.y, -forward.x, 0.0f);
    if (UnitMath::AngleBetween(side, along) > kHalfPi)
        side = -side;
    const float ahead = std::cos(theta) * distance;
    const float clear = kPushClearance * (other->m_fRadius + m_fRadius);
    // Keeps the other's distance ahead and finds the sideways part that makes the total equal to
    // clear. With radii of 0.5, clear is 1.01; at 0.6 ahead, aside is about 0.81. The bound at 0
    // avoids the root of a negative number.
    const float aside = std::sqrt(std::max(0.0f, clear * clear - ahead * ahead));
    D3DXVECTOR3 place = m_Position + forward * ahead + side * aside;
    place.z = m_Position.z;
    return other->AcceptPushedPosition(place);
}

bool CUnit::AcceptPushedPosition(D3DXVECTOR3 point)
{
    TakeSurfaceHeight(point);
    // Tested before any member changes, so a refused push leaves this unit as it was and the
    // pusher falls back to resolving.
    if (IsOccupied(point))
        return false;
    m_Position = point;
    m_State = UnitState::Moving;
    // The old path no longer starts where the unit stands, so destination and path progress are
    // dropped together.
    m_Destination = NoPoint();
    m_fPauseUntil = Now() + kPushedRest;
    m_fPathPosition = 0.0f;
    m_fResolveTimeLeft = 0.0f;
    UpdateTransform(m_Position.z);
    return true;
}

int CUnit::GetSideOf(const CUnit& other)
{
    const D3DXVECTOR3 toOther = other.m_Position - m_Position;
    const D3DXVECTOR3 right(m_Direction.y, -m_Direction.x, 0.0f);
    // Stored as well as returned, since StepAvoid reads it later. Facing +y, right is +x; another
    // unit at (-1, 1) lies 135 degrees from it and counts as left.
    m_AvoidSide = UnitMath::AngleBetween(toOther, right) > kHalfPi ? kAvoidLeft : kAvoidRight;
    return m_AvoidSide;
}

void CUnit::StartResolve(float step)
{
    if (m_CollidingUnits.empty())
        return;
    CUnit* other = m_CollidingUnits.front();
    // A unit that is not moving may already be going round something, so its stored side is reused
    // instead of choosing a new one.
    const int side = other->m_State == UnitState::Moving ? GetSideOf(*other) : other->m_AvoidSide;
    bool resolved = false;
    if (m_bAllowPriorityWhileResolving && other->m_Id > m_Id) {
        // Against a higher id the arc is built with a step of 0: the unit stays at its start and
        // pauses while the other passes.
        resolved = ResolveAround(*other, side, 0.0f);
        m_fPauseUntil = Now() + kPriorityPause;
    } else {
        resolved = ResolveAround(*other, side, step);
    }
    m_State = UnitState::Resolve;
    // Must read m_bInCollision before the assignment below overwrites it: the restore is wanted
    // only if the unit was stuck until now.
    if (m_bInCollision && resolved)
        m_bRestoreAnimation = true;
    m_bInCollision = !resolved;
}

bool CUnit::ResolveAround(const CUnit& other, int side, float step)
{
    m_fPathPosition = 0.0f;
    const float alpha = UnitMath::AngleBetween(m_Direction, other.m_Position - m_Position);
    // The arc is longest for a blocker straight ahead: alpha 0 gives pi, scaled at random by 0.8
    // to 1.2, so about 2.5 to 3.8 radians. From about 75 degrees on, the least span of 0.5 applies
    // before scaling.
    const float span = (kArcSpanScaleLeast + kArcSpanScaleRange * RandomUnit()) *
                       std::max(kArcSpanLeast, kPi - 2.0f * alpha);
    m_Path.BuildArcPath(m_Position, other.m_Position, side, span);
    // A unit standing still would need for ever; it leaves the state at its next step.
    m_fResolveTimeLeft = m_fSpeed > 0.0f ? m_Path.GetArcRadius() * span / m_fSpeed * 0.5f : 0.0f;
    // Saved after the arc is built, so a blocked trial step is undone but the unit keeps the new
    // path.
    const StepStart start = SaveStep();
    m_fPathPosition = step;
    if (!m_Path.GetPosition(m_fPathPosition, m_Position)) {
        RestoreStep(start);
        return false;
    }
    m_Direction = m_Path.GetDirection();
    const int count = m_pManager != nullptr ? m_pManager->GetUnitCount() : 0;
    for (int index = 0; index < count; ++index) {
        const CUnit* unit = m_pManager->GetUnitAt(index);
        if (unit == nullptr || unit == this)
            continue;
        // The blocker is tested too, and with full radii, so success means the first step on the
        // arc is clear of every unit in the manager's list.
        if (HorizontalDistance(unit->m_Position, m_Position) < unit->m_fRadius + m_fRadius) {
            RestoreStep(start);
            return false;
        }
    }
    return true;
}

bool CUnit::CanAvoid(const CUnit& other) const
{
    const float facing = UnitMath::AngleBetween(m_Direction, other.m_Direction);
    // Headings 170 degrees apart are 10 off opposite and pass; 155 degrees apart are 25 off and
    // fail.
    if (std::fabs(facing - kPi) > kHeadOnTolerance)
        return false;
    if (UnitMath::AngleBetween(m_Direction, Normalised(other.m_Position - m_Position)) > kAheadTolerance)
        return false;
    // Measured in this unit's own radius, so of two units with different sizes the larger may
    // react first.
    return Distance(m_Position, other.m_Position) <= kAvoidRangeInRadii * m_fRadius;
}

CUnit* CUnit::FindUnitToAvoid() const
{
    if (!m_bAllowAvoidingCollisions || m_pManager == nullptr)
        return nullptr;
    CUnit* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (int index = 0; index < m_pManager->GetUnitCount(); ++index) {
        CUnit* other = m_pManager->GetUnitAt(index);
        // Both units must allow avoidance, because the manoeuvre relies on each of them turning.
        if (other == nullptr || other == this || !other->m_bAllowAvoidingCollisions || !CanAvoid(*other))
            continue;
        const float distance = Distance(m_Position, other->m_Position);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = other;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void CUnit::CheckAvoidance()
{
    if (m_State != UnitState::Moving)
        return;
    CUnit* other = FindUnitToAvoid();
    if (other == nullptr)
        return;
    m_State = UnitState::Avoid;
    // The unit with the higher id chooses for both, as GetSideOf also stores its own side. Facing
    // each other with the same side value, they turn the same way by their own sense and so move
    // apart.
    if (m_Id > other->m_Id)
        other->m_AvoidSide = GetSideOf(*other);
    m_fAvoidUntil = Now() + kAvoidSeconds;
}

void CUnit::StepAvoid(bool react)
{
    const float turn = FrameTime() * m_fRotationSpeed;
    // Turns only while someone is still to be avoided; after that the unit walks straight on until
    // the manoeuvre ends.
    if (FindUnitToAvoid() != nullptr) {
        if (m_AvoidSide == kAvoidRight)
            TurnLeft(turn);
        else
            TurnRight(turn);
    }
    const StepStart start = SaveStep();
    const float step = FrameTime() * m_fSpeed;
    // The path position runs on although the unit leaves the path: the point there is what
    // straying is measured against.
    m_fPathPosition += step;
    D3DXVECTOR3 onPath = m_Position;
    m_Path.GetPosition(m_fPathPosition, onPath);
    m_Direction = Normalised(m_Direction);
    m_Position += m_Direction * step;
    // Measured before ReactToCollisions, which may put the unit back. With a radius of 0.5 the
    // limit is 1.5.
    const bool strayed = Distance(m_Position, onPath) > kAvoidStrayInRadii * m_fRadius;
    if (react)
        ReactToCollisions(start);
    if (strayed || Now() > m_fAvoidUntil) {
        // Without a destination the next step plans afresh from where the unit stands.
        m_Destination = NoPoint();
        m_State = UnitState::Moving;
        m_fPathPosition = 0.0f;
        m_fAvoidUntil = 0.0f;
    }
}

void CUnit::KeepCollisionRadius()
{
    const float change = FrameTime() * kRadiusFactorRate;
    const bool crowded = m_bNearUnitSeen || m_State == UnitState::Resolve;
    m_fCollisionRadiusFactor += crowded ? -change : change;
    if (m_fCollisionRadiusFactor < kCrowdedFactor) {
        // The timer holds a deadline and 0 means off. It is set once, as renewing it each frame
        // would keep it from ever passing.
        if (m_fShrinkTimer < kEpsilon)
            m_fShrinkTimer = Now() + kCrowdedWait;
    } else {
        m_fShrinkTimer = 0.0f;
    }
    m_fCollisionRadiusFactor = std::clamp(m_fCollisionRadiusFactor, 0.0f, 1.0f);
    if (m_fRecoverUntil <= kEpsilon && m_fShrinkTimer > kEpsilon && Now() > m_fShrinkTimer) {
        m_fShrinkTimer = 0.0f;
        // If a noted neighbour already has its speed held, this unit keeps its pace, so that one
        // of them gets ahead.
        const bool neighbourHeld = std::any_of(m_NearUnits.begin(), m_NearUnits.end(),
                                               [](const CUnit* unit) { return unit->m_bSpeedHeld; });
        if (!neighbourHeld) {
            // Slows to between 0.5 and 0.75 of the current speed, unless an override or detour is
            // already active.
            SlowDown(kSlowDownLeast + kSlowDownRange * RandomUnit());
            m_fRecoverUntil = Now() + kRecoverWait;
        }
    }
    // Recovery needs both the wait to be over and nobody near; then the radius returns to full at
    // once instead of growing back.
    if (m_fRecoverUntil > kEpsilon && Now() > m_fRecoverUntil && !m_bNearUnitSeen) {
        m_fRecoverUntil = 0.0f;
        m_fCollisionRadiusFactor = 1.0f;
        RestoreSpeed();
    }
}

void CUnit::SlowDown(float factor)
{
    // A second slow-down is ignored; otherwise the reduced speed would be saved as the normal one.
    if (m_bSpeedHeld || m_bDetourActive)
        return;
    m_fSavedSpeed = m_fSpeed;
    m_bSpeedHeld = true;
    m_fSpeed *= factor;
}

void CUnit::Stop()
{
    if (m_bDetourActive)
        return;
    // Stopping may follow a slow-down, so the first saved speed is kept: 2 slowed to 1 and then
    // stopped still restores to 2.
    if (!m_bSpeedHeld)
        m_fSavedSpeed = m_fSpeed;
    m_bSpeedHeld = true;
    m_fSpeed = 0.0f;
}

void CUnit::RestoreSpeed()
{
    if (m_bSpeedHeld)
        m_fSpeed = m_fSavedSpeed;
    // A detour replaced the path, so a new one to the unchanged destination is built from where
    // the unit is now. With no override active, the whole call changes nothing.
    if (m_bDetourActive) {
        m_Path.BuildPathToPosition(m_Position, m_Destination);
        m_State = UnitState::Moving;
        m_fPathPosition = 0.0f;
    }
    m_bSpeedHeld = false;
    m_bDetourActive = false;
}

void CUnit::Detour(const D3DXVECTOR3& offset)
{
    if (m_bDetourActive)
        return;
    const D3DXVECTOR3 first = m_Position + offset;
    // Three points in a straight line along the heading, shifted by the offset, so the unit walks
    // parallel to its old course.
    m_Path.BuildCustomPath({first, first + m_Direction, first + 2.0f * m_Direction});
    m_bDetourActive = true;
    m_State = UnitState::Resolve;
    m_fPathPosition = 0.0f;
    m_fResolveTimeLeft = kDetourResolveSeconds;
}

void CUnit::UpdateBoundingBox()
{
    if (m_pMeshObject == nullptr)
        return;
    D3DXVECTOR3 low = m_pMeshObject->GetLocalBoundingBoxMin();
    D3DXVECTOR3 high = m_pMeshObject->GetLocalBoundingBoxMax();
    // Half the growth goes to each side, keeping the centre: an extent of 2 at scale 1.5 grows by
    // 0.5 at either end, to 3.
    const D3DXVECTOR3 grow = (high - low) * (m_fBoundingBoxScale - 1.0f) / 2.0f;
    low -= grow;
    high += grow;
    m_BoundingBoxCorners = {D3DXVECTOR3(low.x, low.y, low.z),    D3DXVECTOR3(high.x, low.y, low.z),
                            D3DXVECTOR3(high.x, high.y, low.z),  D3DXVECTOR3(low.x, high.y, low.z),
                            D3DXVECTOR3(low.x, low.y, high.z),   D3DXVECTOR3(high.x, low.y, high.z),
                            D3DXVECTOR3(high.x, high.y, high.z), D3DXVECTOR3(low.x, high.y, high.z)};
}

bool CUnit::TestFrustum() const
{
    return TestFrustum(Camera::GetAppliedFrustumPlanes());
}

bool CUnit::TestFrustum(const FrustumPlaneSet& planes) const
{
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    if (m_pDummyObject != nullptr)
        world = m_pDummyObject->GetWorldMatrix();
    std::array<D3DXVECTOR3, 8> corners;
    for (size_t index = 0; index < corners.size(); ++index)
        D3DXVec3TransformCoord(&corners[index], &m_BoundingBoxCorners[index], &world);
    for (const FrustumPlane& plane : planes) {
        // The box is rejected only when all its corners are on the outer side of one plane. A box
        // near a frustum corner can therefore pass without being visible, but a visible one is not
        // rejected.
        const bool someInside = std::any_of(corners.begin(), corners.end(), [&plane](const D3DXVECTOR3& c) {
            return plane[0] * c.x + plane[1] * c.y + plane[2] * c.z + plane[3] > 0.0f;
        });
        if (!someInside)
            return false;
    }
    return true;
}

bool CUnit::LyingInFrustum() const
{
    // With culling on, the stored result is used; otherwise it is worked out now from the camera
    // planes last applied.
    return m_bUseFrustumCulling ? m_bInFrustum : TestFrustum();
}

void CUnit::SetUsageFrustumCulling(bool on)
{
    m_bUseFrustumCulling = on;
    if (on)
        return;
    // Culling may have hidden the mesh or stopped its skinning, and with it off nothing else here
    // would undo that.
    if (m_pMeshObject != nullptr)
        m_pMeshObject->SetVisible(true, true);
    m_pAnimationController->SetSkinningEnabled(true);
}
