/*
 * Works out how many particles a time step emits and gives each its starting state, spread along
 * the path of a moving scene object. UpdateMovement measures the move since m_LastPosition,
 * GetEmitCount turns the step into a count, and CreateParticleDesc is meant to run once per
 * counted particle. The last two share m_fTimeOffset: the count resets it and each description
 * advances it. ResetPosition comes after the descriptions, since it ends the path they are placed
 * on.
 */
#include "Particles/ObjectParticleEmitter.h"

#include "Engine/Scene/Object.h"
#include "Engine/Scene/PerlinNoise.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Particles/ParticleMath.h"

#include <cmath>

using Particles::RandomInRange;
using Particles::RandomUnit;

namespace {

// Seconds between emissions after the first.
constexpr float kSteadyInterval = 1.0f;

} // namespace

// Only the pointer to the options is kept, and CreateParticleDesc reads through it untested, so it
// must be non-null and outlive its use here.
CObjectParticleEmitter::CObjectParticleEmitter(const TParticleOptions* options)
    : m_ColorTimer(1.0f, 0.0, GetGlobalTimer()), m_pOptions(options)
{
}

void CObjectParticleEmitter::SetObject(Object* object)
{
    m_pObject = object;
    // Starting from the new object's own position keeps the first step from drawing a path from
    // the old place.
    if (object != nullptr)
        m_LastPosition = ObjectPosition();
}

D3DXVECTOR3 CObjectParticleEmitter::ObjectPosition() const
{
    const float* position = m_pObject->GetPosition();
    return {position[0], position[1], position[2]};
}

void CObjectParticleEmitter::UpdateMovement()
{
    m_bMoved = false;
    if (m_pObject == nullptr)
        return;
    const D3DXVECTOR3 position = ObjectPosition();
    if (position == m_LastPosition)
        return;
    m_bMoved = true;
    // This points backwards, from the current position to the last one, which is why
    // EmissionPosition adds it to the current position.
    const D3DXVECTOR3 movement = m_LastPosition - position;
    m_fMovementDistance = Particles::Length(movement);
    m_MovementDirection = Particles::NormalizedOrZero(movement);
}

void CObjectParticleEmitter::ResetPosition()
{
    if (!IsStopped())
        m_LastPosition = ObjectPosition();
}

int CObjectParticleEmitter::GetEmitCount(float dt)
{
    if (IsStopped())
        return 0;
    m_fTimeOffset = 0.0f;
    const float gathered = m_fAccumulator + dt;
    if (gathered <= m_fEmissionInterval) {
        m_fAccumulator = gathered;
        return 0;
    }
    // With an empty accumulator, an interval of 1 and dt 2.5, time goes 1, 2, 3 and the count is
    // 3, matching the offsets 0, 1 and 2 inside the step. What is left over is dropped.
    float time = m_fAccumulator;
    float step = m_fEmissionInterval;
    m_fEmissionInterval = kSteadyInterval;
    int count = 0;
    do {
        time += step;
        ++count;
        step = kSteadyInterval;
    } while (gathered > time);
    m_fAccumulator = 0.0f;
    return count;
}

// On the line from the current position towards the last one, by the particle's share
// of the step; a step of no time has no line to place it on.
D3DXVECTOR3 CObjectParticleEmitter::EmissionPosition(float timeOffset, float dt) const
{
    if (!m_bMoved)
        return m_LastPosition;
    const float share = dt > 0.0f ? timeOffset / dt : 0.0f;
    return ObjectPosition() + m_MovementDirection * (m_fMovementDistance * share);
}

D3DXVECTOR3 CObjectParticleEmitter::EmissionDirection(float theta) const
{
    D3DXVECTOR3 direction = m_BaseDirection;
    // The same cosine for both axes, each with a radius of its own.
    direction.x += RandomUnit() * m_fDispersionRadius * std::cos(theta);
    direction.y += RandomUnit() * m_fDispersionRadius * std::cos(theta);
    // Normalising after the spread lets it change only the direction, not the speed.
    direction = Particles::NormalizedOrZero(direction);
    if (m_pObject == nullptr)
        return direction;
    D3DXVECTOR3 turned;
    // Turns the direction without adding the object's translation; a scale in the world matrix
    // does carry into the velocity.
    D3DXVec3TransformNormal(&turned, &direction, &m_pObject->GetWorldMatrix());
    return turned;
}

TParticleDesc CObjectParticleEmitter::CreateParticleDesc(float dt)
{
    TParticleDesc desc;
    desc.timeOffset = m_fTimeOffset;
    const float theta = RandomUnit() * Particles::kTwoPi;
    desc.position = EmissionPosition(m_fTimeOffset, dt);
    // Advanced after use, so the first particle has offset 0.
    m_fTimeOffset += kSteadyInterval;
    desc.size = RandomInRange(m_pOptions->startSizeFrom, m_pOptions->startSizeTo);
    desc.sizeSpeed = RandomInRange(m_pOptions->sizeSpeedFrom, m_pOptions->sizeSpeedTo);
    const D3DXVECTOR3 direction = EmissionDirection(theta);
    desc.velocity = direction * RandomInRange(m_pOptions->moveSpeedFrom, m_pOptions->moveSpeedTo);
    desc.angle = RandomInRange(m_pOptions->startAngleFrom, m_pOptions->startAngleTo);
    desc.angleSpeed = RandomInRange(m_pOptions->angleSpeedFrom, m_pOptions->angleSpeedTo);
    const float time = static_cast<float>(m_ColorTimer.GetTime());
    // The noise is sampled by velocity as well as time, so the velocity has to be set first.
    desc.color = m_pOptions->colorLow + (m_pOptions->colorHigh - m_pOptions->colorLow) *
                                            PerlinNoise(time, kColorNoiseScale * desc.velocity.x,
                                                        kColorNoiseScale * desc.velocity.y);
    return desc;
}
