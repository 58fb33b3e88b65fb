/*
 * Binds the keyed fields to handlers that write straight into this record, which must outlive them
 * without moving.
 */
#include "Particles/ParticleOptions.h"

#include "Engine/Utils/TuningControl/TuningControl.h"

void TParticleOptions::RegisterTuning(const std::string& prefix, TuningControl& tuning)
{
    for (const TParticleOptionKey& entry : kParticleOptionKeys) {
        float* field = &(this->*entry.field);
        tuning.AddHandler(prefix + entry.key, [field](float value) { *field = value; });
    }
}
