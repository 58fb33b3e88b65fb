// How a unit turns its place, facing, scale and user angles into its dummy's matrix,
// takes its height from the surface, turns, and is placed directly.
#include "Units/Unit.h"

#include "Units/SpeedProfile.h"
#include "Units/UnitManager.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Nature/SurfaceNet.h"
#include "Platform/Win32/Random.h"

#include <cmath>

using namespace UnitMath;

namespace {

constexpr float kRandMax = 32767.0f;
constexpr int kRandomPositionTries = 10;
constexpr int kRandomSurfaceTries = 5;

D3DXMATRIX Identity()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return identity;
}

// D3DXMatrixInverse returns null for a matrix without an inverse, such as one with zero scale. The
// identity then stands in, so Link and Unlink still get a defined matrix.
D3DXMATRIX Inverse(const D3DXMATRIX& matrix)
{
    D3DXMATRIX inverse;
    if (D3DXMatrixInverse(&inverse, nullptr, &matrix) == nullptr)
        D3DXMatrixIdentity(&inverse);
    return inverse;
}

// The turn length and the progress through it of a profiled turn that began at heading
// `start`, both measured the short way round.
void TurnProgress(float start, float target, float angle, float& length, float& progress)
{
    // Brings a difference taken across the seam back into range: from 6 to 0.3 it is -5.7, which
    // becomes about 0.583.
    const auto wrap = [](float x) {
        if (x > kTwoPi)
            x -= kTwoPi;
        if (x < 0.0f)
            x += kTwoPi;
        return x;
    };
    // A gap of pi or more means the short way crosses the seam. From 6 to 0.5 the gap is 5.5, so
    // the length is 2pi - 5.5, about 0.783, and an angle of 6.2 is 0.2 into the turn.
    if (target < start) {
        const bool direct = start - target < kPi;
        length = direct ? start - target : kTwoPi - (start - target);
        progress = direct ? angle - target : wrap(angle - start);
    } else {
        const bool direct = target - start < kPi;
        length = direct ? target - start : kTwoPi - (target - start);
        progress = direct ? angle - start : wrap(angle - target);
    }
}

} // namespace

// The result of IsValidPosition is ignored here. Callers that must refuse a point off the surface
// test it themselves.
void CUnit::TakeSurfaceHeight(D3DXVECTOR3& point) const
{
    if (m_bPositionFromSurface && m_pSurfaceNet != nullptr)
        m_pSurfaceNet->IsValidPosition(point.x, point.y, point);
}

// Brings height, facing and matrix into line with m_Position and m_Direction. Callers that move
// the unit save the old z first, because it is the base for the height limit; passing the current
// z after the height has been taken leaves nothing to limit.
void CUnit::UpdateTransform(float previousHeight)
{
    TakeSurfaceHeight(m_Position);
    m_Direction = Normalised(m_Direction);
    m_fAngle = RotateTowards(Heading(m_Direction));
    if (m_bPositionFromSurface) {
        // With a frame of 0.1 and a change speed of 2 the limit is 0.2, so a step in the surface
        // from 1 to 1.5 puts the unit at 1.2 and the rest follows in later frames.
        const float limit = FrameTime() * m_fZPosChangeSpeed;
        const float change = m_Position.z - previousHeight;
        if (change != 0.0f && std::fabs(change) > limit)
            m_Position.z = previousHeight + std::copysign(limit, change);
    }
    WriteMatrix();
}

