// libFuzzer target of the units' net search: fuzzed bytes loaded as a surface cache file
// through the main storage (for a null object, whose hash is the seeds), then searches
// between fuzz-chosen nodes and from fuzz-chosen points, nearest nodes and random nodes in
// fuzz-chosen rings. The input's last byte is the number of queries and each query takes
// the eight bytes before it (x, y as float bit patterns, from the end), as the surface-net
// target reads them, so its seeds serve here; the rest, from the start, is the file. A
// found path must run from start to target over links.
#include "SurfaceNetFuzzInput.h"

#include "Nature/SurfaceNet.h"
#include "Platform/Files/ResourceTable.h"
#include "Platform/Win32/Random.h"

#include <bit>
#include <cmath>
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

bool Linked(const RegularNet::Node* from, const RegularNet::Node* to)
{
    for (int index = 0; index < from->GetLinkCount(); ++index)
        if (from->GetLink(index).target == to)
            return true;
    return false;
}

void CheckPath(const std::vector<RegularNet::Node*>& path, const RegularNet::Node* start,
               const RegularNet::Node* target)
{
    Require(path.size() >= 2 && path.front() == start && path.back() == target);
    for (size_t i = 1; i < path.size(); ++i)
        Require(Linked(path[i - 1], path[i]));
}

RegularNet::Node* NodeOf(RegularNet& net, float bits)
{
    const int count = net.GetFlatNodeCount();
    return count > 0 ? net.GetFlatNode(static_cast<int>(std::bit_cast<uint32_t>(bits) % count)) : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SurfaceNetFuzzInput::UseScratchFolder("glimm_net_search_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::vector<std::pair<float, float>> points;
    SurfaceNet net;
    if (!SurfaceNetFuzzInput::Load(bytes, size, net, points))
        return 0;
    RegularNet& grid = net.GetNet();
    crt::srand(static_cast<unsigned>(size));
    std::vector<RegularNet::Node*> path;
    for (const auto& [x, y] : points) {
        RegularNet::Node* start = NodeOf(grid, x);
        RegularNet::Node* target = NodeOf(grid, y);
        if (net.FindPath(start, target, path, false))
            CheckPath(path, start, target);
        net.FindPath(start, target, path, true);
        const D3DXVECTOR3 point(x, y, 0.0f);
        if (net.FindPathFromPosition(point, target, path, false))
            Require(!path.empty() && path.back() == target);
        grid.FindNearestNode(point);
        grid.GetRandomNodeInRange(std::fabs(x), std::fabs(y), point);
        grid.GetRandomNodeInRange(0.0f, std::fabs(x), D3DXVECTOR3(y, x, 0.0f));
        D3DXVECTOR3 probe = point;
        net.IsValidPosition(x, y, probe);
        net.FindNodeNear(x, y);
    }
    return 0;
}
