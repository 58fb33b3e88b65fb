// The manager's look-ahead for units whose paths bring them together, and the
// resolution of each foreseen meeting: one steps aside or slows down, or both wait.
#include "Units/UnitManager.h"

#include "Units/Unit.h"
#include "Units/UnitCollision.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Nature/SurfaceNet.h"

#include <algorithm>

namespace {

// Pairs farther apart than this many radius sums cannot meet within the look-ahead.
constexpr float kReachInRadii = 20.0f;
// The look-ahead walks both paths in steps of a thirtieth of a second, 1.5 s in all.
constexpr float kLookAheadStep = 0.033333335f;
constexpr float kLookAheadSeconds = 1.5f;
// Headings closer than 20 degrees run alongside, further apart than 150 degrees head on:
// then one unit steps aside; in between the later one slows down.
constexpr float kAlongsideAngle = 0.34906587f;
constexpr float kHeadOnAngle = 2.6179938f;
constexpr float kCrossingSlowDown = 0.5f;
// A record past this age ends as soon as no meeting is foreseen any longer.
constexpr float kMinimumResolveSeconds = 1.0f;

const D3DXVECTOR3 kUp(0.0f, 0.0f, 1.0f);
const D3DXCOLOR kResolvingColour(1.0f, 0.0f, 0.0f, 1.0f);
const D3DXCOLOR kOtherColour(1.0f, 1.0f, 0.0f, 1.0f);
const D3DXCOLOR kLinkColour(1.0f, 1.0f, 1.0f, 1.0f);

bool IsResolving(const CUnit& unit)
{
    return unit.GetState() == UnitState::Resolve;
}

// The unit's right hand on the ground plane.
D3DXVECTOR3 RightOf(const CUnit& unit)
{
    D3DXVECTOR3 side;
    D3DXVec3Cross(&side, &unit.GetDirection(), &kUp);
    return UnitMath::Normalised(side);
}

float TimeToReach(const CUnit& unit, const D3DXVECTOR3& point)
{
    // A unit standing still never gets there: the record then ends by the age rule.
    return UnitMath::Distance(point, unit.GetPosition()) / unit.GetSpeed();
}

} // namespace

bool UnitManager::PredictCollision(CUnit& a, CUnit& b, D3DXVECTOR3* point, bool undisturbed)
{
    const float reach = a.GetRadius() + b.GetRadius();
    if (UnitMath::Distance(a.GetPosition(), b.GetPosition()) > kReachInRadii * reach)
        return false;
    const float speedA = undisturbed ? a.GetUndisturbedSpeed() : a.GetSpeed();
    const float speedB = undisturbed ? b.GetUndisturbedSpeed() : b.GetSpeed();
    float distanceA = a.GetPathPosition();
    float distanceB = b.GetPathPosition();
    D3DXVECTOR3 atA = a.GetPosition();
    D3DXVECTOR3 atB = b.GetPosition();
    for (float elapsed = 0.0f; elapsed < kLookAheadSeconds; elapsed += kLookAheadStep) {
        if (!a.GetPath().GetPosition(distanceA, atA) || !b.GetPath().GetPosition(distanceB, atB))
            return false;
        const D3DXVECTOR3 apart = atA - atB;
        if (D3DXVec3LengthSq(&apart) < reach * reach) {
            if (point != nullptr)
                *point = (atA + atB) * 0.5f;
            return true;
        }
        distanceA += speedA * kLookAheadStep;
        distanceB += speedB * kLookAheadStep;
    }
    return false;
}

bool UnitManager::IsPairListed(const CUnit* a, const CUnit* b) const
{
    return std::any_of(m_Collisions.begin(), m_Collisions.end(),
                       [a, b](const std::shared_ptr<UnitCollision>& record) {
                           return record->Involves(a) && record->Involves(b);
                       });
}

void UnitManager::DetectCollisions()
{
    for (size_t i = 0; i < m_Units.size(); ++i) {
        for (size_t j = i + 1; j < m_Units.size(); ++j) {
            CUnit& a = *m_Units[i];
            CUnit& b = *m_Units[j];
            D3DXVECTOR3 point;
            if (IsPairListed(&a, &b) || !PredictCollision(a, b, &point, false))
                continue;
            auto record = std::make_shared<UnitCollision>();
            record->unitA = &a;
            record->unitB = &b;
            record->point = point;
            m_Collisions.push_back(std::move(record));
        }
    }
}