void CUnit::WriteMatrix()
{
    if (m_pDummyObject == nullptr)
        return;
    D3DXMATRIX userRotation, heading, scaling, translation;
    // D3DX takes yaw about y first, then pitch about x, then roll about z, hence the order y, x,
    // z.
    D3DXMatrixRotationYawPitchRoll(&userRotation, m_UserAngles.y, m_UserAngles.x, m_UserAngles.z);
    // FLT_MAX marks an angle that has not been set yet.
    D3DXMatrixRotationZ(&heading, m_fAngle == FLT_MAX ? 0.0f : m_fAngle);
    D3DXMatrixScaling(&scaling, m_fScale, m_fScale, m_fScale);
    D3DXMatrixTranslation(&translation, m_Position.x, m_Position.y, m_Position.z);
    // D3DX matrices apply from left to right: scale, the user's own rotation, the heading, then
    // the move into place. With the translation earlier, the rotation would swing the unit around
    // the origin.
    m_pDummyObject->SetLocalMatrix(scaling * (userRotation * heading) * translation);
}

float CUnit::RotateTowards(float target)
{
    if (!m_bUseSmoothRotation) {
        m_fAngle = target;
        return m_fAngle;
    }
    float rate = m_fRotationSpeed;
    if (m_bUseAcceleration && m_bUseRotAcceleration) {
        // Equal limits leave no range to interpolate over: the top rate holds.
        const float range = m_fMaxSpeed - m_fMinSpeed;
        // Ties the turn rate to the travel speed. With speeds from 2 to 6, a speed of 3 gives t =
        // 0.25, and rotation limits of 1 and 5 then give a rate of 2.
        const float t = range != 0.0f ? (m_fSpeed - m_fMinSpeed) / range : 1.0f;
        rate = Lerp(m_fMinRotSpeed, m_fMaxRotSpeed, t);
    }
    // A unit without an angle takes the target at once, as there is nothing to turn from.
    if (m_fAngle == FLT_MAX)
        m_fAngle = target;
    // TurnShortWay may leave the angle one step outside [0, 2pi); a single correction is enough to
    // bring it back.
    m_fAngle = WrapOnce(m_fAngle);
    target = WrapOnce(target);
    const float step = FrameTime() * rate;
    const float difference = std::fabs(target - m_fAngle);
    // The second test catches a target just across the seam. From 6.2 to 0.1 the plain difference
    // is 6.1 but the short way only about 0.183, so a step of 0.3 has to stop at the target and
    // not pass it.
    if (step >= difference || step >= kTwoPi - difference)
        m_fAngle = target;
    else
        m_fAngle = TurnShortWay(target, step);
    return m_fAngle;
}

// Steps through the seam when the gap is pi or more and does not wrap the result. From 6 toward 1
// a step of 0.5 gives 6.5, which the next WrapOnce turns into about 0.217. The clamps stop a
// direct turn from passing the target.
float CUnit::TurnShortWay(float target, float step)
{
    float angle = m_fAngle;
    if (target < angle) {
        if (angle - target >= kPi) {
            angle += step;
        } else {
            angle -= step;
            if (angle < target)
                angle = target;
        }
    } else if (target > angle) {
        if (target - angle >= kPi) {
            angle -= step;
        } else {
            angle += step;
            if (angle > target)
                angle = target;
        }
    }
    return angle;
}

// The caller must have stored m_TurnStartDirection, since the speed profile is laid over the whole
// turn from that heading to the target.
float CUnit::RotateTowardsProfiled(float target)
{
    if (!m_bUseRotAcceleration)
        return RotateTowards(target);
    if (m_fAngle == FLT_MAX)
        m_fAngle = target;
    m_fAngle = WrapOnce(m_fAngle);
    target = WrapOnce(target);
    // Within one frame at m_fRotationSpeed the angle is set to the target itself, so the turn ends
    // on an exact value.
    if (std::fabs(target - m_fAngle) <= FrameTime() * m_fRotationSpeed) {
        m_fAngle = target;
        return m_fAngle;
    }
    float length = 0.0f;
    float progress = 0.0f;
    TurnProgress(Heading(m_TurnStartDirection), target, m_fAngle, length, progress);
    const float rate = std::fabs(SpeedProfile(m_fMaxRotSpeed, m_fMinRotSpeed, m_fRotAccelerationDist,
                                              m_fRotDecelerationDist, progress, length));
    m_fAngle = TurnShortWay(target, FrameTime() * rate);
    return m_fAngle;
}

