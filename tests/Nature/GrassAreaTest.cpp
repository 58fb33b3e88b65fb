// Areas made from the fixture scene: capacity cuts, the scatter over the density map,
// sub areas and the generated vertices and indices.
#include "Nature/GrassArea.h"

#include "Engine/Scene/Mesh.h"
#include "GrassTestSupport.h"
#include "Nature/GrassSubArea.h"
#include "Nature/SurfaceNet.h"
#include "Platform/Win32/Random.h"

#include <algorithm>

namespace {

using namespace GrassTest;

// The largest vertex index a 16-bit index can hold. At 60 vertices per group it leaves room for
// 1092 groups (65535 / 60 = 1092.25), while the fixture's default target of 3600 groups needs
// 216000 vertices.
constexpr DWORD kMaxIndex16 = 65535;
constexpr DWORD kMaxIndex24 = 16777215;

// Fixture for building one area directly, without the controller choosing pairs. A test may change
// caps, fills a GrassAreaParams through Params and passes it to Make, then reads the result back
// through the area's getters or the Indices, Vertices and GroupCentres helpers. Both the
// controller and the area get the address of caps, so a change to it has to come before Make.
class GrassAreaTest : public GrassSceneTest {
protected:
    void SetUp() override
    {
        GrassSceneTest::SetUp();
        // The scatter draws from a shared random sequence. Seeding it here, after the scene is
        // loaded, starts each test at the same point in that sequence, whatever ran before.
        crt::srand(1);
    }

    // Returns the area even when Create fails, so that the failure tests can inspect the state it
    // is left in. The result is compared with expected by a non-fatal check, so the calling test
    // carries on either way.
    std::unique_ptr<GrassArea> Make(const GrassAreaParams& params, bool expected = true)
    {
        auto area = std::make_unique<GrassArea>(&controller, scene.get(), &caps);
        EXPECT_EQ(area->Create(params), expected);
        return area;
    }

