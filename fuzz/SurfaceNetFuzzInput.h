// The input both surface-net targets read: the last byte is the number of queries and
// each query takes the eight bytes before it (x, y as float bit patterns, from the end);
// the rest, from the start, is a surface cache file, loaded through the main storage for
// a null object (whose hash is the seeds).
#pragma once

#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Nature/SurfaceNet.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace SurfaceNetFuzzInput {

inline constexpr const char* kFileName = "Fuzz.bin";

inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A folder of its own under the temporary folder, as the main storage's folder and the
// working folder, where each input is written as the cache file.
inline void UseScratchFolder(const char* name)
{
    static Storage::CDiskStorage folder;
    const auto scratch = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(scratch);
    folder.SetRoot(scratch.string().c_str());
    Storage::GetMainStorage()->AddStorage(&folder, true);
    std::filesystem::current_path(scratch);
}

// The queries into `points` and the file into `net`; false when the net does not load.
inline bool Load(const uint8_t* bytes, size_t size, SurfaceNet& net,
                 std::vector<std::pair<float, float>>& points)
{
    FuzzedDataProvider data(bytes, size);
    const uint8_t queries = data.ConsumeIntegral<uint8_t>();
    for (uint8_t i = 0; i < queries && data.remaining_bytes() >= 8; ++i) {
        const float x = std::bit_cast<float>(data.ConsumeIntegral<uint32_t>());
        points.emplace_back(x, std::bit_cast<float>(data.ConsumeIntegral<uint32_t>()));
    }
    const std::string file = data.ConsumeRemainingBytesAsString();
    std::ofstream(kFileName, std::ios::binary | std::ios::trunc) << file;
    return net.Load(kFileName, nullptr, 0, 0);
}

} // namespace SurfaceNetFuzzInput