bool CUnit::FinishTurn()
{
    const float heading = Heading(m_Direction);
    m_fAngle = RotateTowardsProfiled(heading);
    WriteMatrix();
    // Exact comparison works because the rotation methods assign the target itself at the end, and
    // Heading already lies in [0, 2pi), where WrapOnce changes nothing.
    if (m_fAngle != heading)
        return false;
    // Cleared so that the next turn records a start of its own.
    m_TurnStartDirection = NoPoint();
    return true;
}

// Meant to be called each frame until it returns true. A point equal to the unit's position gives
// no direction and counts as done.
bool CUnit::TurnTo(const D3DXVECTOR3& point)
{
    if (point == m_Position)
        return true;
    // Recorded by the first call of a turn only, before m_Direction is overwritten with the goal;
    // later calls would otherwise measure from the goal itself.
    if (IsNoPoint(m_TurnStartDirection))
        m_TurnStartDirection = Normalised(Horizontal(m_Direction));
    m_Direction = Normalised(Horizontal(point - m_Position));
    return FinishTurn();
}

bool CUnit::TurnToPathDirection(const D3DXVECTOR3& point)
{
    if (point.x != m_Destination.x || point.y != m_Destination.y) {
        m_Destination = point;
        m_bArrived = false;
        if (!m_Path.BuildPathToPosition(m_Position, m_Destination)) {
            m_Destination = NoPoint();
            // Without a path there is nothing to turn to, so the turn is reported as finished,
            // while the cleared destination lets a later call build again.
            return true;
        }
        m_State = UnitState::Moving;
    }
    // The turn is measured from the facing the unit had before it looked along the path.
    if (IsNoPoint(m_TurnStartDirection))
        m_TurnStartDirection = Normalised(Horizontal(m_Direction));
    // Looks one unit along the path. The place goes into a local copy, so the unit turns without
    // moving.
    float distance = 1.0f;
    D3DXVECTOR3 onPath = m_Position;
    if (m_Path.GetPosition(distance, onPath))
        m_Direction = Normalised(Horizontal(m_Path.GetDirection()));
    return FinishTurn();
}

void CUnit::TurnToPositionAtOnce(const D3DXVECTOR3& point)
{
    if (point == m_Position)
        return;
    m_Direction = Normalised(D3DXVECTOR3(point.x - m_Position.x, point.y - m_Position.y, 0.0f));
    // Setting the angle directly bypasses the rotation speed, so the whole turn shows in this
    // call.
    m_fAngle = Heading(m_Direction);
    WriteMatrix();
}

void CUnit::TurnByAngle(float angle)
{
    m_Direction = Normalised(RotatedAboutZ(m_Direction, angle));
    UpdateTransform(m_Position.z);
}

// Changes only the direction; the matrix follows at the next UpdateTransform, unlike TurnByAngle,
// which calls it at once.
void CUnit::TurnLeft(float angle)
{
    m_Direction = Normalised(RotatedAboutZ(m_Direction, angle));
}

void CUnit::TurnRight(float angle)
{
    m_Direction = Normalised(RotatedAboutZ(m_Direction, -angle));
}

bool CUnit::IsOccupied(const D3DXVECTOR3& point)
{
    // A unit without a manager finds every point free.
    return m_pManager != nullptr && m_pManager->IsPositionOccupied(point, this);
}

// Occupancy is tested first, then the surface, whose check also fills in the height. On either
// failure the unit stays where it was.
bool CUnit::SetPosition(const D3DXVECTOR3& point)
{
    const char* error = nullptr;
    D3DXVECTOR3 placed = point;
    if (IsOccupied(point))
        error =
            "Error in function Unit:SetPosition. Failed to set new position, position already occupied.\n";
    else if (m_bPositionFromSurface && m_pSurfaceNet != nullptr &&
             !m_pSurfaceNet->IsValidPosition(point.x, point.y, placed))
        error = "Error in function Unit:SetPosition. Trying to set incorrect position. Position must be on "
                "surface\n";
    if (error != nullptr) {
        LogPrintf("%s", error);
        LogPrintf("\tUnit name: \"%s\"\n", m_Name.c_str());
        return false;
    }
    m_Position = placed;
    // The height limit counts from the requested z, not from where the unit stood before.
    UpdateTransform(point.z);
    return true;
}

