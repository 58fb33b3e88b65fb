/*
 * Writes a binary cache of a grid surface: a fingerprint of its vertices, its extent and a coarser
 * net of points picked from the grid. The mesh must hold (meshCells + 1) squared vertices row by
 * row, since the points are found by index and not by searching. All bytes are collected in memory
 * first, so a net that does not fit leaves no file behind.
 */
#include "SurfaceCache.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <limits>
#include <vector>

namespace SceneGen {

namespace {

constexpr uint32_t kFormat = 0;
constexpr uint32_t kVersion = 1;
constexpr uint32_t kHashSeeds[3] = {0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC};

// Splits each value by shifting, so the file is the same whatever the machine's own byte order:
// 0x11223344 is stored as 44 33 22 11.
class LittleEndian {
public:
    void Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(char((value >> (8 * i)) & 0xFF));
    }
    void Int(int32_t value) { Word(uint32_t(value)); }
    void Float(float value) { Word(std::bit_cast<uint32_t>(value)); }
    const std::vector<char>& Bytes() const { return m_Bytes; }

private:
    std::vector<char> m_Bytes;
};

} // namespace

bool WriteSurfaceCache(const std::filesystem::path& path, const MeshDesc& mesh, Vec3 offset, int meshCells,
                       int netCells, std::string& fault)
{
    // Net points must fall on grid vertices. A grid of 8 cells takes a net of 4 with stride 2, but
    // not one of 3.
    if (netCells <= 0 || meshCells % netCells != 0) {
        fault = "the grass surface's net of " + std::to_string(netCells) +
                " cells does not fit its grid of " + std::to_string(meshCells);
        return false;
    }
    // The hash: every vertex position's bit patterns XORed into the seeds.
    uint32_t hash[3] = {kHashSeeds[0], kHashSeeds[1], kHashSeeds[2]};
    // Inverted limits, so that the first vertex replaces both.
    float low[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float high[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const std::vector<float>& vertex : mesh.vertices)
        for (int axis = 0; axis < 3; ++axis) {
            // The hash uses the mesh's own coordinates without the offset, while the extent below
            // is in moved coordinates. XOR makes it independent of vertex order, and a change of
            // any single bit in one coordinate changes it.
            hash[axis] ^= std::bit_cast<uint32_t>(vertex[size_t(axis)]);
            if (axis < 2) {
                const float world = float(double(vertex[size_t(axis)]) + (axis == 0 ? offset.x : offset.y));
                low[axis] = std::min(low[axis], world);
                high[axis] = std::max(high[axis], world);
            }
        }
    const float sizeX = high[0] - low[0], sizeY = high[1] - low[1];
    LittleEndian file;
    file.Word(kFormat);
    file.Word(kVersion);
    for (uint32_t word : hash)
        file.Word(word);
    file.Float(sizeX);
    file.Float(sizeY);
    file.Float(sizeX / float(netCells));
    file.Float(sizeY / float(netCells));
    file.Float(low[0]);
    file.Float(low[1]);
    file.Int(netCells);
    file.Int(netCells);
    // Column by column, rows ascending within each. The outermost ring is left out: a ray
    // cast exactly on the surface's rim may miss it.
    const int stride = meshCells / netCells;
    // From 1 to netCells - 1 both ways: a net of 4 cells writes 9 points.
    for (int column = 1; column < netCells; ++column)
        for (int row = 1; row < netCells; ++row) {
            // A row holds meshCells + 1 vertices. With 8 mesh cells and a stride of 2, row 1 and
            // column 3 give 1 * 2 * 9 + 3 * 2 = 24.
            const std::vector<float>& vertex =
                mesh.vertices[size_t(row * stride * (meshCells + 1) + column * stride)];
            file.Int(row);
            file.Int(column);
            file.Float(float(double(vertex[0]) + offset.x));
            file.Float(float(double(vertex[1]) + offset.y));
            file.Float(float(double(vertex[2]) + offset.z));
        }
    std::ofstream out(path, std::ios::binary);
    out.write(file.Bytes().data(), std::streamsize(file.Bytes().size()));
    // A file that could not be opened is caught here too, because writing to it leaves the stream
    // failed.
    if (!out) {
        fault = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace SceneGen
