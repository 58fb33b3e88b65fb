// The walkable net of the unit benchmarks: `side` x `side` nodes one unit apart on gently
// varying heights, saved as a cache file and loaded back, so that it is a built net.
#pragma once

#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Nature/SurfaceHash.h"
#include "Nature/SurfaceNet.h"

#include <filesystem>
#include <memory>

namespace BenchSupport {

inline std::unique_ptr<SurfaceNet> LoadFullNet(int side)
{
    const float extent = static_cast<float>(side - 1);
    RegularNet drawn;
    drawn.Init(0.0f, 0.0f, extent, extent, side, side);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            drawn.AddNode(row, column, 0.1f * static_cast<float>((row * 7 + column * 3) % 5));
    drawn.BuildLinks();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "glimm_unit_bench";
    std::filesystem::create_directories(folder);
    drawn.Save((folder / "Net.bin").string().c_str(), SurfaceHash());
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.string().c_str());
    Storage::GetMainStorage()->AddStorage(&disk, true);
    auto net = std::make_unique<SurfaceNet>();
    net->Load("Net.bin", nullptr, 0, 0);
    Storage::GetMainStorage()->RemoveStorage(&disk);
    std::filesystem::remove_all(folder);
    return net;
}

} // namespace BenchSupport
