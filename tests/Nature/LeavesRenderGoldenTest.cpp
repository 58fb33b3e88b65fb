// The three branches of the leaves fixture drawn by the controller on the gl backend,
// from the fixture camera straight above, with the shipped wave values: the lit shaders
// with linear fog at 0 s and at 1 s, and the unlit shaders. The built-in effect
// descriptions give the leaves their blade texture.
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Timers/GlobalDebugTimer.h"
#include "LeavesTestSupport.h"
#include "Render/NatureFixture.h"

#include <vector>

namespace {

using namespace LeavesTest;

constexpr D3DCOLOR kBackground = 0xFF202020;
constexpr D3DCOLOR kLeavesFogColor = 0xFF8090C0;
constexpr float kLinearStart = 80.0f;
constexpr float kLinearEnd = 200.0f;
constexpr TestSupport::GoldenTolerance kTolerance{.channel = 3};
// The fixture's leaves: stems at these points of each branch, growing along +y.
constexpr float kStems[3][2] = {{-12.0f, -10.0f}, {0.0f, 0.0f}, {12.0f, -6.0f}};
// A point just above the stem: its texture v is 0.95, so it moves by 0.25 % of the waves.
constexpr float kAboveStem = 1.0f;
// Pixels either side of a stem's middle that a leaf covers.
constexpr LONG kStemHalfWidth = 2;

class LeavesRenderGoldenTest : public NatureRenderTest::NatureFixture {
protected:
    void SetUp() override
    {
        NatureFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        effectStorage.SetRoot(
            (TestSupport::DataFolder() / ".." / ".." / "resources" / "effects").string().c_str());
        Storage::GetMainStorage()->AddStorage(&effectStorage, true);
        Storage::GetMainStorage()->AddStorage(&packs, false);
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(Storage::GetMainStorage());
        scene = std::make_unique<Scene>(device);
        scene->Load(Pack("leaves").string(), nullptr);
        ASSERT_NE(scene->GetGeomObject("Branch01"), nullptr);
        Camera* camera = scene->GetCamera("Camera");
        scene->SetCurrentCamera(camera);
        camera->Apply(device);
        controller = std::make_unique<LeavesController>(scene.get());
        for (const char* name : {"Branch01", "Branch02", "Branch03"}) {
            Leaves* leaves = controller->AddLeaves(name);
            ASSERT_NE(leaves, nullptr);
            SetShippedWaves(*leaves);
            leaves->GetTimer() = CLocalTimer(1.0f, 0.0, &clock);
        }
    }
    void TearDown() override
    {
        controller.reset();
        scene.reset();
        EffectManager::DestroyInstance();
        Storage::GetMainStorage()->RemoveStorage(&effectStorage);
        Storage::GetMainStorage()->RemoveStorage(&packs);
        NatureFixture::TearDown();
    }

    // The built-in tuning's "Leaves.Leaves." values, the sideways distortion scaled down
    // from 50 to the fixture's small leaves.
    static void SetShippedWaves(Leaves& leaves)
    {
        leaves.SetWaveDistort(D3DXVECTOR3(20.0f, 20.0f, 5.0f));
        leaves.SetWaveDirX(D3DXVECTOR4(0.5f, 0.5f, 0.2f, 0.0f));
        leaves.SetWaveDirY(D3DXVECTOR4(0.5f, 0.5f, 0.1f, 0.0f));
        leaves.SetWaveSpeed(D3DXVECTOR4(0.3f, 0.3f, 0.3f, 0.0f));
        leaves.SetLightingWaveScale(D3DXVECTOR4(0.5f, 0.5f, 0.5f, 5.0f));
        leaves.SetLightingScaleBias(D3DXVECTOR4(0.7f, 0.7f, 0.7f, 0.0f));
        leaves.SetWindChangeFrequency(0.0f);
        leaves.SetWindMaxScale(1.0f);
        leaves.SetWindMinScale(0.05f);
        leaves.SetWaveFrequency(0.1f);
    }

    // One frame as the scene application draws the leaves after the scene.
    TestSupport::Image Draw(float seconds)
    {
        clock.SetTime(seconds);
        CDeviceManager* manager = CDeviceManager::GetInstance();
        manager->SetRenderState(D3DRS_FOGENABLE, TRUE);
        manager->SetRenderState(D3DRS_FOGCOLOR, kLeavesFogColor);
        manager->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        manager->SetRenderState(D3DRS_ALPHAREF, 128);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        manager->PushStates();
        manager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        manager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        manager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        manager->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        controller->SetFog(TFogRecord{kLeavesFogColor, kFogLinear, 0, 0.0f, kLinearStart, kLinearEnd});
        manager->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        controller->Render();
        manager->PopStates();
        TestSupport::Image image = Frame();
        device->BeginScene();
        return image;
    }