    D3DCAPS9 caps = CapsWithMaxIndex(kMaxIndex24);
    GrassController controller{nullptr, &caps};
};

TEST_F(GrassAreaTest, AWhiteMapPlacesTheWholeTargetWithWideIndices)
{
    // 30 x 30 cells at 4 per cell: 3600 groups of 60 vertices need 32-bit indices.
    auto area = Make(Params("Grass_Sample01", "Grass_White.jpg"));
    EXPECT_TRUE(area->IsCreated());
    EXPECT_EQ(area->GetIndexFormat(), D3DFMT_INDEX32);
    EXPECT_EQ(area->GetTotalVertices(), 3600 * kSampleVertices);
    EXPECT_EQ(area->GetTotalPrimitives(), 3600 * kSampleFaces);
    // Three indices per face at 4 bytes each, the width of D3DFMT_INDEX32. The 24 bytes per vertex
    // on the next line are six floats: the position and a three-part texture coordinate.
    EXPECT_EQ(area->GetTotalIndexBytes(), 3600 * kSampleFaces * 3 * 4);
    EXPECT_EQ(area->GetTotalVertexBytes(), 3600 * kSampleVertices * 24);
    EXPECT_EQ(area->GetParams().densityMap.Get(), nullptr) << "released after creation";
}

TEST_F(GrassAreaTest, ANarrowIndexDeviceCutsTheTarget)
{
    caps = CapsWithMaxIndex(kMaxIndex16);
    auto area = Make(Params("Grass_Sample01", "Grass_White.jpg"));
    EXPECT_EQ(area->GetIndexFormat(), D3DFMT_INDEX16);
    // 1092 groups take 65520 vertices, so the highest index is 65519. One more group would end at
    // 65579, past the device limit of 65535.
    EXPECT_EQ(area->GetTotalVertices(), 1092 * kSampleVertices);
}

TEST_F(GrassAreaTest, APrimitiveLimitCutsTheTarget)
{
    // The five spare primitives are less than one group's faces. They show that the cut rounds
    // down to whole groups and doesn't leave a partly built one at the end.
    caps.MaxPrimitiveCount = 100 * kSampleFaces + 5;
    auto area = Make(Params("Grass_Sample01", "Grass_White.jpg"));
    EXPECT_EQ(area->GetTotalPrimitives(), 100 * kSampleFaces);
}

TEST_F(GrassAreaTest, EachGroupRepeatsTheSampleIndicesMovedOnByItsVertices)
{
    for (DWORD maxIndex : {kMaxIndex16, kMaxIndex24}) {
        caps = CapsWithMaxIndex(maxIndex);
        // 10 x 10 cells at one group per cell give 100 groups, or 6000 vertices. That fits under
        // both device limits, so neither pass of the loop has its target cut.
        auto area = Make(Params("Grass_Sample01", "Grass_White.jpg", 10, 1.0f));
        const std::vector<uint16_t>& sample = Object("Grass_Sample01")->GetMesh(0)->GetIndexData();
        const std::vector<uint32_t> indices = Indices(*area);
        ASSERT_EQ(indices.size(), 100 * sample.size());
        // Groups lie one after another in the index data. With n sample indices, element n + 2
        // belongs to the second group (index 1) and must equal sample[2] + 60.
        for (size_t i = 0; i < indices.size(); ++i)
            ASSERT_EQ(indices[i], sample[i % sample.size()] + (i / sample.size()) * kSampleVertices) << i;
    }
}

TEST_F(GrassAreaTest, SubAreasKeepColumnOrderAndTheirBlades)
{
    auto area = Make(Params("Grass_Sample01", "Grass_Half.jpg", 30, 1.0f));
    // The right half is black: its sub areas got no blades and are gone.
    ASSERT_GT(area->GetSubAreaCount(), 0);
    // The whole field splits into 25 sub areas in 5 columns of 5. The middle of the field falls in
    // the third column, so at most three columns can hold blades: 3 x 5 = 15.
    EXPECT_LE(area->GetSubAreaCount(), 15);
    int total = 0;
    for (int i = 0; i < area->GetSubAreaCount(); ++i) {
        const GrassSubArea* sub = area->GetSubArea(i);
        EXPECT_GT(sub->GetBladeCount(), 0);
        EXPECT_EQ(sub->GetBlade(0), nullptr) << "positions are emptied after creation";
        EXPECT_LT(sub->GetMinX(), kFieldOriginX + kFieldSize / 2);
        // The order is ascending by x and, within one column, ascending by y. Dropping the empty
        // sub areas must not disturb it, because FindSubArea and the draw offsets depend on the
        // sequence.
        if (i > 0) {
            const GrassSubArea* before = area->GetSubArea(i - 1);
            EXPECT_TRUE(before->GetMinX() < sub->GetMinX() ||
                        (before->GetMinX() == sub->GetMinX() && before->GetMinY() < sub->GetMinY()));
        }
        // Each sub area's groups follow those of the sub areas before it.
        const std::vector<D3DXVECTOR3> centres = GroupCentres(*area);
        // total is the number of groups in the sub areas already visited, so it is also the number
        // of this sub area's first group. The 0.01 margin allows for rounding in centres worked
        // out from vertex data.
        for (int g = total; g < total + sub->GetBladeCount(); ++g) {
            const D3DXVECTOR3 c = centres[static_cast<size_t>(g)];
            EXPECT_TRUE(sub->GetMinX() - 0.01f <= c.x && c.x <= sub->GetMaxX() + 0.01f &&
                        sub->GetMinY() - 0.01f <= c.y && c.y <= sub->GetMaxY() + 0.01f)
                << g;
        }
        total += sub->GetBladeCount();
    }
    // The surviving sub areas must account for the whole vertex count. A group that belonged to no
    // sub area would sit in the buffer without being covered by a draw range.
    EXPECT_EQ(total * kSampleVertices, area->GetTotalVertices());
}

TEST_F(GrassAreaTest, NoBladeGrowsOverTheBlackHalf)
{
    auto area = Make(Params("Grass_Sample01", "Grass_Half.jpg"));
    const std::vector<D3DXVECTOR3> centres = GroupCentres(*area);
    // std::all_of is true for an empty range, so without this check an area with no grass would
    // pass the test below.
    ASSERT_FALSE(centres.empty());
    const float middle = kFieldOriginX + kFieldSize / 2;
    EXPECT_TRUE(std::all_of(centres.begin(), centres.end(),
                            [&](const D3DXVECTOR3& c) { return c.x <= middle + 0.01f; }));
}

TEST_F(GrassAreaTest, WithoutScaleDeltaEveryGroupHasTheTotalScale)
{
    GrassAreaParams params = Params("Grass_Sample01", "Grass_White.jpg", 10, 1.0f);
    params.totalScale = 1.5f;
    auto area = Make(params);
    for (const BladeVertex& vertex : Vertices(*area))
        ASSERT_FLOAT_EQ(vertex.scale, 1.5f);
    // The parameters are built afresh so that the second area differs from the first in
    // maxScaleDelta alone. With a delta of 1.0 the scales may spread, but must stay between 0 and
    // the total scale of 1.5.
    params = Params("Grass_Sample01", "Grass_White.jpg", 10, 1.0f);
    params.totalScale = 1.5f;
    params.maxScaleDelta = 1.0f;
    area = Make(params);
    for (const BladeVertex& vertex : Vertices(*area))
        ASSERT_TRUE(vertex.scale >= 0.0f && vertex.scale <= 1.5f);
}

TEST_F(GrassAreaTest, AFullThresholdStillTakesAWhiteMap)
{
    GrassAreaParams params = Params("Grass_Sample01", "Grass_White.jpg", 10, 1.0f);
    // 255 is the top of the 8-bit range, so no texel can exceed it. The full 100 groups are
    // reached only if a texel equal to the threshold is accepted.
    params.minHeight = 255;
    auto area = Make(params);
    EXPECT_EQ(area->GetTotalVertices(), 100 * kSampleVertices);
}

TEST_F(GrassAreaTest, FailuresAreLoggedAndReleaseTheMap)
{
    struct Case {
        const char* sample;
        const char* map;
        std::string text;
    };
    // The two cases fail at different stages: the black map loads but leaves no place for a blade,
    // while the missing map is refused as a bad parameter. Both must end in the same state, with
    // no vertex range and no map held.
    const Case cases[] = {
        {"Grass_Sample01", "Grass_Black.jpg",
         "Error while generating grass. No grass were added to surface \"Grass_Surface01\". \n"},
        {"Grass_Sample01", "Missing.jpg", "Error while generating grass. Bad parameters passed.\n"},
    };
    for (const Case& c : cases) {
        const TuningTest::LogCapture log;
        auto area = Make(Params(c.sample, c.map), false);
        EXPECT_FALSE(area->IsCreated());
        EXPECT_EQ(area->GetVertexRange(), nullptr);
        EXPECT_EQ(area->GetParams().densityMap.Get(), nullptr);
        EXPECT_NE(log.Text().find(c.text), std::string::npos) << log.Text();
    }
}

TEST_F(GrassAreaTest, ABoundaryPointGoesToTheEarlierSubArea)
{
    auto area = Make(Params("Grass_Sample01", "Grass_White.jpg"));
    ASSERT_EQ(area->GetSubAreaCount(), 25);
    const GrassSubArea* first = area->GetSubArea(0);
    // This corner is shared by the first sub area and its neighbours in y, in x and on the
    // diagonal. The earliest in column order must win, which requires bounds that include their
    // maximum.
    const D3DXVECTOR3 corner(first->GetMaxX(), first->GetMaxY(), 0.0f);
    EXPECT_EQ(area->FindSubArea(corner), first);
    EXPECT_EQ(area->FindSubArea(D3DXVECTOR3(first->GetMaxX(), first->GetMinY() + 1, 0)), first);
    EXPECT_EQ(area->FindSubArea(D3DXVECTOR3(1000, 0, 0)), nullptr);
}

TEST_F(GrassAreaTest, TheMaterialWarningsDoNotStopCreation)
{
    const char* warning =
        "Warning. Diffuse and alpha textures must be in one map in grass instance material.\n";
    for (const char* sample : {"Grass_Sample01", "Grass_Sample02"}) {
        const TuningTest::LogCapture log;
        auto area = Make(Params(sample, "Grass_White.jpg", 10, 1.0f));
        EXPECT_TRUE(area->IsCreated());
        EXPECT_EQ(log.Text().find(warning) != std::string::npos, std::string(sample) == "Grass_Sample02")
            << sample;
        // The surface in the fixture has its lightmap, so this warning must stay away for both
        // samples. Only the second sample's material triggers the texture warning, and its area is
        // still created.
        EXPECT_EQ(log.Text().find("Warning. Grass surface must have a lightmap.\n"), std::string::npos);
        EXPECT_EQ(area->GetGrassMaterial(), Object(sample)->GetMesh(0)->GetMaterial());
    }
}

TEST_F(GrassAreaTest, RecreateBuildsTheAreaAgain)
{
    auto area = Make(Params("Grass_Sample01", "Grass_White.jpg", 10, 1.0f));
    const TuningTest::LogCapture log;
    EXPECT_TRUE(area->Recreate(Params("Grass_Sample01", "Grass_White.jpg", 10, 2.0f)));
    // 10 x 10 cells at 2 groups per cell give 200 groups. A total of 300 would mean that the first
    // area's 100 groups had been kept.
    EXPECT_EQ(area->GetTotalVertices(), 200 * kSampleVertices);
    EXPECT_NE(log.Text().find("Recreating grass.\n"), std::string::npos);
}

// Runs the same setup on another scene pack. SetUp is called on the finished object, so the base
// fixture's use of PackName reaches this override.
class GrassBadSampleTest : public GrassAreaTest {
protected:
    const char* PackName() const override { return "grass_bad"; }
};

TEST_F(GrassBadSampleTest, SamplesWithoutOneUsableMeshFail)
{
    const std::pair<const char*, const char*> cases[] = {
        {"TwinSample",
         "Error while generating grass. Grass sample(\"TwinSample\") has wrong number of meshes. One "
         "mesh required.\n"},
        {"EmptySample",
         "Error while generating grass. Grass sample(\"EmptySample\") has no vertices or faces.\n"},
    };
    for (const auto& [sample, text] : cases) {
        // Makes sure the sample is in the scene. Otherwise creation could fail for want of an
        // object, and the mesh checks would not be what is tested.
        ASSERT_NE(Object(sample), nullptr) << sample;
        const TuningTest::LogCapture log;
        auto area = Make(Params(sample, "Grass_White.jpg"), false);
        EXPECT_NE(log.Text().find(text), std::string::npos) << log.Text();
        EXPECT_EQ(area->GetParams().densityMap.Get(), nullptr);
    }
}

} // namespace
