// One spark particle and the description an emitter hands to a new one.
//
// A particle fades in and out, grows ever slower, spins, is dragged by the air, pulled
// down by gravity, pushed by a noise value sampled once at its birth and carried by a
// wind that ramps up to the options' speed. Its options stay with the particle system.
#pragma once

#include "Particles/ParticleOptions.h"
#include "Platform/D3DX9Math.h"

#include <cstdint>

struct TParticleDesc {
    D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    float size = 0.0f;
    float sizeSpeed = 0.0f;
    float angle = 0.0f;
    float angleSpeed = 0.0f;
    float color = 0.0f;
    // Seconds by which the new particle is aged before it is added.
    float timeOffset = 0.0f;
};

struct TParticle {
    // Gravity along -z, scene units per second squared.
    static constexpr float kGravity = 2.0f;
    // The air density of the drag 0.5 x density x coefficient x speed squared.
    static constexpr float kAirDensity = 1.4f;

    uint8_t dead = 0;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    float size = 0.0f;
    D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f};
    float age = 0.0f;
    float opacity = 0.0f;
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    float lifeTime = 0.0f;
    float angle = 0.0f;
    float angleSpeed = 0.0f;
    float sizeSpeed = 0.0f;
    // Grey level 0..1.
    float color = 0.0f;
    const TParticleOptions* options = nullptr;
    D3DXVECTOR3 noisePhase{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 noisePush{0.0f, 0.0f, 0.0f};
    float currentWindSpeed = 0.0f;

    // Draws the lifetime from the options' range (one random value) and samples the noise push.
    void Init(const TParticleDesc& desc, const TParticleOptions& particleOptions);
    // Ages the particle by dt seconds; past its lifetime it is dead and nothing else moves.
    void Update(float dt);
    bool IsDead() const { return dead != 0; }

private:
    float OpacityAtAge() const;
    // Velocity over the mean move speed; 0 when the mean is 0.
    float RelativeSpeed(float speed) const;
    void Move(float dt);
    void Blow(float dt);
};