void CUnit::ForceSetPosition(const D3DXVECTOR3& point)
{
    m_Position = point;
    TakeSurfaceHeight(m_Position);
    UpdateTransform(point.z);
}

// Tries points on the circle itself, not inside it, each at a random angle. After ten refused
// candidates it returns false and the unit has not moved.
bool CUnit::SetRandomPosition(const D3DXVECTOR3& centre, float radius)
{
    for (int attempt = 0; attempt < kRandomPositionTries; ++attempt) {
        const float alpha = static_cast<float>(crt::rand()) / kRandMax * kTwoPi;
        D3DXVECTOR3 candidate(centre.x + std::cos(alpha) * radius, centre.y + std::sin(alpha) * radius,
                              centre.z);
        if (IsOccupied(candidate))
            continue;
        if (m_bPositionFromSurface && m_pSurfaceNet != nullptr &&
            !m_pSurfaceNet->IsValidPosition(candidate.x, candidate.y, candidate))
            continue;
        m_Position = candidate;
        UpdateTransform(candidate.z);
        return true;
    }
    return false;
}

bool CUnit::SetPositionOnPath(float distance)
{
    D3DXVECTOR3 point = m_Position;
    const char* warning = nullptr;
    if (!m_Path.GetPosition(distance, point))
        warning = "Warning unable to set new path position, failed to get position from path.\n";
    else if (IsOccupied(point))
        warning = "Warning unable to set new path position, collisions detected.\n";
    if (warning != nullptr) {
        LogPrintf("%s", warning);
        LogPrintf("\tUnit name: \"%s\"\n", m_Name.c_str());
        return false;
    }
    m_fPathPosition = distance;
    m_Position = point;
    m_Direction = m_Path.GetDirection();
    m_bArrived = distance == m_Path.GetLength();
    // Taking the height first means UpdateTransform finds no change in z, so the height limit does
    // not hold the unit back after the jump.
    TakeSurfaceHeight(m_Position);
    UpdateTransform(m_Position.z);
    return true;
}

void CUnit::SetScale(float scale)
{
    m_fScale = scale;
    UpdateTransform(m_Position.z);
}

void CUnit::SetUserAngles(float xDegrees, float yDegrees, float zDegrees)
{
    // Only stored here; the angles show when the matrix is next written.
    m_UserAngles = D3DXVECTOR3(xDegrees, yDegrees, zDegrees) * kRadiansPerDegree;
}

void CUnit::SetUserAngle(int axis, float degrees)
{
    constexpr int kAxes = 3;
    if (axis >= 0 && axis < kAxes)
        m_UserAngles[axis] = degrees * kRadiansPerDegree;
}

void CUnit::SetPositionFromObject(Object& object)
{
    const float* world = object.GetPosition();
    m_Position = D3DXVECTOR3(world[0], world[1], world[2]);
    const float yaw = UnitMath::EulerAngles(object.GetWorldMatrix()).y;
    // Heading adds pi/2 to the angle of a direction, so it is subtracted beforehand. A yaw of 0
    // gives the direction (0, -1, 0), whose heading is 0 again.
    m_Direction = RotatedAboutZ(D3DXVECTOR3(1.0f, 0.0f, 0.0f), yaw - UnitMath::kHalfPi);
    const bool smooth = m_bUseSmoothRotation;
    // Smooth rotation is off for this one call so that the unit takes the object's yaw
    // immediately; the script's setting is restored afterwards.
    m_bUseSmoothRotation = false;
    UpdateTransform(m_Position.z);
    m_bUseSmoothRotation = smooth;
}

