// Nets of the units tests, drawn as text: one string per row (row 0 first), '#' for a
// node and '.' for a missing one, one unit between neighbours, the grid's origin at 0.
#pragma once

#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Nature/RegularNet.h"
#include "Nature/SurfaceHash.h"
#include "Nature/SurfaceNet.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace UnitsTest {

using Picture = std::vector<std::string>;
// The height of the node at (row, column).
using HeightOf = std::function<float(int, int)>;

inline void DrawNet(RegularNet& net, const Picture& rows, const HeightOf& height = {})
{
    const int rowCount = static_cast<int>(rows.size());
    const int columnCount = static_cast<int>(rows.front().size());
    net.Init(0.0f, 0.0f, static_cast<float>(columnCount - 1), static_cast<float>(rowCount - 1), columnCount,
             rowCount);
    for (int row = 0; row < rowCount; ++row)
        for (int column = 0; column < columnCount; ++column)
            if (rows[row][column] == '#')
                net.AddNode(row, column, height ? height(row, column) : 0.0f);
    net.BuildLinks();
}

// The net drawn, saved as a cache file of a null object and loaded back: a built net.
inline std::unique_ptr<SurfaceNet> BuiltSurfaceNet(const Picture& rows, const HeightOf& height = {})
{
    RegularNet drawn;
    DrawNet(drawn, rows, height);
    const TestSupport::TempDir folder;
    const std::string path = (folder.Path() / "Drawn.bin").string();
    EXPECT_TRUE(drawn.Save(path.c_str(), SurfaceHash()));
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.Path().string().c_str());
    Storage::GetMainStorage()->AddStorage(&disk, true);
    auto net = std::make_unique<SurfaceNet>();
    EXPECT_TRUE(net->Load("Drawn.bin", nullptr, 0, 0));
    Storage::GetMainStorage()->RemoveStorage(&disk);
    return net;
}

inline D3DXVECTOR3 At(float x, float y, float z = 0.0f)
{
    return {x, y, z};
}

} // namespace UnitsTest
