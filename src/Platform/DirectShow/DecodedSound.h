// A music file decoded whole to 16-bit PCM with libsndfile, for the filter graph.
#pragma once

#include "Platform/Sound/DirectSoundTypes.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace Platform {

struct DecodedSound {
    WAVEFORMATEX format{}; // PCM, 16-bit, one or two channels, the file's rate
    std::vector<uint8_t> pcm;
};

// S_OK; VFW_E_NOT_FOUND when there is no such file; VFW_E_UNSUPPORTED_STREAM when
// libsndfile cannot decode it or it holds no samples. More than two channels are mixed
// down to stereo (even channels left, odd right).
HRESULT DecodeSoundFile(const std::filesystem::path& path, DecodedSound& sound);

} // namespace Platform
