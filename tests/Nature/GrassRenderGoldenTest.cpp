// The grass of the fixture scene drawn by the controller on the gl backend, from the
// fixture camera straight above the first field: the shader route with linear fog at
// two times, with exponential fog, the fixed-function route and the one-pass projected
// shadow. The built-in effect descriptions give the blades their texture.
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Timers/GlobalDebugTimer.h"
#include "GrassTestSupport.h"
#include "Platform/D3DX9Tex.h"
#include "Platform/Win32/Random.h"
#include "Render/NatureFixture.h"

#include <fstream>

namespace {

using namespace GrassTest;

constexpr D3DCOLOR kBackground = 0xFF202020;
constexpr D3DCOLOR kFogColor = 0xFF8090C0;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
// With this range a point at distance 120 would be half fogged, (140 - 120) / 40, and anything
// past 140 would take the plain fog colour.
constexpr float kLinearStart = 100.0f;
constexpr float kLinearEnd = 140.0f;
constexpr float kExpDensity = 0.008f;
// These two carry the numbers of D3DFOG_EXP and D3DFOG_LINEAR, so the fog record and the Direct3D
// enumeration agree.
constexpr int kFogExp = 1;
constexpr int kFogLinear = 3;
constexpr float kDrawDistance = 4200.0f;
// Used twice over: as the limit for matching the stored images and as the threshold of the two
// counting helpers below.
constexpr TestSupport::GoldenTolerance kTolerance{.channel = 3};

class GrassRenderGoldenTest : public NatureRenderTest::NatureFixture {
protected:
    // Builds a private view of the storages before anything is loaded: the folders and the pack
    // storage join the main storage first, then the effect manager is recreated over it, and the
    // scene comes last because its loading depends on both.
    void SetUp() override
    {
        NatureFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked here before the device is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        cacheStorage.SetRoot(cacheFolder.Path().string().c_str());
        effectStorage.SetRoot(
            (TestSupport::DataFolder() / ".." / ".." / "resources" / "effects").string().c_str());
        overrideStorage.SetRoot(overrideFolder.Path().string().c_str());
        for (Storage::CDiskStorage* storage : {&cacheStorage, &effectStorage, &overrideStorage})
            Storage::GetMainStorage()->AddStorage(storage, true);
        Storage::GetMainStorage()->AddStorage(&packs, false);
        // Drops the managers of an earlier test, so that nothing looked up through the previous
        // storages carries over into this one.
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(Storage::GetMainStorage());
        scene = std::make_unique<Scene>(device);
        scene->Load(Pack("grass").string(), nullptr);
        ASSERT_NE(scene->GetGeomObject("Grass_Sample01"), nullptr);
        // A fixed seed gives the same random sequence in each run, which a comparison with stored
        // images needs.
        crt::srand(1);
    }
    // Takes things down in reverse: the controller holds a raw pointer to the scene, and the
    // effect manager was created over the main storage, so both go before what they refer to.
    void TearDown() override
    {
        controller.reset();
        scene.reset();
        EffectManager::DestroyInstance();
        // The main storage outlives the test while these storages are members of the fixture, so
        // they must be taken out before the fixture is destroyed.
        for (Storage::CDiskStorage* storage : {&cacheStorage, &effectStorage, &overrideStorage})
            Storage::GetMainStorage()->RemoveStorage(storage);
        Storage::GetMainStorage()->RemoveStorage(&packs);
        // Null except in the shadow test, where D3DX hands over a reference that the fixture has
        // to give back.
        if (shadow != nullptr)
            shadow->Release();
        NatureFixture::TearDown();
    }

    // Sample 1 on the first field, 20 x 20 cells; the code's wave values with a far
    // draw distance; the areas' clock on the test's timer.
    void MakeController()
    {
        // The generation values are put in the tree before the controller is constructed, since
        // the area count is checked straight after construction.
        const std::string field = "Grass.Generation.Grass_Surface01";
        Put(field + ".Grass_Sample01", 1.0f);
        Put(field + ".Subdivisions.WidthCells", 20.0f);
        Put(field + ".Subdivisions.HeightCells", 20.0f);
        Put("Grass.MaxDrawDistance", kDrawDistance);
        controller =
            std::make_unique<GrassController>(scene.get(), &caps, &tuning, "Grass", 4, "Ambient.Grass");
        ASSERT_EQ(controller->GetAreaCount(), 1);
        // The area's own timer is replaced by one that reads the fixture's clock, so the time set
        // in Draw decides the position of the wind and no real time enters the picture.
        controller->GetArea(0)->GetTimer() = CLocalTimer(1.0f, 0.0, &clock);
        Camera* camera = scene->GetCamera("Camera");
        scene->SetCurrentCamera(camera);
        camera->Apply(device);
    }
    // Writes through the returned pointer, so the number arrives whether or not the name already
    // had a value. The handlers then pass it to a living controller; before one exists the write
    // alone matters.
    void Put(const std::string& name, float value)
    {
        *tuning.GetValue(name, value) = value;
        tuning.CallHandlers(name);
    }

    // One frame of grass with the fog the scene would set.
    TestSupport::Image Draw(int fogMode, float seconds = 0.0f)
    {
        // The time is set before rendering because the area's timer reads this clock.
        clock.SetTime(seconds);
        CDeviceManager* manager = CDeviceManager::GetInstance();
        manager->SetRenderState(D3DRS_FOGENABLE, TRUE);
        manager->SetRenderState(D3DRS_FOGCOLOR, kFogColor);
        manager->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        // Fog touches drawn geometry and not the clear, so uncovered pixels keep exactly
        // kBackground, which CountGrass relies on.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        controller->SetFog(TFogRecord{kFogColor, fogMode, 0, kExpDensity, kLinearStart, kLinearEnd});
        controller->Render();
        TestSupport::Image image = Frame();
        // Opens the scene again after Frame, so a test can call Draw a second time, as the linear
        // fog test does.
        device->BeginScene();
        return image;
    }

