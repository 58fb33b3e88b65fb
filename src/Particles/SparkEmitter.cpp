#include "Particles/SparkEmitter.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Utils/System/SaturatingCast.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Particles/ParticleMath.h"
#include "Particles/ParticleSystem.h"

#include <cmath>

using Particles::NormalizedOrZero;
using Particles::RandomInRange;

namespace {

constexpr float kOn = 1.0f;
constexpr float kOff = 0.0f;
// Clock times are floats: two frames of 0.01 s add up to a hair below 0.02 s, which at
// 50 a second must still count as the whole particle it is.
constexpr double kWholeParticleTolerance = 1e-4;

// The world matrix's turn without its move: the fourth row is the position.
D3DXVECTOR3 Turned(const D3DXVECTOR3& direction, const D3DXMATRIX& world)
{
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &direction, &world);
    return turned;
}

} // namespace

SparkEmitter::SparkEmitter(CParticleSystem* system, Object* source)
    : m_pSystem(system), m_pSource(source), m_Clock(kOn, 0.0, GetGlobalTimer()),
      m_pOptions(&system->GetOptions())
{
    m_LastPosition = SourcePosition();
    Switch(false);
}

void SparkEmitter::Switch(bool on)
{
    m_Clock.SetSpeed(on ? kOn : kOff);
}

D3DXVECTOR3 SparkEmitter::SourcePosition() const
{
    const D3DXMATRIX& world = m_pSource->GetWorldMatrix();
    return {world._41, world._42, world._43};
}

void SparkEmitter::Emit()
{
    const float perSecond = m_pOptions->particlesPerSecond;
    const double gathered = m_Clock.GetTime();
    // A rate that is not a number emits nothing rather than an undefined count.
    const int count =
        SaturatingCast<int>(std::floor(static_cast<double>(perSecond) * gathered + kWholeParticleTolerance));
    if (count <= 0)
        return;
    const D3DXVECTOR3 position = SourcePosition();
    const D3DXVECTOR3 direction = NormalizedOrZero(position - m_LastPosition);
    for (int k = 1; k <= count; ++k)
        AddSpark(m_LastPosition + direction * (static_cast<float>(k) / static_cast<float>(count)));
    m_LastPosition = position;
    // The unspent fraction of a particle carries over to the next frame.
    m_Clock.SetTime(static_cast<float>(m_Clock.GetTime() - static_cast<double>(count) / perSecond));
}

void SparkEmitter::AddSpark(const D3DXVECTOR3& position)
{
    const TParticleOptions& options = *m_pOptions;
    TParticleDesc desc;
    desc.position = position;
    desc.size = RandomInRange(options.startSizeFrom, options.startSizeTo);
    desc.angle = RandomInRange(0.0f, Particles::kTwoPi);
    desc.angleSpeed = RandomInRange(options.angleSpeedFrom, options.angleSpeedTo);
    const float heading = RandomInRange(0.0f, Particles::kTwoPi);
    const D3DXVECTOR3 across{std::cos(heading), std::sin(heading), 0.0f};
    const D3DXVECTOR3 direction = NormalizedOrZero(Turned(across, m_pSource->GetWorldMatrix()));
    desc.velocity = direction * RandomInRange(options.moveSpeedFrom, options.moveSpeedTo);
    TParticle particle;
    particle.Init(desc, options);
    particle.color = RandomInRange(kBrightnessFrom, kBrightnessTo);
    // The system's own step at age 0 gives the derived values (opacity and the rest).
    particle.Update(0.0f);
    if (!particle.IsDead())
        m_pSystem->AddParticle(particle);
}

void EmitSparks(CParticleSystem& system)
{
    CParticleSystem::SetCurrentCamera(Camera::GetAppliedCamera());
    for (const auto& emitter : system.GetSparkEmitters())
        emitter->Emit();
}
