// The controller over the fixture scenes: which pairs it builds for which quality and
// tuning values, the parameters it registers, and its cache of surface nets.
#include "Nature/GrassController.h"

#include "GrassTestSupport.h"
#include "Nature/SurfaceNet.h"
#include "Platform/Win32/Random.h"

namespace {

using namespace GrassTest;

constexpr const char* kPrefix = "Grass";
constexpr const char* kAmbientKey = "Ambient.Grass";
// The surface name sits in the middle of the key, so grid sizes are kept per surface and not per
// pair. Samples growing on one surface therefore use the same cell counts.
constexpr const char* kWidthCells = "Grass.Generation.Grass_Surface01.Subdivisions.WidthCells";

// Fixture for driving the controller through its tuning tree. A test writes values with Set or
// LoadDefaults and then calls Make, whose constructor call registers the parameters still absent,
// reads them and builds the areas. Values written later have no effect on existing areas until
// Regenerate runs.
class GrassControllerTest : public GrassSceneTest {
protected:
    void SetUp() override
    {
        GrassSceneTest::SetUp();
        crt::srand(1);
    }

    std::unique_ptr<GrassController> Make(int quality)
    {
        return std::make_unique<GrassController>(scene.get(), &caps, &tuning, kPrefix, quality, kAmbientKey);
    }
    // Dereferences the pointer without a check, so the parameter must already be registered. Tests
    // whose key may be absent ask HasParameter first.
    float Value(const std::string& name) { return *tuning.GetValuePtr(name); }
    // The assignment through the returned pointer is what sets the value, whether or not the name
    // already exists. The second argument of GetValue alone can't be relied on for a parameter
    // that was registered earlier.
    void Set(const std::string& name, float value) { *tuning.GetValue(name, value) = value; }
    // Small nets and few blades keep the generation quick.
    void EnableSmallPair(int sample)
    {
        Set(FormatPair(sample), 1.0f);
        Set(kWidthCells, 10.0f);
        Set("Grass.Generation.Grass_Surface01.Subdivisions.HeightCells", 10.0f);
    }
    // Builds the key that switches a pair on, for example
    // "Grass.Generation.Grass_Surface01.Grass_Sample02" for sample 2. The zero is fixed text, so
    // sample must have one digit.
    static std::string FormatPair(int sample)
    {
        return "Grass.Generation.Grass_Surface01.Grass_Sample0" + std::to_string(sample);
    }