    // Compares pixels by index, so both images must have the same size. A distance of exactly 3
    // still counts as equal; 4 counts as different.
    static int CountDifferent(const TestSupport::Image& a, const TestSupport::Image& b)
    {
        int count = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i)
            count += TestSupport::ColorDistance(a.pixels[i], b.pixels[i]) > kTolerance.channel ? 1 : 0;
        return count;
    }
    // Counts whatever differs from the cleared background, fogged and shadowed blades included. A
    // blade pixel within 3 of the background colour is not counted.
    static int CountGrass(const TestSupport::Image& image)
    {
        int count = 0;
        for (uint32_t pixel : image.pixels)
            count += TestSupport::ColorDistance(pixel, kBackground) > kTolerance.channel ? 1 : 0;
        return count;
    }

    TestSupport::TempDir cacheFolder;
    TestSupport::TempDir overrideFolder;
    Storage::CDiskStorage cacheStorage;
    Storage::CDiskStorage effectStorage;
    Storage::CDiskStorage overrideStorage;
    Storage::CDiskStorage packs;
    std::unique_ptr<Scene> scene;
    // The controller receives the addresses of the caps and the tuning tree, so both must stay
    // alive as long as it does; TearDown resets the controller while they still exist.
    D3DCAPS9 caps = CapsWithMaxIndex(16777215);
    TuningControl tuning;
    CGlobalDebugTimer clock;
    std::unique_ptr<GrassController> controller;
    IDirect3DTexture9* shadow = nullptr;
};

TEST_F(GrassRenderGoldenTest, LinearFogSwaysBetweenZeroAndOneSecond)
{
    MakeController();
    // Both frames come from one controller and the same generated blades, so time is the sole
    // input that changes between them.
    const TestSupport::Image start = Draw(kFogLinear, 0.0f);
    const TestSupport::Image later = Draw(kFogLinear, 1.0f);
    // A floor on the covered pixels keeps an empty frame from passing, even against a stored image
    // that is itself empty.
    EXPECT_GT(CountGrass(start), 2000);
    EXPECT_GT(CountDifferent(start, later), 200) << "the wind moves the blades";
    EXPECT_TRUE(TestSupport::MatchesGolden(start, "GrassLinearFogAt0s", kTolerance));
    EXPECT_TRUE(TestSupport::MatchesGolden(later, "GrassLinearFogAt1s", kTolerance));
}

TEST_F(GrassRenderGoldenTest, ExponentialFog)
{
    MakeController();
    // In this mode the density does the work: by the usual formula exp(-0.008 x 100) leaves about
    // 45 percent of the blade's colour at distance 100.
    const TestSupport::Image image = Draw(kFogExp);
    EXPECT_GT(CountGrass(image), 2000);
    EXPECT_TRUE(TestSupport::MatchesGolden(image, "GrassExpFog", kTolerance));
}

TEST_F(GrassRenderGoldenTest, FixedFunctionRouteWithoutShaders)
{
    // A plain shader that does not assemble leaves the area without shaders.
    std::ofstream(overrideFolder.Path() / "GrassFogLinear.vsh") << "vs.1.1\nfrobnicate r0, v0\n";
    // The temporary stream was closed at the end of its statement, so the broken shader is
    // complete on disk before the controller is made.
    MakeController();
    // Lit without lights: the material's ambient under a white scene ambient.
    scene->SetAmbient(kWhite);
    const TestSupport::Image image = Draw(kFogLinear);
    // Proves which route drew the frame; without this check a shader that still loaded could go
    // unnoticed until the image comparison.
    EXPECT_EQ(controller->GetVertexShader(), nullptr);
    EXPECT_GT(CountGrass(image), 2000);
    EXPECT_TRUE(TestSupport::MatchesGolden(image, "GrassFixedFunction", kTolerance));
}

TEST_F(GrassRenderGoldenTest, OnePassProjectedShadow)
{
    MakeController();
    const auto shadowFile = TestSupport::BuildFolder() / ".." / "generated" / "nature" / "grass_shadow.tga";
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, shadowFile.string().c_str(), &shadow), D3D_OK);
    // Camera space onto the screen's square: the shadow's spot lies in the middle.
    const D3DXMATRIX toTexture(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f,
                               0.5f, 0.0f, 1.0f);
    const D3DXMATRIX projection(*CDeviceManager::GetInstance()->GetTransform(D3DTS_PROJECTION));
    GrassArea* area = controller->GetArea(0);
    area->SetProjectionTexture(shadow);
    // With row vectors the left matrix applies first: projection, then the move to texture space.
    // After the division by w, x runs from -1..1 to 0..1 and y is flipped, so y = 1 becomes 0 and
    // the middle of the screen lands on 0.5, 0.5.
    area->SetProjectionMatrix(projection * toTexture);
    // The area already exists here, so the switch reaches it through the handlers that Put runs.
    Put("Grass.UseProjectionShadows", 1.0f);
    const TestSupport::Image image = Draw(kFogLinear);
    // Detaches the texture from the area, as the fixture holds the reference and releases it in
    // TearDown.
    area->SetProjectionTexture(nullptr);
    EXPECT_GT(CountGrass(image), 2000);
    EXPECT_TRUE(TestSupport::MatchesGolden(image, "GrassProjectedShadowOnePass", kTolerance));
}

} // namespace
