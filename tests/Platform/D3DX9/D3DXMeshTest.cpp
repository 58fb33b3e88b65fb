/*
 * Runs D3DXOptimizeFaces and D3DXOptimizeVertices and judges them by the remap tables they fill. A
 * shuffled grid gives a large input in a poor order, a simulated vertex cache measures that order
 * before and after, and a permutation check shows that no entry is lost or doubled. Short
 * hand-written index lists cover the exact vertex order, 32-bit indices, a degenerate triangle and
 * refused arguments.
 */
#include "Platform/D3DX9Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr HRESULT kInvalidCall = static_cast<HRESULT>(0x8876086Cu);

// A grid of n x n quads, two triangles each, with its triangles shuffled so the
// input order is cache-hostile.
std::vector<WORD> ShuffledGrid(UINT n)
{
    std::vector<std::array<WORD, 3>> triangles;
    for (UINT y = 0; y < n; ++y)
        for (UINT x = 0; x < n; ++x) {
            // Vertices are numbered row by row, n + 1 to a row: with n = 24, v(1, 1) is 26 and the
            // last one is 624, which fits a WORD.
            const auto v = [&](UINT i, UINT j) { return static_cast<WORD>(j * (n + 1) + i); };
            triangles.push_back({v(x, y), v(x + 1, y), v(x, y + 1)});
            triangles.push_back({v(x + 1, y), v(x + 1, y + 1), v(x, y + 1)});
        }
    // The fixed seed keeps the input the same from run to run, so the limits below are not tested
    // against a random order.
    std::mt19937 random(7);
    std::shuffle(triangles.begin(), triangles.end(), random);
    std::vector<WORD> indices;
    for (const auto& t : triangles)
        indices.insert(indices.end(), t.begin(), t.end());
    return indices;
}

// Vertices transformed per triangle with a FIFO cache of 16 entries.
double MissesPerTriangle(const std::vector<WORD>& indices)
{
    std::deque<WORD> cache;
    size_t misses = 0;
    for (WORD index : indices) {
        // A hit does not move the entry back in the queue: eviction goes by age of entry, not by
        // last use.
        if (std::find(cache.begin(), cache.end(), index) != cache.end())
            continue;
        ++misses;
        cache.push_back(index);
        if (cache.size() > 16)
            cache.pop_front();
    }
    return static_cast<double>(misses) / (indices.size() / 3);
}

bool IsPermutation(std::vector<DWORD> values)
{
    // Sorted, a permutation holds i at place i; a duplicate, a gap or a value too large breaks
    // that. The copy leaves the caller's table in its order.
    std::sort(values.begin(), values.end());
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != i)
            return false;
    return true;
}

TEST(D3DXMesh, OptimisedFaceOrderIsAPermutationThatSavesVertexWork)
{
    const UINT n = 24;
    const std::vector<WORD> indices = ShuffledGrid(n);
    const UINT faces = static_cast<UINT>(indices.size() / 3);
    const UINT vertices = (n + 1) * (n + 1);
    std::vector<DWORD> faceRemap(faces);
    ASSERT_EQ(D3DXOptimizeFaces(indices.data(), faces, vertices, FALSE, faceRemap.data()), S_OK);
    // This must stop the test, because the values are used below as offsets into indices.
    ASSERT_TRUE(IsPermutation(faceRemap));

    // Triangle k of the new list is triangle remap[k] of the old one.
    std::vector<WORD> reordered;
    for (DWORD old : faceRemap)
        reordered.insert(reordered.end(), indices.begin() + old * 3, indices.begin() + old * 3 + 3);
    // Each of the 625 vertices misses at least once over 1152 triangles, so no order gets below
    // about 0.54.
    EXPECT_LT(MissesPerTriangle(reordered), 0.8);
    EXPECT_GT(MissesPerTriangle(indices), 1.5);
}

TEST(D3DXMesh, VertexRemapFollowsFirstUseAndPutsUnusedVerticesLast)
{
    const DWORD indices[] = {4, 2, 0, 2, 4, 5};
    std::vector<DWORD> remap(7);
    ASSERT_EQ(D3DXOptimizeVertices(indices, 2, 7, TRUE, remap.data()), S_OK);
    // Old vertex v moves to slot remap[v]: 4 -> 0, 2 -> 1, 0 -> 2, 5 -> 3, then 1, 3, 6.
    EXPECT_EQ(remap, (std::vector<DWORD>{2, 4, 1, 5, 0, 3, 6}));
    EXPECT_TRUE(IsPermutation(remap));
}

TEST(D3DXMesh, BothAcceptThirtyTwoBitIndicesAndDegenerateTriangles)
{
    const DWORD indices[] = {0, 0, 1, 1, 2, 3, 3, 2, 0};
    std::vector<DWORD> faceRemap(3), vertexRemap(4);
    ASSERT_EQ(D3DXOptimizeFaces(indices, 3, 4, TRUE, faceRemap.data()), S_OK);
    EXPECT_TRUE(IsPermutation(faceRemap));
    ASSERT_EQ(D3DXOptimizeVertices(indices, 3, 4, TRUE, vertexRemap.data()), S_OK);
    EXPECT_TRUE(IsPermutation(vertexRemap));
    EXPECT_EQ(D3DXOptimizeFaces(indices, 0, 0, TRUE, faceRemap.data()), S_OK);
}

TEST(D3DXMesh, RejectsMissingBuffersAndIndicesOutsideTheVertices)
{
    // Index 9 is outside 3 vertices but inside 10, so the calls with 10 can fail only for their
    // null pointer.
    const WORD indices[] = {0, 1, 9};
    DWORD remap[10];
    EXPECT_EQ(D3DXOptimizeFaces(indices, 1, 3, FALSE, remap), kInvalidCall);
    EXPECT_EQ(D3DXOptimizeVertices(indices, 1, 3, FALSE, remap), kInvalidCall);
    EXPECT_EQ(D3DXOptimizeFaces(nullptr, 1, 10, FALSE, remap), kInvalidCall);
    EXPECT_EQ(D3DXOptimizeFaces(indices, 1, 10, FALSE, nullptr), kInvalidCall);
    EXPECT_EQ(D3DXOptimizeVertices(indices, 1, 10, FALSE, nullptr), kInvalidCall);
}

} // namespace
