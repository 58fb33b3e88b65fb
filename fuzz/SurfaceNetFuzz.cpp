// libFuzzer target of the surface cache file: fuzzed bytes loaded as a cache file
// through the main storage (for a null object, whose hash is the seeds), then the links
// built again, height queries at fuzz-chosen points and random picks. The input's last
// byte is the number of queries and each query takes the eight bytes before it (x, y as
// float bit patterns, from the end); the rest, from the start, is the file. Whatever the
// file holds, the net's nodes must lie in the grid, with at most eight links each.
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Nature/NodeCollection.h"
#include "Nature/SurfaceNet.h"
#include "Platform/Files/ResourceTable.h"
#include "Platform/Win32/Random.h"

#include <fuzzer/FuzzedDataProvider.h>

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

constexpr const char* kFileName = "Fuzz.bin";

Storage::CDiskStorage& Folder()
{
    static Storage::CDiskStorage folder;
    return folder;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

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
    const auto scratch = std::filesystem::temp_directory_path() / "glimm_surface_net_fuzz";
    std::filesystem::create_directories(scratch);
    Folder().SetRoot(scratch.string().c_str());
    Storage::GetMainStorage()->AddStorage(&Folder(), true);
    std::filesystem::current_path(scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const uint8_t queries = data.ConsumeIntegral<uint8_t>();
    std::vector<std::pair<float, float>> points;
    for (uint8_t i = 0; i < queries && data.remaining_bytes() >= 8; ++i) {
        const float x = std::bit_cast<float>(data.ConsumeIntegral<uint32_t>());
        points.emplace_back(x, std::bit_cast<float>(data.ConsumeIntegral<uint32_t>()));
    }
    const std::string file = data.ConsumeRemainingBytesAsString();
    std::ofstream(kFileName, std::ios::binary | std::ios::trunc) << file;

    SurfaceNet net;
    if (!net.Load(kFileName, nullptr, 0, 0))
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
