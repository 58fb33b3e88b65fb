// The speed along a stretch of length `total` at `progress`: rising from `minimum` to
// `maximum` over the acceleration length, falling back over the deceleration length;
// a stretch shorter than both splits at the ratio of the two lengths. Units use it for
// their speed along a path and for their turning rate through a turn.
#pragma once

float SpeedProfile(float maximum, float minimum, float accelerationLength, float decelerationLength,
                   float progress, float total);
