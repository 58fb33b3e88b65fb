/*
 * Computes the left and right gain of a 3-D source from geometry alone, keeping no state.
 * SpatialGain reduces the source to an offset from the listener, takes the level from its length
 * and the side from its projection on the right axis, then lowers only the speaker opposite the
 * source.
 */
#include "Platform/Sound/SoundSpatial.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {

D3DVECTOR Subtract(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// In DirectSound's left-handed axes top x front points to the listener's right.
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const D3DVECTOR& v)
{
    return std::sqrt(Dot(v, v));
}

// The listener's unit right axis; +x when front and top do not span a plane.
D3DVECTOR RightAxis(const DS3DLISTENER& listener)
{
    const D3DVECTOR right = Cross(listener.vOrientTop, listener.vOrientFront);
    const float length = Length(right);
    // The negated comparison also sends a NaN length to the fallback.
    if (!(length > 1e-12f))
        return {1.0f, 0.0f, 0.0f};
    return {right.x / length, right.y / length, right.z / length};
}

} // namespace

bool IsFinite(const D3DVECTOR& vector)
{
    return std::isfinite(vector.x) && std::isfinite(vector.y) && std::isfinite(vector.z);
}

StereoGain SpatialGain(const DS3DBUFFER& source, const DS3DLISTENER& listener, bool muteAtMaxDistance)
{
    if (source.dwMode == DS3DMODE_DISABLE)
        return {};
    const bool headRelative = source.dwMode == DS3DMODE_HEADRELATIVE;
    const D3DVECTOR offset = headRelative ? source.vPosition : Subtract(source.vPosition, listener.vPosition);
    const float distance = Length(offset);

    // The tiny floor avoids 0 / 0 in the level when the minimum distance is 0, and the next line
    // keeps the bounds of the clamp in order.
    const float minimum = std::max(source.flMinDistance, 1e-30f);
    const float maximum = std::max(source.flMaxDistance, minimum);
    if (muteAtMaxDistance && distance >= maximum)
        return {0.0f, 0.0f};
    const float held = std::clamp(distance, minimum, maximum);
    // With minimum 1, roll-off 1 and distance 4 this is 1 / (1 + 3) = 0.25.
    const float level = minimum / (minimum + listener.flRolloffFactor * (held - minimum));

    float side = 0.0f; // -1 fully left .. 1 fully right
    // A source exactly at the listener has no direction and stays in the centre.
    if (distance > 0.0f) {
        const float across = headRelative ? offset.x : Dot(offset, RightAxis(listener));
        side = std::clamp(across / distance, -1.0f, 1.0f);
    }
    // A side of 0.5 scales the left by 0.65; a side of -1 scales the right by 0.3.
    StereoGain gain{level, level};
    if (side > 0.0f)
        gain.left *= 1.0f - kOppositeSpeakerDepth * side;
    else
        gain.right *= 1.0f + kOppositeSpeakerDepth * side;
    return gain;
}

} // namespace Platform
