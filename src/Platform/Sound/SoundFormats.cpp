/*
 * Decides whether buffer descriptions, wave formats and 3-D parameter sets are acceptable, without
 * changing anything. SoundDevice asks before it creates a buffer; the 3-D setters of the buffer
 * and the listener ask before they store an edited copy. The description checks return the error
 * to hand to the caller, the 3-D checks just yes or no.
 */
#include "Platform/Sound/SoundFormats.h"

#include "Platform/Sound/SoundSpatial.h"

#include <cmath>

namespace Platform {
namespace {

constexpr DWORD kPrimaryRefusedFlags =
    DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLFX | DSBCAPS_LOCDEFER | DSBCAPS_STATIC;

bool IsDistance(float value)
{
    // The comparison alone would let positive infinity through.
    return std::isfinite(value) && value >= 0.0f;
}

} // namespace

HRESULT CheckPcmFormat(const WAVEFORMATEX* format)
{
    if (format == nullptr)
        return DSERR_INVALIDPARAM;
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels < 1 || format->nChannels > 2 ||
        (format->wBitsPerSample != 8 && format->wBitsPerSample != 16))
        return DSERR_BADFORMAT;
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame, so at 44100 Hz the record must state
    // 176400 bytes a second.
    const DWORD blockAlign = format->nChannels * format->wBitsPerSample / 8u;
    if (format->nBlockAlign != blockAlign || format->nSamplesPerSec < DSBFREQUENCY_MIN ||
        format->nSamplesPerSec > DSBFREQUENCY_MAX ||
        format->nAvgBytesPerSec != format->nSamplesPerSec * blockAlign)
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT CheckSecondaryDescription(const DSBUFFERDESC1& description)
{
    const DWORD flags = description.dwFlags;
    if ((flags & DSBCAPS_LOCHARDWARE) != 0 && (flags & DSBCAPS_LOCSOFTWARE) != 0)
        return DSERR_INVALIDPARAM;
    // Deferring the choice of location contradicts naming one.
    if ((flags & DSBCAPS_LOCDEFER) != 0 && (flags & (DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE)) != 0)
        return DSERR_INVALIDPARAM;
    if ((flags & DSBCAPS_CTRL3D) != 0 && (flags & DSBCAPS_CTRLPAN) != 0)
        return DSERR_INVALIDPARAM;
    if (description.dwBufferBytes < DSBSIZE_MIN || description.dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    // Also refuses a null format, so it must come before the channel count is read below.
    if (const HRESULT format = CheckPcmFormat(description.lpwfxFormat); FAILED(format))
        return format;
    if ((flags & DSBCAPS_CTRL3D) != 0 && description.lpwfxFormat->nChannels != 1)
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT CheckPrimaryDescription(const DSBUFFERDESC1& description)
{
    if (description.dwBufferBytes != 0 || description.lpwfxFormat != nullptr ||
        (description.dwFlags & kPrimaryRefusedFlags) != 0)
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

bool IsValid3DBuffer(const DS3DBUFFER& parameters)
{
    // Mode and angles are unsigned, so an upper bound is enough for them.
    return IsFinite(parameters.vPosition) && IsFinite(parameters.vVelocity) &&
           IsFinite(parameters.vConeOrientation) && IsDistance(parameters.flMinDistance) &&
           IsDistance(parameters.flMaxDistance) && parameters.dwInsideConeAngle <= DS3D_MAXCONEANGLE &&
           parameters.dwOutsideConeAngle <= DS3D_MAXCONEANGLE && parameters.dwMode <= DS3DMODE_DISABLE &&
           parameters.lConeOutsideVolume >= DSBVOLUME_MIN && parameters.lConeOutsideVolume <= DSBVOLUME_MAX;
}

bool IsValidListener(const DS3DLISTENER& parameters)
{
    // The rolloff and Doppler factors need no finite test: NaN fails every comparison and infinity
    // fails the upper bound. The distance factor has only a lower bound here, hence its isfinite.
    return IsFinite(parameters.vPosition) && IsFinite(parameters.vVelocity) &&
           IsFinite(parameters.vOrientFront) && IsFinite(parameters.vOrientTop) &&
           std::isfinite(parameters.flDistanceFactor) &&
           parameters.flDistanceFactor >= DS3D_MINDISTANCEFACTOR &&
           parameters.flRolloffFactor >= DS3D_MINROLLOFFFACTOR &&
           parameters.flRolloffFactor <= DS3D_MAXROLLOFFFACTOR &&
           parameters.flDopplerFactor >= DS3D_MINDOPPLERFACTOR &&
           parameters.flDopplerFactor <= DS3D_MAXDOPPLERFACTOR;
}

} // namespace Platform
