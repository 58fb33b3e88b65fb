// The parameters every spark particle reads: life, fading, size, spin, movement, noise
// push, wind, grey level and emission rate. One record per particle system, bound to
// the tuning tree under the system's prefix.
//
// Times are seconds, speeds scene units per second, angles radians, sizes scene units
// (half the diagonal of the drawn quad), opacity and grey level 0..1.
#pragma once

#include <string>

class TuningControl;

struct TParticleOptions {
    float lifeTimeFrom = 2.0f;
    float lifeTimeTo = 2.0f;
    float fadeInTime = 0.5f;
    float fadeOutTime = 0.5f;
    float maxOpacity = 1.0f;
    float airDragCoefficient = 0.3f;
    float startSizeFrom = 0.5f;
    float startSizeTo = 1.0f;
    float sizeSpeedFrom = 0.0f;
    float sizeSpeedTo = 0.5f;
    float startAngleFrom = 0.0f;
    float startAngleTo = 6.2831855f;
    float angleSpeedFrom = -2.0f;
    float angleSpeedTo = 2.0f;
    float moveSpeedFrom = 2.0f;
    float moveSpeedTo = 5.0f;
    float noiseMoveStrengthX = 0.0f;
    float noiseMoveStrengthY = 0.0f;
    float noiseMoveStrengthZ = 0.0f;
    float noiseMoveFrequency = 0.0f;
    float noiseMoveScale = 0.0f;
    float windDirectionX = 0.0f;
    float windDirectionY = 0.0f;
    float windDirectionZ = 0.0f;
    float windSpeed = 0.0f;
    float windAcceleration = 0.0f;
    float colorLow = 0.0f;
    float colorHigh = 1.0f;
    float particlesPerSecond = 0.0f;

    // One handler per keyed field, prefix + key, in the order of the fields; each runs at
    // once with the parameter's current value, so only the unkeyed fields keep their
    // initial values.
    void RegisterTuning(const std::string& prefix, TuningControl& tuning);
};

// A keyed field: its tuning suffix and where it lives in the record.
struct TParticleOptionKey {
    const char* key;
    float TParticleOptions::*field;
};

// The keyed fields in registration order.
inline constexpr TParticleOptionKey kParticleOptionKeys[] = {
    {".ParticleLifeTimeFrom", &TParticleOptions::lifeTimeFrom},
    {".ParticleLifeTimeTo", &TParticleOptions::lifeTimeTo},
    {".ParticleStartTransparenceTime", &TParticleOptions::fadeInTime},
    {".ParticleEndTransparenceTime", &TParticleOptions::fadeOutTime},
    {".ParticleMaxTransparence", &TParticleOptions::maxOpacity},
    {".AirDragCoefficient", &TParticleOptions::airDragCoefficient},
    {".ParticleStartSizeFrom", &TParticleOptions::startSizeFrom},
    {".ParticleStartSizeTo", &TParticleOptions::startSizeTo},
    {".ParticleAngleSpeedFrom", &TParticleOptions::angleSpeedFrom},
    {".ParticleAngleSpeedTo", &TParticleOptions::angleSpeedTo},
    {".ParticleMoveSpeedFrom", &TParticleOptions::moveSpeedFrom},
    {".ParticleMoveSpeedTo", &TParticleOptions::moveSpeedTo},
    {".ParticleNoiseMoveStrength_x", &TParticleOptions::noiseMoveStrengthX},
    {".ParticleNoiseMoveStrength_y", &TParticleOptions::noiseMoveStrengthY},
    {".ParticleNoiseMoveStrength_z", &TParticleOptions::noiseMoveStrengthZ},
    {".ParticleNoiseMoveFrequency", &TParticleOptions::noiseMoveFrequency},
    {".ParticleNoiseMoveScale", &TParticleOptions::noiseMoveScale},
    {".ParticleWindDirectionX", &TParticleOptions::windDirectionX},
    {".ParticleWindDirectionY", &TParticleOptions::windDirectionY},
    {".ParticleWindDirectionZ", &TParticleOptions::windDirectionZ},
    {".ParticleWindSpeed", &TParticleOptions::windSpeed},
    {".ParticleAcceleration", &TParticleOptions::windAcceleration},
    {".ParticlesPerSecond", &TParticleOptions::particlesPerSecond},
};

static_assert(sizeof(TParticleOptions) == 29 * sizeof(float));
