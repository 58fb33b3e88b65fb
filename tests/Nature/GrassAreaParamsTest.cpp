// The record an area is made from: its clamps, its checks in order, and the density
// map read through the main storage.
#include "Nature/GrassAreaParams.h"

#include "GrassTestSupport.h"

namespace {

using namespace GrassTest;

class GrassAreaParamsTest : public GrassSceneTest {};

TEST_F(GrassAreaParamsTest, TheConstructorClampsIntoRange)
{
    // The cell counts are in range and pass unchanged, while the sub-area counts 0 and -4 rise to
    // 1, the minimum height 300 drops to 255, the scale -1 rises to 0 and the scale delta 1.5
    // drops to 1.
    const GrassAreaParams params(Object("Grass_Sample01"), Object("Grass_Surface01"), "Grass_White.jpg", 30,
                                 20, 2.0f, 0, -4, 300, -1.0f, 1.5f);
    EXPECT_EQ(params.widthCells, 30);
    EXPECT_EQ(params.heightCells, 20);
    EXPECT_EQ(params.widthSubAreas, 1);
    EXPECT_EQ(params.heightSubAreas, 1);
    EXPECT_EQ(params.minHeight, 255);
    EXPECT_EQ(params.totalScale, 0.0f);
    EXPECT_EQ(params.maxScaleDelta, 1.0f);
    // The constructor has already loaded the map by its name.
    EXPECT_NE(params.densityMap.Get(), nullptr);
    // Null objects pass the constructor without complaint; only Check reports them.
    EXPECT_EQ(GrassAreaParams(nullptr, nullptr, "Grass_White.jpg", 1, 1, 1, 1, 1, -3, 1, -0.5f).minHeight, 0);
}

// Each row breaks one more value than the row before it fixes, so the first failing
// test in order is the one reported.
TEST_F(GrassAreaParamsTest, CheckReportsTheFirstFailureInOrder)
{
    struct Case {
        // A plain function pointer is enough because the lambdas below capture nothing. They write
        // the fields directly and so get past the constructor's clamps.
        void (*breakIt)(GrassAreaParams&);
        const char* text;
    };
    // The rows stand in the order in which Check tests the values; a new check has to be inserted
    // at its matching place.
    const Case cases[] = {
        {[](GrassAreaParams& p) { p.grassSample = nullptr; },
         "Error while generating grass. Grass instance is NULL.\n"},
        {[](GrassAreaParams& p) { p.grassSurface = nullptr; },
         "Error while generating grass. Grass surface is NULL.\n"},
        {[](GrassAreaParams& p) { p.heightCells = 0; },
         "Error while generating grass. Surface height cells must be > 0. \n"},
        {[](GrassAreaParams& p) { p.widthCells = -1; },
         "Error while generating grass. Surface width cells must be > 0. \n"},
        {[](GrassAreaParams& p) { p.grassPerCell = 0.0f; },
         "Error while generating grass. Grasses per cell must be > 0. \n"},
        {[](GrassAreaParams& p) {
             // The map was loaded on construction, so it is dropped first and the name changed,
             // leaving Check nothing to load.
             p.ReleaseDensityMap();
             p.densityMapName = "Missing.jpg";
         },
         "Error while generating grass. Failed to load height map. \n"},
        {[](GrassAreaParams& p) { p.widthSubAreas = 0; },
         "Error while generating grass. Width sub areas must be greater than 0. \n"},
        {[](GrassAreaParams& p) { p.heightSubAreas = 0; },
         "Error while generating grass. Height sub areas must be greater than 0. \n"},
        {[](GrassAreaParams& p) { p.minHeight = 256; },
         "Error while generating grass. Grass min height must be in range [0..255].\n"},
    };
    // With failing = 3, rows 0 to 2 stay good and rows 3 to 8 are broken, so the width message has
    // to appear although five later values are wrong too.
    for (size_t failing = 0; failing < std::size(cases); ++failing) {
        GrassAreaParams params = Params("Grass_Sample01", "Grass_White.jpg");
        for (size_t i = failing; i < std::size(cases); ++i)
            cases[i].breakIt(params);
        const TuningTest::LogCapture log;
        EXPECT_FALSE(params.Check()) << failing;
        EXPECT_NE(log.Text().find(cases[failing].text), std::string::npos) << log.Text();
    }
    // The same parameters left unbroken pass, so the failures above come from the rows alone.
    GrassAreaParams good = Params("Grass_Sample01", "Grass_White.jpg");
    EXPECT_TRUE(good.Check());
}

TEST_F(GrassAreaParamsTest, AMissingMapIsReportedByName)
{
    // The capture starts before the parameters are made, because the constructor already tries to
    // load the map and logs the failure.
    const TuningTest::LogCapture log;
    GrassAreaParams params = Params("Grass_Sample01", "Missing.jpg");
    EXPECT_EQ(params.densityMap.Get(), nullptr);
    EXPECT_FALSE(params.LoadDensityMap());
    EXPECT_NE(
        log.Text().find("Error while generating grass. Failed to open file for height map \"Missing.jpg\"\n"),
        std::string::npos);
}

TEST_F(GrassAreaParamsTest, DensityReadsTheRedOfTheLockedMap)
{
    GrassAreaParams params = Params("Grass_Sample01", "Grass_Half.jpg");
    // Without a lock the answer is full density everywhere; the same spot reads almost 0 once the
    // map is locked.
    EXPECT_EQ(params.DensityAt(0.9f, 0.5f), 1.0f) << "unlocked";
    params.LockDensityMap();
    ASSERT_TRUE(params.locked);
    EXPECT_EQ(params.levelDesc.Format, D3DFMT_A8R8G8B8);
    // The limits leave some room because JPEG compression does not keep pure white and black
    // exactly.
    EXPECT_GT(params.DensityAt(0.1f, 0.5f), 0.95f);
    EXPECT_LT(params.DensityAt(0.9f, 0.5f), 0.05f);
    // Past the edges the last column and row answer.
    EXPECT_LT(params.DensityAt(1.0f, 1.0f), 0.05f);
    EXPECT_GT(params.DensityAt(0.0f, 0.0f), 0.95f);
    params.UnlockDensityMap();
    EXPECT_FALSE(params.locked);
    EXPECT_EQ(params.DensityAt(0.9f, 0.5f), 1.0f);
}

} // namespace
