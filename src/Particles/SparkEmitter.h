// The spark trail of one emitter object inside a winged character. While switched on
// its clock gathers emission time; each frame's Emit turns the whole particles of that
// time into sparks spread over (at most) one unit along the object's movement since the
// last emission, and hands them to the particle system. While off the clock stands, so
// the unspent fraction of a particle waits for the next flight. Main thread only.
#pragma once

#include "Engine/Utils/Timers/LocalTimer.h"
#include "Particles/ParticleOptions.h"
#include "Platform/D3DX9Math.h"

class CParticleSystem;
class Object;

class SparkEmitter {
public:
    // The grey level of a spark is drawn from this range (the renderer clips above 1).
    static constexpr float kBrightnessFrom = 0.7f;
    static constexpr float kBrightnessTo = 1.3f;

    // Starts at the source's world position, switched off.
    SparkEmitter(CParticleSystem* system, Object* source);
    SparkEmitter(const SparkEmitter&) = delete;
    SparkEmitter& operator=(const SparkEmitter&) = delete;

    void Switch(bool on);
    bool IsOn() { return m_Clock.GetSpeed() != 0.0f; }
    // The frame's sparks; nothing until a whole particle's time has gathered.
    void Emit();

    Object* GetSource() const { return m_pSource; }
    const D3DXVECTOR3& GetLastPosition() const { return m_LastPosition; }
    CLocalTimer& GetClock() { return m_Clock; }

private:
    D3DXVECTOR3 SourcePosition() const;
    // One spark at `position`; dropped when it is dead at once (a negative life time).
    void AddSpark(const D3DXVECTOR3& position);

    CParticleSystem* m_pSystem;
    Object* m_pSource;
    CLocalTimer m_Clock;
    const TParticleOptions* m_pOptions;
    D3DXVECTOR3 m_LastPosition{0.0f, 0.0f, 0.0f};
};

// The frame's emission of every spark emitter of the system, in list order, after the
// particle code takes the camera last applied to the device as its current camera.
void EmitSparks(CParticleSystem& system);
