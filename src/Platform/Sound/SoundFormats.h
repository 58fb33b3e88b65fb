// The checks DirectSound makes on buffer descriptions, formats and 3-D parameters.
#pragma once

#include "Platform/Sound/DirectSoundTypes.h"

namespace Platform {

// PCM, 1 or 2 channels of 8 or 16 bits, consistent block size and byte rate, a rate
// in DSBFREQUENCY_MIN..DSBFREQUENCY_MAX. DSERR_BADFORMAT for what the mixer cannot
// play, DSERR_INVALIDPARAM for an inconsistent record.
HRESULT CheckPcmFormat(const WAVEFORMATEX* format);

// A secondary buffer's description (dwSize already checked): the format, the size in
// DSBSIZE_MIN..DSBSIZE_MAX, the flag combinations; CTRL3D needs a mono format.
HRESULT CheckSecondaryDescription(const DSBUFFERDESC1& description);
// The primary buffer's: no size, no format, no controls a primary buffer lacks.
HRESULT CheckPrimaryDescription(const DSBUFFERDESC1& description);

// Finite vectors and distances, angles up to 360, a known mode, an outside volume in
// the volume range.
bool IsValid3DBuffer(const DS3DBUFFER& parameters);
// Finite vectors, factors in their documented ranges.
bool IsValidListener(const DS3DLISTENER& parameters);

} // namespace Platform
