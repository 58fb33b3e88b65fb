// The sparks that trail behind the winged characters: a list of particles moved every
// frame by TParticle's model, emptied of the expired ones and drawn by its renderer.
// Its emitter can follow a scene object; the scene application stops it and adds the
// characters' particles itself through the spark emitters the system owns.
//
// Particle records are kept in a list, so removing one in the middle of the update costs
// nothing and the renderer's references stay valid; a removed record is kept for the
// next addition, so a steady stream of sparks allocates nothing. Main thread only.
#pragma once

#include "Engine/Utils/Timers/LocalTimer.h"
#include "Particles/ObjectParticleEmitter.h"
#include "Particles/Particle.h"
#include "Particles/ParticleOptions.h"
#include "Particles/SmokeParticleRenderer.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class Object;
class SparkEmitter;
class TuningControl;

class CParticleSystem {
public:
    CParticleSystem();
    ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    // The options' keys under prefix, then prefix + ".EmitterAreaRadius" and
    // prefix + ".EmitterDispersionRadius" for the emitter.
    void RegisterTuning(const std::string& prefix, TuningControl& tuning);

    // Update by the system timer's frame time, then Render; nothing while not enabled.
    void UpdateAndRender();
    void Update(float dt);
    // Appends a copy of the particle and hands it to the renderer.
    void AddParticle(const TParticle& particle);

    // A new spark emitter on the source object, owned by the system; it starts switched off.
    SparkEmitter* AddSparkEmitter(Object* source);
    const std::vector<std::unique_ptr<SparkEmitter>>& GetSparkEmitters() const { return m_SparkEmitters; }

    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }

    // The viewer of every particle system: the camera the frame applied (null before).
    static void SetCurrentCamera(Object* camera);
    static Object* GetCurrentCamera();

    CSmokeParticleRenderer& GetRenderer() { return m_Renderer; }
    CObjectParticleEmitter& GetEmitter() { return m_Emitter; }
    TParticleOptions& GetOptions() { return m_Options; }
    const std::list<TParticle>& GetParticles() const { return m_Particles; }

private:
    void UpdateParticles(float dt);
    void Emit(float dt);

    std::list<TParticle> m_Particles;
    CSmokeParticleRenderer m_Renderer;
    CObjectParticleEmitter m_Emitter;
    CLocalTimer m_Timer;
    TParticleOptions m_Options;
    // Records of removed particles, reused by AddParticle.
    std::list<TParticle> m_FreeParticles;
    bool m_bEnabled = false;
    std::vector<std::unique_ptr<SparkEmitter>> m_SparkEmitters;
};
