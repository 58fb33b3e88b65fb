/*
 * Computes one particle's state from birth to expiry. Init copies the emitter's description and
 * draws a lifetime; each Update then ages the particle, derives opacity, angle and size from the
 * new age, and lets Move and Blow shift the position. The fade times and lifetime are fixed at
 * birth, while opacity limit, drag and wind are read through the options pointer at each step, so
 * tuning changes reach living particles and the options must outlive them.
 */
#include "Particles/Particle.h"

#include "Engine/Scene/PerlinNoise.h"
#include "Particles/ParticleMath.h"

using Particles::Length;
using Particles::NormalizedOrZero;

void TParticle::Init(const TParticleDesc& desc, const TParticleOptions& particleOptions)
{
    dead = 0;
    position = desc.position;
    velocity = desc.velocity;
    size = desc.size;
    sizeSpeed = desc.sizeSpeed;
    angle = desc.angle;
    angleSpeed = desc.angleSpeed;
    color = desc.color;
    age = 0.0f;
    opacity = 0.0f;
    fadeInTime = particleOptions.fadeInTime;
    fadeOutTime = particleOptions.fadeOutTime;
    lifeTime = Particles::RandomInRange(particleOptions.lifeTimeFrom, particleOptions.lifeTimeTo);
    noisePhase = {0.0f, 0.0f, 0.0f};
    currentWindSpeed = 0.0f;
    options = &particleOptions;

    // Sampled once: the push is the particle's own for its whole life.
    const float scale = particleOptions.noiseMoveScale;
    const float time = particleOptions.noiseMoveFrequency * age;
    // Each axis samples the noise at the other two birth coordinates, so particles born close
    // together get similar pushes.
    noisePush.x = PerlinNoise(scale * position.y, scale * position.z, time + noisePhase.x) *
                  particleOptions.noiseMoveStrengthX;
    noisePush.y = PerlinNoise(scale * position.x, scale * position.z, time + noisePhase.y) *
                  particleOptions.noiseMoveStrengthY;
    noisePush.z = PerlinNoise(scale * position.y, scale * position.x, time + noisePhase.z) *
                  particleOptions.noiseMoveStrengthZ;
}

void TParticle::Update(float dt)
{
    age += dt;
    // Leaving here keeps the fade-out and growth formulas from seeing an age beyond the lifetime.
    if (age > lifeTime) {
        dead = 1;
        return;
    }
    opacity = OpacityAtAge() * options->maxOpacity;
    angle += dt * angleSpeed;
    // Growth slows to nothing at the end of life.
    const float rest = lifeTime > 0.0f ? 1.0f - age / lifeTime : 0.0f;
    size += dt * sizeSpeed * rest * rest * rest;
    Move(dt);
    Blow(dt);
}

float TParticle::OpacityAtAge() const
{
    // With a lifetime of 2 and both fades 0.5, ages 0.25 and 1.75 each give 0.5. A zero fade time
    // never reaches its division, and where the fades overlap the fade-in wins.
    if (fadeInTime > age)
        return age / fadeInTime;
    if (age > lifeTime - fadeOutTime)
        return (lifeTime - age) / fadeOutTime;
    return 1.0f;
}

float TParticle::RelativeSpeed(float speed) const
{
    const float meanSpeed = (options->moveSpeedFrom + options->moveSpeedTo) * 0.5f;
    return meanSpeed != 0.0f ? speed / meanSpeed : 0.0f;
}

void TParticle::Move(float dt)
{
    const float speed = Length(velocity);
    // Drag uses the speed before the noise push: coefficient 0.3 at speed 2 gives 0.3 x 1.4 x 4 x
    // 0.5 = 0.84.
    const float drag = options->airDragCoefficient * kAirDensity * speed * speed * 0.5f;
    velocity += noisePush * (RelativeSpeed(speed) * dt);
    const D3DXVECTOR3 direction = NormalizedOrZero(velocity);
    // The position moves before drag and gravity change the velocity, so both first show in the
    // next step.
    position += velocity * dt;
    velocity -= direction * (drag * dt);
    velocity.z -= kGravity * dt;
}

// The wind only ramps upwards; a lower wind speed is taken at once.
void TParticle::Blow(float dt)
{
    const float step = options->windAcceleration * dt;
    if (options->windSpeed - currentWindSpeed > step)
        currentWindSpeed += step;
    else
        currentWindSpeed = options->windSpeed;
    const D3DXVECTOR3 wind{options->windDirectionX, options->windDirectionY, options->windDirectionZ};
    position += NormalizedOrZero(wind) * (currentWindSpeed * dt);
}
