// A request to start one of a controller's named animations.
#pragma once

#include <cstdint>
#include <string>

struct AnimationStartRecord {
    // Empty: the request starts nothing.
    std::string name;
    // Passes to play; -1 plays on for good. Script numbers are truncated toward zero.
    int32_t cycles = 1;
    // Not 0: a blended start over that many seconds.
    float blendTime = 0.0f;
    // Seconds: the animation starts as if begun that long ago.
    float startOffset = 0.0f;
    bool startChildAnimation = false;
    bool resetOnEnd = false;
    // The controller's time when the start succeeded.
    float startTime = 0.0f;
};
