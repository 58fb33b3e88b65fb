/*
 * Runs one particle system's frame: living particles advance, expired ones leave, the emitter adds
 * new ones and the renderer draws the result. Records move between a live and a free list by
 * splicing, which keeps their addresses, and the renderer holds plain pointers to the live ones. A
 * dead record must therefore leave the renderer's list before it is reused.
 */
#include "Particles/ParticleSystem.h"

#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Particles/SparkEmitter.h"

namespace {

Object* g_pCurrentCamera = nullptr;

} // namespace

// The emitter receives the address of m_Options before that member is constructed, as it is
// declared later; the emitter's constructor must not read through it.
CParticleSystem::CParticleSystem() : m_Emitter(&m_Options), m_Timer(1.0f, 0.0, GetGlobalTimer()) {}

CParticleSystem::~CParticleSystem() = default;

void CParticleSystem::SetCurrentCamera(Object* camera)
{
    g_pCurrentCamera = camera;
}

Object* CParticleSystem::GetCurrentCamera()
{
    return g_pCurrentCamera;
}

SparkEmitter* CParticleSystem::AddSparkEmitter(Object* source)
{
    m_SparkEmitters.push_back(std::make_unique<SparkEmitter>(this, source));
    return m_SparkEmitters.back().get();
}

void CParticleSystem::RegisterTuning(const std::string& prefix, TuningControl& tuning)
{
    m_Options.RegisterTuning(prefix, tuning);
    tuning.AddHandler(prefix + ".EmitterAreaRadius",
                      [this](float radius) { m_Emitter.SetAreaRadius(radius); });
    tuning.AddHandler(prefix + ".EmitterDispersionRadius",
                      [this](float radius) { m_Emitter.SetDispersionRadius(radius); });
}

void CParticleSystem::UpdateAndRender()
{
    if (!m_bEnabled)
        return;
    Update(static_cast<float>(m_Timer.GetFrameTime()));
    m_Renderer.Render();
}

void CParticleSystem::Update(float dt)
{
    // Movement is measured before emission and the last position reset after it, so new particles
    // can be placed along this step's path.
    if (!m_Emitter.IsStopped())
        m_Emitter.UpdateMovement();
    // Existing particles advance before emission; otherwise new ones would be aged by dt on top of
    // their own offset.
    UpdateParticles(dt);
    Emit(dt);
    if (!m_Emitter.IsStopped())
        m_Emitter.ResetPosition();
}

void CParticleSystem::UpdateParticles(float dt)
{
    bool anyDead = false;
    for (TParticle& particle : m_Particles) {
        particle.Update(dt);
        anyDead = anyDead || particle.IsDead();
    }
    if (!anyDead)
        return;
    // The renderer lets go of the dead ones before their records are reused.
    m_Renderer.RemoveDeadParticles();
    for (auto it = m_Particles.begin(); it != m_Particles.end();) {
        // The successor is taken first because a spliced iterator goes on into the free list.
        const auto next = std::next(it);
        if (it->IsDead())
            m_FreeParticles.splice(m_FreeParticles.end(), m_Particles, it);
        it = next;
    }
}

void CParticleSystem::Emit(float dt)
{
    const int count = m_Emitter.GetEmitCount(dt);
    for (int i = 0; i < count; ++i) {
        const TParticleDesc desc = m_Emitter.CreateParticleDesc(dt);
        TParticle particle;
        particle.Init(desc, m_Options);
        // Ages the newborn to its place within the step; one that outlives its lifetime here is
        // never added.
        particle.Update(desc.timeOffset);
        if (!particle.IsDead())
            AddParticle(particle);
    }
}

void CParticleSystem::AddParticle(const TParticle& particle)
{
    if (m_FreeParticles.empty()) {
        m_Particles.push_back(particle);
    } else {
        // Splicing takes over the old node without allocating, and the assignment then overwrites
        // everything its former particle left.
        m_Particles.splice(m_Particles.end(), m_FreeParticles, m_FreeParticles.begin());
        m_Particles.back() = particle;
    }
    m_Renderer.AddParticle(&m_Particles.back());
}