bool UnitManager::ResolveCollision(UnitCollision& collision)
{
    CUnit& a = *collision.unitA;
    CUnit& b = *collision.unitB;
    switch (collision.state) {
    case UnitCollision::kWaiting:
        if (IsResolving(a) || IsResolving(b))
            return false;
        if (PredictCollision(a, b, nullptr, true)) {
            collision.state = UnitCollision::kNew;
            return false;
        }
        break;
    case UnitCollision::kResolving: {
        const float elapsed = static_cast<float>(m_Timer.GetTime()) - collision.startTime;
        if (elapsed <= collision.duration &&
            (elapsed <= kMinimumResolveSeconds || PredictCollision(a, b, nullptr, true)))
            return false;
        break;
    }
    default:
        StartResolving(collision);
        return false;
    }
    a.RestoreSpeed();
    b.RestoreSpeed();
    return true;
}

void UnitManager::StartResolving(UnitCollision& collision)
{
    CUnit& a = *collision.unitA;
    CUnit& b = *collision.unitB;
    // A unit already stepping round another on its own: the pair waits for it.
    if (IsResolving(a) || IsResolving(b)) {
        collision.state = UnitCollision::kWaiting;
        for (CUnit* unit : {&a, &b})
            if (!IsResolving(*unit))
                unit->Stop();
        return;
    }
    const float angle = UnitMath::AngleBetween(UnitMath::Normalised(UnitMath::Horizontal(a.GetDirection())),
                                               UnitMath::Normalised(UnitMath::Horizontal(b.GetDirection())));
    const float timeA = TimeToReach(a, collision.point);
    const float timeB = TimeToReach(b, collision.point);
    if (angle < kAlongsideAngle || angle > kHeadOnAngle) {
        if (b.GetSpeed() > a.GetSpeed()) {
            StepAside(b);
        } else {
            const D3DXVECTOR3 side = RightOf(a);
            if (IsCellComplete(a.GetPosition() + side))
                a.Detour(side);
            else if (IsCellComplete(a.GetPosition() - side))
                a.Detour(-side);
            else
                StepAside(b);
        }
    } else {
        (timeB > timeA ? b : a).SlowDown(kCrossingSlowDown);
    }
    collision.state = UnitCollision::kResolving;
    collision.startTime = static_cast<float>(m_Timer.GetTime());
    collision.duration = std::max(timeA, timeB);
}

void UnitManager::StepAside(CUnit& unit)
{
    const D3DXVECTOR3 side = RightOf(unit);
    unit.Detour(IsCellComplete(unit.GetPosition() + side) ? side : -side);
}

bool UnitManager::IsCellComplete(const D3DXVECTOR3& point) const
{
    return m_pSurfaceNet != nullptr && m_pSurfaceNet->GetNet().IsCellComplete(point);
}

void UnitManager::DropResolvedCollisions()
{
    // Resolving never changes the list: the records kept close up in place, in order.
    size_t kept = 0;
    for (size_t index = 0; index < m_Collisions.size(); ++index)
        if (!ResolveCollision(*m_Collisions[index]))
            m_Collisions[kept++] = std::move(m_Collisions[index]);
    m_Collisions.resize(kept);
}

void UnitManager::ForgetCollisionsOf(const CUnit* unit)
{
    // The partner ends the meeting as a resolved record would: a unit stopped to wait
    // for one that is gone must not stand still for good.
    std::erase_if(m_Collisions, [unit](const std::shared_ptr<UnitCollision>& record) {
        if (!record->Involves(unit))
            return false;
        (record->unitA == unit ? record->unitB : record->unitA)->RestoreSpeed();
        return true;
    });
}

void UnitManager::DebugDrawCollisions()
{
    DebugDrawCollisions(*CDebugInfo::GetInstance());
}

void UnitManager::DebugDrawCollisions(CDebugInfo& overlay)
{
    const D3DXVECTOR3 lift = kUp * 0.5f;
    for (const auto& record : m_Collisions) {
        overlay.DrawCone(record->point,
                         record->state == UnitCollision::kResolving ? kResolvingColour : kOtherColour);
        overlay.DrawLine(record->unitA->GetPosition() + lift, record->point + lift, kLinkColour);
        overlay.DrawLine(record->unitB->GetPosition() + lift, record->point + lift, kLinkColour);
    }
}
