// Where a 3-D voice sits for the listener: its distance roll-off and its place between
// the left and the right speaker. Cones and Doppler are kept by the buffers but not
// heard.
#pragma once

#include "Platform/Sound/DirectSoundTypes.h"
#include "Platform/Sound/SoundVoice.h"

namespace Platform {

// How much a source fully to one side is attenuated on the other speaker.
inline constexpr float kOppositeSpeakerDepth = 0.7f;

// Inverse-distance roll-off: min / (min + rolloff x (d - min)), with the distance held
// between the buffer's minimum and maximum (so constant past the maximum; silent
// there when `muteAtMaxDistance`), then panned by the source's direction along the
// listener's right axis. DS3DMODE_HEADRELATIVE positions are already in the
// listener's frame; DS3DMODE_DISABLE gives full level in the centre.
StereoGain SpatialGain(const DS3DBUFFER& source, const DS3DLISTENER& listener, bool muteAtMaxDistance);

bool IsFinite(const D3DVECTOR& vector);

} // namespace Platform
