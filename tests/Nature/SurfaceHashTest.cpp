// The object hash that ties a surface cache file to the geometry it was made from.
#include "Nature/SurfaceHash.h"

#include "SurfaceNetTestSupport.h"

#include <bit>

namespace {

using namespace SurfaceNetTest;

// The seeds XOR every vertex position of the fixture's height field, from its description.
SurfaceHash ExpectedFieldHash()
{
    SurfaceHash hash;
    for (int row = 0; row < kFieldVertices; ++row)
        for (int column = 0; column < kFieldVertices; ++column) {
            const float x = kFieldOriginX + kFieldStep * static_cast<float>(column);
            const float y = kFieldOriginY + kFieldStep * static_cast<float>(row);
            hash.A ^= std::bit_cast<uint32_t>(x);
            hash.B ^= std::bit_cast<uint32_t>(y);
            hash.C ^= std::bit_cast<uint32_t>(FieldHeight(x, y));
        }
    return hash;
}

using SurfaceHashTest = TerrainTest;

TEST_F(SurfaceHashTest, ObjectHashBySeedsVerticesOrMeshCount)
{
    const SurfaceHash seeds(0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC);
    EXPECT_EQ(SurfaceHash(), seeds);
    EXPECT_EQ(SurfaceHash::OfObject(nullptr), seeds);
    EXPECT_EQ(SurfaceHash::OfObject(terrain->Object("Empty01")), seeds);
    // Two meshes or more: zero words, not the seeds.
    EXPECT_EQ(SurfaceHash::OfObject(terrain->Object("Twin01")), SurfaceHash(0, 0, 0));
    const SurfaceHash field = SurfaceHash::OfObject(Ground());
    EXPECT_EQ(field, ExpectedFieldHash()) << std::hex << field.A << " " << field.B << " " << field.C;
}

TEST(SurfaceHashWords, XorWithPositionAndHashAndCompare)
{
    SurfaceHash hash(1, 2, 3);
    hash.Xor(D3DXVECTOR3(1.0f, -2.0f, 0.5f));
    EXPECT_EQ(hash, SurfaceHash(1 ^ 0x3F800000u, 2 ^ 0xC0000000u, 3 ^ 0x3F000000u));
    hash.Xor(SurfaceHash(0x3F800000u, 0xC0000000u, 0x3F000000u));
    EXPECT_EQ(hash, SurfaceHash(1, 2, 3));
    EXPECT_FALSE(hash == SurfaceHash(1, 2, 4));
    hash.Set(7, 8, 9);
    const SurfaceHash copy = hash;
    EXPECT_EQ(copy, SurfaceHash(7, 8, 9));
}

} // namespace
