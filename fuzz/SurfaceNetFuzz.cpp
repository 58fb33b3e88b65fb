// libFuzzer target of the surface cache file: fuzzed bytes loaded as a cache file
// through the main storage (for a null object, whose hash is the seeds), then the links
// built again, height queries at fuzz-chosen points and random picks. The input's last
// byte is the number of queries and each query takes the eight bytes before it (x, y as
// float bit patterns, from the end); the rest, from the start, is the file. Whatever the
// file holds, the net's nodes must lie in the grid, with at most eight links each.
#include "SurfaceNetFuzzInput.h"

#include "Nature/NodeCollection.h"
#include "Nature/SurfaceNet.h"
#include "Platform/Files/ResourceTable.h"
#include "Platform/Win32/Random.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The target embeds no resources.
constinit const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0u};

namespace {

using SurfaceNetFuzzInput::Require;

void CheckNet(RegularNet& net)
{
    int present = 0;
    for (int row = 0; row <= net.GetCellsY(); ++row)
        for (int column = 0; column <= net.GetCellsX(); ++column) {
            const RegularNet::Node* node = net.GetNode(row, column);
            if (node == nullptr)
                continue;
            ++present;
            Require(node->GetLinkCount() <= static_cast<int>(RegularNet::Node::kMaxLinks));
            for (int index = 0; index < node->GetLinkCount(); ++index)
                Require(node->GetLink(index).target != nullptr);
        }
    Require(net.GetFlatNodeCount() == present);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SurfaceNetFuzzInput::UseScratchFolder("glimm_surface_net_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::vector<std::pair<float, float>> points;
    SurfaceNet net;
    if (!SurfaceNetFuzzInput::Load(bytes, size, net, points))
        return 0;
    RegularNet& grid = net.GetNet();
    grid.BuildLinks();
    CheckNet(grid);
    for (const auto& [x, y] : points) {
        D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
        if (net.GetSurfacePoint(x, y, &point))
            Require(point.x == x && point.y == y);
    }
    crt::srand(static_cast<unsigned>(size));
    NodeCollection* collection = grid.AddNodeCollection("Fuzz");
    for (int pick = 0; pick < 4; ++pick)
        if (RegularNet::Node* node = grid.GetRandomNode(); node != nullptr)
            collection->AddNode(node);
    collection->GetRandomNode();
    return 0;
}
