/*
 * Chooses the ramp that `progress` lies on and interpolates along it, giving the maximum between
 * the ramps.
 */
#include "Units/SpeedProfile.h"

#include "Units/UnitMath.h"

float SpeedProfile(float maximum, float minimum, float accelerationLength, float decelerationLength,
                   float progress, float total)
{
    bool accelerating = false;
    bool decelerating = false;
    if (total <= accelerationLength + decelerationLength) {
        // Lengths of 30 and 10 over a total of 20 split at 15, where both ramps reach half way
        // from minimum to maximum.
        const float split = accelerationLength * total / (accelerationLength + decelerationLength);
        accelerating = progress < split;
        decelerating = total - progress < total - split;
    } else {
        accelerating = progress < accelerationLength;
        decelerating = total - progress < decelerationLength;
    }
    float speed = maximum;
    if (accelerating)
        speed = UnitMath::Lerp(minimum, maximum, progress / accelerationLength);
    if (decelerating)
        speed = UnitMath::Lerp(minimum, maximum, (total - progress) / decelerationLength);
    return speed;
}
