// Emits particles along the path of a moving scene object: the first step of a new
// emitter yields two particles, afterwards one each time a whole second has gathered.
// Each particle starts on the line between the object's last and current positions and
// flies off along the object's turned base direction, spread by the dispersion radius.
//
// An emitter without an object counts as stopped; once stopped it stays stopped.
#pragma once

#include "Engine/Utils/Timers/LocalTimer.h"
#include "Particles/Particle.h"
#include "Particles/ParticleOptions.h"
#include "Platform/D3DX9Math.h"

class Object;

class CObjectParticleEmitter {
public:
    // Velocity scale of the grey level's noise sample.
    static constexpr float kColorNoiseScale = 0.3f;

    explicit CObjectParticleEmitter(const TParticleOptions* options);

    // The object whose path is followed; its position now is the last position.
    void SetObject(Object* object);
    Object* GetEmittingObject() const { return m_pObject; }

    void Stop() { m_bStopped = true; }
    bool IsStopped() const { return m_bStopped || m_pObject == nullptr; }

    // Whether the object moved since the last ResetPosition, and by how much.
    void UpdateMovement();
    void ResetPosition();
    // How many particles this step of dt seconds emits; 0 when stopped.
    int GetEmitCount(float dt);
    // The next particle of the step; each call moves the step's time offset on by a second.
    TParticleDesc CreateParticleDesc(float dt);

    void SetAreaRadius(float radius) { m_fAreaRadius = radius; }
    void SetDispersionRadius(float radius) { m_fDispersionRadius = radius; }
    float GetAreaRadius() const { return m_fAreaRadius; }
    float GetDispersionRadius() const { return m_fDispersionRadius; }
    const D3DXVECTOR3& GetLastPosition() const { return m_LastPosition; }
    bool HasMoved() const { return m_bMoved; }

private:
    D3DXVECTOR3 ObjectPosition() const;
    D3DXVECTOR3 EmissionPosition(float timeOffset, float dt) const;
    // The base direction spread about the heading theta, turned by the object.
    D3DXVECTOR3 EmissionDirection(float theta) const;

    D3DXVECTOR3 m_BaseDirection{0.0f, 0.0f, 1.0f};
    // Seconds the first emission waits; one second afterwards.
    float m_fEmissionInterval = 0.0f;
    Object* m_pObject = nullptr;
    // Its time feeds the grey level's noise.
    CLocalTimer m_ColorTimer;
    const TParticleOptions* m_pOptions;
    // Kept for its tuning key; emission does not read it.
    float m_fAreaRadius = 0.0f;
    float m_fDispersionRadius = 0.0f;
    float m_fAccumulator = 0.0f;
    float m_fTimeOffset = 0.0f;
    D3DXVECTOR3 m_LastPosition{0.0f, 0.0f, 0.0f};
    bool m_bStopped = false;
    bool m_bMoved = false;
    D3DXVECTOR3 m_MovementDirection{1.0f, 0.0f, 0.0f};
    float m_fMovementDistance = 0.0f;
};