void CUnit::Link(Object* object)
{
    if (object == nullptr || m_pDummyObject == nullptr)
        return;
    Object* oldParent = object->GetParent();
    const D3DXMATRIX parentWorld = oldParent != nullptr ? oldParent->GetWorldMatrix() : Identity();
    // The object's world matrix times the inverse of the dummy's gives a local matrix that keeps
    // it in place under the new parent. It is worked out before the parents change, while the old
    // parent's matrix still applies.
    object->SetLocalMatrix(object->GetLocalMatrix() * parentWorld *
                           Inverse(m_pDummyObject->GetWorldMatrix()));
    if (oldParent != nullptr)
        oldParent->RemoveChild(object);
    m_pDummyObject->AddChild(object);
}

void CUnit::Unlink(Object* object)
{
    if (object == nullptr || m_pDummyObject == nullptr || m_pScene == nullptr)
        return;
    Object* root = m_pScene->GetRoot();
    Object* parent = object->GetParent();
    const D3DXMATRIX parentWorld = parent != nullptr ? parent->GetWorldMatrix() : Identity();
    // The reverse of Link: the object keeps its place in the world while moving from the dummy to
    // the scene root.
    object->SetLocalMatrix(object->GetLocalMatrix() * parentWorld * Inverse(root->GetLocalMatrix()));
    m_pDummyObject->RemoveChild(object);
    root->AddChild(object);
}

float CUnit::GetDistanceToUnit(const CUnit& other) const
{
    return Distance(m_Position, other.m_Position);
}

bool CUnit::IsInFOV(const CUnit* other) const
{
    if (other == nullptr || other == this)
        return false;
    // Half the field lies on each side of the facing, so 90 degrees reach 45 to either side. The
    // angle is taken in three dimensions, so a difference in height counts, and distance sets no
    // limit.
    return UnitMath::AngleBetween(m_Direction, Normalised(other->m_Position - m_Position)) <= m_fFov / 2.0f;
}

// On false, point may already hold a candidate that was refused.
bool CUnit::GetRandomSurfacePosition(D3DXVECTOR3& point)
{
    for (int attempt = 0; attempt < kRandomSurfaceTries; ++attempt) {
        if (m_pSurfaceNet == nullptr || !m_pSurfaceNet->IsBuilt())
            continue;
        const RegularNet::Node* node = m_pSurfaceNet->GetRandomNode();
        if (node == nullptr)
            continue;
        point = node->GetPosition();
        if (IsOccupied(point))
            continue;
        if (m_bPositionFromSurface && !m_pSurfaceNet->IsValidPosition(point.x, point.y, point))
            continue;
        return true;
    }
    return false;
}

D3DXVECTOR3 CUnit::GetRandomSurfacePositionEx(const D3DXVECTOR3& centre, float minRadius, float maxRadius)
{
    if (m_pSurfaceNet == nullptr || !m_pSurfaceNet->IsBuilt())
        return {0.0f, 0.0f, 0.0f};
    if (const RegularNet::Node* node = m_pSurfaceNet->GetRandomNodeInRange(minRadius, maxRadius, centre))
        return node->GetPosition();
    // With no node in the range, the search falls back to the whole surface and the radii no
    // longer apply.
    D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
    GetRandomSurfacePosition(point);
    return point;
}

D3DXVECTOR3 CUnit::GetRandomSurfacePositionCollection(const std::string& name)
{
    if (m_pManager == nullptr)
        return {0.0f, 0.0f, 0.0f};
    return m_pManager->GetRandomCollectionPosition(name);
}

bool CUnit::IsValidSurfacePosition(float x, float y) const
{
    D3DXVECTOR3 point(x, y, 0.0f);
    // Without a surface net every position is valid. The point is only scratch space for the
    // lookup.
    return m_pSurfaceNet == nullptr || m_pSurfaceNet->GetSurfacePoint(x, y, &point);
}