    D3DCAPS9 caps = CapsWithMaxIndex(16777215);
    TuningControl tuning;
};

TEST_F(GrassControllerTest, AFreshTreeEnablesNoPairAndHidesTheSurfaces)
{
    auto controller = Make(4);
    EXPECT_EQ(controller->GetAreaCount(), 0);
    ASSERT_EQ(controller->GetSurfaces().size(), 2u);
    ASSERT_EQ(controller->GetSamples().size(), static_cast<size_t>(kSampleCount));
    for (const char* surface : {"Grass_Surface01", "Grass_Surface02"})
        for (int k = 1; k <= kSampleCount; ++k) {
            const std::string key =
                std::string("Grass.Generation.") + surface + ".Grass_Sample0" + std::to_string(k);
            ASSERT_TRUE(tuning.HasParameter(key)) << key;
            // Making the controller registers a switch for every combination of surface and sample
            // with the value 0, which is why no pair is built from a fresh tree.
            EXPECT_EQ(Value(key), 0.0f);
        }
    for (GeomObject* surface : controller->GetSurfaces())
        EXPECT_FALSE(surface->IsVisible()) << surface->GetName();
}

TEST_F(GrassControllerTest, TheBuiltInValuesGiveSevenAreasAtQualityFour)
{
    ASSERT_TRUE(tuning.LoadDefaults());
    auto controller = Make(4);
    ASSERT_EQ(controller->GetAreaCount(), kSampleCount);
    // Areas come out in the order of the sample list, one per sample. The checks on area 0 and
    // area 4 below rely on that.
    for (int k = 0; k < kSampleCount; ++k)
        EXPECT_EQ(controller->GetArea(k)->GetParams().grassSample, controller->GetSamples()[k]) << k;
    EXPECT_EQ(controller->GetArea(0)->GetParams().densityMapName, "Grass_Surface01_01.jpg");
    // There is no map of its own for the fifth pair.
    EXPECT_EQ(controller->GetArea(4)->GetParams().densityMapName, "Grass_Surface01_01.jpg");
    EXPECT_EQ(controller->GetArea(0)->GetParams().totalScale, 1.4f);
    // Compared with a tolerance of a few rounding steps, unlike the total scale above, because the
    // computed delta need not be the exact float 0.2f.
    EXPECT_FLOAT_EQ(controller->GetArea(0)->GetParams().maxScaleDelta, 0.2f);
    EXPECT_EQ(controller->GetArea(0)->GetParams().minHeight, 80);
    EXPECT_EQ(controller->GetArea(-1), nullptr);
    EXPECT_EQ(controller->GetArea(kSampleCount), nullptr);
    // Several areas may share a surface, and the first one is returned. The next line shows that
    // the whole name must match: a leading part of it finds nothing.
    EXPECT_EQ(controller->FindArea("Grass_Surface01"), controller->GetArea(0));
    EXPECT_EQ(controller->FindArea("Grass_Surface0"), nullptr);
}

TEST_F(GrassControllerTest, TheBuiltInValuesGiveNoAreaAtQualityZero)
{
    ASSERT_TRUE(tuning.LoadDefaults());
    // The capture has to be in place before Make, because generation and its messages happen
    // inside the constructor. An area that fails is logged but not kept, hence the count of 0.
    const TuningTest::LogCapture log;
    auto controller = Make(0);
    EXPECT_EQ(controller->GetAreaCount(), 0);
    EXPECT_NE(log.Text().find("Error while generating grass. Grasses per cell must be > 0. \n"),
              std::string::npos);
}

TEST_F(GrassControllerTest, AQualityAboveFourRegistersEveryQualityButBuildsNothing)
{
    // The pair is switched on, so the empty result below can only come from the quality value and
    // not from a missing switch.
    EnableSmallPair(1);
    auto controller = Make(5);
    EXPECT_EQ(controller->GetAreaCount(), 0);
    for (int q = 0; q <= GrassController::kMaxQuality; ++q) {
        const std::string prefix = "Grass.Generation.Quality" + std::to_string(q) + ".Grass_Surface01_01";
        EXPECT_EQ(Value(prefix + ".GrassPerCell"), 1.0f) << q;
        EXPECT_EQ(Value(prefix + ".MinHeight"), 10.0f);
        EXPECT_EQ(Value(prefix + ".TotalScale"), 100.0f);
        EXPECT_EQ(Value(prefix + ".MaxScaleDelta"), 10.0f);
        EXPECT_EQ(Value(prefix + ".UseSoftGrass"), 0.0f);
    }
}

TEST_F(GrassControllerTest, ANegativeQualityReadsItsOwnParameters)
{
    EnableSmallPair(1);
    // The number goes into the key as it is, minus sign included. The value is written before Make
    // so that registering the defaults leaves it alone.
    Set("Grass.Generation.Quality-1.Grass_Surface01_01.GrassPerCell", 0.5f);
    auto controller = Make(-1);
    ASSERT_EQ(controller->GetAreaCount(), 1);
    EXPECT_EQ(controller->GetQuality(), -1);
    // 10 x 10 cells at half a group per cell.
    EXPECT_EQ(controller->GetArea(0)->GetTotalVertices(), 50 * kSampleVertices);
    // The default here is 30, while quality 5 registers 10 for the same parameter in the test
    // above. The two paths have separate defaults, so a change to one doesn't carry over to the
    // other.
    EXPECT_EQ(Value("Grass.Generation.Quality-1.Grass_Surface01_01.MinHeight"), 30.0f)
        << "the pair-area default";
}

TEST_F(GrassControllerTest, AreasOnOneSurfaceShareItsNet)
{
    EnableSmallPair(1);
    EnableSmallPair(2);
    auto controller = Make(3);
    ASSERT_EQ(controller->GetAreaCount(), 2);
    SurfaceNet* net = controller->GetArea(0)->GetSurface();
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(controller->GetArea(1)->GetSurface(), net);
    // Asks for 4 x 4 cells but gets the existing net of 10 x 10. The cache goes by surface, and
    // the requested cell counts matter only when the net is first made.
    EXPECT_EQ(controller->GetSurface(controller->GetSurfaces()[0], 4, 4), net) << "the first grid stays";
    EXPECT_EQ(net->GetNet().GetCellsX(), 10);

    Set(kWidthCells, 20.0f);
    // Regenerate has to drop the cached net, or the new width of 20 would be ignored just like the
    // 4 x 4 request above. The old net pointer is not used after this call, since it may no longer
    // be valid.
    controller->Regenerate(3);
    ASSERT_EQ(controller->GetAreaCount(), 2);
    EXPECT_EQ(controller->GetArea(0)->GetSurface()->GetNet().GetCellsX(), 20);
}

TEST_F(GrassControllerTest, ANetWithoutCacheFileIsGenerated)
{
    auto controller = std::make_unique<GrassController>(scene.get(), &caps);
    const TuningTest::LogCapture log;
    // A cache file that can't be loaded is logged but is no failure: the net is then computed from
    // the surface object and returned ready for use.
    SurfaceNet* net = controller->GetSurface(Object("Grass_Surface01"), 8, 8);
    ASSERT_NE(net, nullptr);
    EXPECT_TRUE(net->IsBuilt());
    EXPECT_NE(
        log.Text().find("Error loading grass surface Grass_Surface01.bin at GrassController::GetSurface.\n"),
        std::string::npos)
        << log.Text();
}

TEST_F(GrassControllerTest, InterpolationFillsTheMiddleQualities)
{
    auto controller = Make(4);
    Set("Grass.Generation.Quality0.Pair.GrassPerCell", 0.0f);
    Set("Grass.Generation.Quality4.Pair.GrassPerCell", 9.0f);
    Set("Grass.Generation.Quality0.Pair.MinHeight", 33.0f);
    controller->InterpolateQualityParameters("Pair");
    // The middle values lie on a straight line between quality 0 and quality 4. From 0 to 9 the
    // step is 9 / 4 = 2.25, which gives 2.25, 4.5 and 6.75.
    EXPECT_FLOAT_EQ(Value("Grass.Generation.Quality1.Pair.GrassPerCell"), 2.25f);
    EXPECT_FLOAT_EQ(Value("Grass.Generation.Quality2.Pair.GrassPerCell"), 4.5f);
    EXPECT_FLOAT_EQ(Value("Grass.Generation.Quality3.Pair.GrassPerCell"), 6.75f);
    // MinHeight was set for quality 0 alone, and the middle gets that 33 unchanged instead of a
    // blend towards zero. TotalScale has neither end set and comes out as 0.
    EXPECT_EQ(Value("Grass.Generation.Quality2.Pair.MinHeight"), 33.0f);
    EXPECT_EQ(Value("Grass.Generation.Quality3.Pair.TotalScale"), 0.0f);
}

// This pack has both grass surfaces but no object that the controller takes as a sample. It shows
// that registering and hiding surfaces doesn't depend on finding a pair.
class GrassWithoutSamplesTest : public GrassControllerTest {
protected:
    const char* PackName() const override { return "grass_bad"; }
};

TEST_F(GrassWithoutSamplesTest, BothSurfacesAreStillProcessed)
{
    auto controller = Make(4);
    EXPECT_EQ(controller->GetAreaCount(), 0);
    EXPECT_TRUE(controller->GetSamples().empty());
    ASSERT_EQ(controller->GetSurfaces().size(), 2u);
    for (GeomObject* surface : controller->GetSurfaces()) {
        EXPECT_TRUE(tuning.HasParameter("Grass.Generation." + surface->GetName() + ".ShowSurface"));
        EXPECT_FALSE(surface->IsVisible());
    }
}

} // namespace
