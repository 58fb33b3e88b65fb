/*
 * Converts percent volume to a logarithmic scale and back, rounding to nearest.
 */
#include "Engine/Sound/SoundVolume.h"

#include <cmath>

namespace {
constexpr int kSilence = -10000;
}

int PercentToMillibels(int volume)
{
    if (volume <= 0)
        return kSilence;
    // Volume 50 gives -1505, 10 gives -5000 and 1 gives -10000.
    return static_cast<int>(std::floor(5000.0f * std::log10(static_cast<float>(volume) / 100.0f) + 0.5f));
}

int MillibelsToPercent(int millibels)
{
    if (millibels <= kSilence)
        return 0;
    return static_cast<int>(
        std::floor(100.0f * std::pow(10.0f, static_cast<float>(millibels) * 0.0002f) + 0.5f));
}