    static int CountDifferent(const TestSupport::Image& a, const TestSupport::Image& b)
    {
        int count = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i)
            count += TestSupport::ColorDistance(a.pixels[i], b.pixels[i]) > kTolerance.channel ? 1 : 0;
        return count;
    }
    static bool Covered(const TestSupport::Image& image, UINT x, UINT y)
    {
        return TestSupport::ColorDistance(image.At(x, y), kBackground) > kTolerance.channel;
    }
    static int CountLeaves(const TestSupport::Image& image)
    {
        int count = 0;
        for (uint32_t pixel : image.pixels)
            count += TestSupport::ColorDistance(pixel, kBackground) > kTolerance.channel ? 1 : 0;
        return count;
    }
    // Pixels along each stem: covered by a leaf in both frames, and (when the colour
    // does not wave) of the same colour.
    void ExpectStemsStay(const TestSupport::Image& start, const TestSupport::Image& later, bool sameColor)
    {
        for (const POINT& stem : StemPixels())
            for (LONG dx = -kStemHalfWidth; dx <= kStemHalfWidth; ++dx) {
                const auto x = static_cast<UINT>(stem.x + dx);
                const auto y = static_cast<UINT>(stem.y);
                EXPECT_TRUE(Covered(start, x, y)) << "a leaf covers its stem at " << x << "," << y;
                EXPECT_TRUE(Covered(later, x, y)) << "and still does later at " << x << "," << y;
                if (sameColor)
                    EXPECT_LE(NatureRenderTest::LargestDifference(start, later, x, y), kTolerance.channel)
                        << x << "," << y;
            }
    }

    // The pixels of the points just above every stem.
    std::vector<POINT> StemPixels() const
    {
        CDeviceManager* manager = CDeviceManager::GetInstance();
        const D3DXMATRIX viewProjection = D3DXMATRIX(*manager->GetTransform(D3DTS_VIEW)) *
                                          D3DXMATRIX(*manager->GetTransform(D3DTS_PROJECTION));
        std::vector<POINT> pixels;
        for (int i = 0; i < controller->GetLeavesCount(); ++i) {
            const D3DXMATRIX toScreen =
                controller->GetLeaves(i)->GetObject()->GetWorldMatrix() * viewProjection;
            for (const auto& stem : kStems) {
                const D3DXVECTOR3 local(stem[0], stem[1] + kAboveStem, 0.0f);
                D3DXVECTOR3 clip;
                D3DXVec3TransformCoord(&clip, &local, &toScreen);
                pixels.push_back(
                    POINT{static_cast<LONG>((clip.x + 1.0f) * 0.5f * NatureRenderTest::kWidth),
                          static_cast<LONG>((1.0f - clip.y) * 0.5f * NatureRenderTest::kHeight)});
            }
        }
        return pixels;
    }

    Storage::CDiskStorage effectStorage;
    Storage::CDiskStorage packs;
    std::unique_ptr<Scene> scene;
    CGlobalDebugTimer clock;
    std::unique_ptr<LeavesController> controller;
};

TEST_F(LeavesRenderGoldenTest, LitLeavesWaveBetweenZeroAndOneSecondAndTheStemsStay)
{
    const TestSupport::Image start = Draw(0.0f);
    const TestSupport::Image later = Draw(1.0f);
    EXPECT_GT(CountLeaves(start), 500);
    EXPECT_GT(CountDifferent(start, later), 100) << "the waves move the leaves";
    // The lit colour waves too, everywhere: only the covered pixels are compared.
    ExpectStemsStay(start, later, false);
    EXPECT_TRUE(TestSupport::MatchesGolden(start, "LeavesLinearFogAt0s", kTolerance));
    EXPECT_TRUE(TestSupport::MatchesGolden(later, "LeavesLinearFogAt1s", kTolerance));
}

TEST_F(LeavesRenderGoldenTest, UnlitLeavesTakeTheAmbientColour)
{
    controller->SetLighting(false);
    for (int i = 0; i < controller->GetLeavesCount(); ++i)
        controller->GetLeaves(i)->SetAmbientColor(D3DXVECTOR4(1.0f, 0.9f, 0.6f, 1.0f));
    const TestSupport::Image image = Draw(0.0f);
    const TestSupport::Image later = Draw(1.0f);
    EXPECT_GT(CountLeaves(image), 500);
    EXPECT_GT(CountDifferent(image, later), 100);
    ExpectStemsStay(image, later, true);
    EXPECT_TRUE(TestSupport::MatchesGolden(image, "LeavesUnlitLinearFog", kTolerance));
}

} // namespace
