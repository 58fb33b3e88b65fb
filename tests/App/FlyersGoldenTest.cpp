// The glowing bugs and a butterfly drawn on the gl backend from the built-in packs
// "Bug.SSS" and "units_moth.SSS", over a mid-grey background.
#include "App/Butterflies.h"
#include "App/LightningBugs.h"
#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Storage/ResourceStorage.h"
#include "Platform/D3D9/D3D9TestHooks.h"
#include "Render/GLDeviceFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Draws bugs, glows and a butterfly over a grey target, checks how they blend with it, and
// compares the frames with stored golden images. For each test the fixture loads both packs into
// one scene; the tests then aim a separate camera with LookFrom and clear to kGrey, so the colour
// behind each drawn pixel is known. Two tests share a swarm whose bugs and glows BugSwarm places
// by hand. The third renders the scene twice, with opaque and with half-opaque wings, and predicts
// the second picture from the first.
constexpr UINT kWidth = 160;
constexpr UINT kHeight = 120;
// Red, green and blue are all 0x80, so one number serves the pixel loops for every channel: it is
// the floor for added light and the second term of the mean.
constexpr D3DCOLOR kGrey = 0xFF808080;
constexpr int kTolerance = 3;

class FlyersGoldenTest : public RenderTest::GLDeviceFixture {
public:
    FlyersGoldenTest() : GLDeviceFixture(kWidth, kHeight) {}

    void SetUp() override
    {
        GLDeviceFixture::SetUp();
        // A skip or fatal failure inside the base set-up ends only that function, so this one has
        // to return by itself before it uses the device.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The storage goes in first, because the effect manager created below is handed the main
        // storage to work from.
        Storage::GetMainStorage()->AddStorage(&resources, true);
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(Storage::GetMainStorage());
        scene = std::make_unique<Scene>(device);
        scene->Load("Bug.SSS", nullptr);
        scene->Load("units_moth.SSS", nullptr);
        camera = std::make_unique<Camera>("GoldenCamera");
        camera->SetNearPlane(1.0f);
        camera->SetFarPlane(1000.0f);
        camera->SetFieldOfView(1.0f);
        // Both sizes are cast before the division: 160 / 120 in integers would give 1 instead of
        // 1.33 and stretch the picture.
        camera->SetAspectRatio(static_cast<float>(kWidth) / static_cast<float>(kHeight));
    }

    // The camera and the scene go before the managers, and the base closes down last. The resource
    // storage is a member of the fixture, so it has to leave the main storage before the fixture
    // is destroyed. This also runs after a skipped set-up, when both pointers are empty and
    // resetting them does nothing.
    void TearDown() override
    {
        camera.reset();
        scene.reset();
        EffectManager::DestroyInstance();
        Storage::GetMainStorage()->RemoveStorage(&resources);
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
        CDeviceManager::DestroyInstance();
        GLDeviceFixture::TearDown();
    }

protected:
    void DeviceCreated() override { CDeviceManager::GetInstance()->SetDevice(device); }

    // The camera is not part of the scene tree, so no scene update works out its world matrix; it
    // is updated here against an identity parent instead. Apply sets it on the device for tests
    // that draw meshes without rendering the scene.
    void LookFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
    {
        D3DXMATRIX place;
        D3DXMatrixTranslation(&place, eye.x, eye.y, eye.z);
        camera->SetLocalMatrix(place);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        camera->UpdateTransform(identity);
        camera->SetTargetPoint(target);
        scene->SetCurrentCamera(camera.get());
        camera->Apply(device);
    }

    void ClearToGrey() { device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGrey, 1.0f, 0); }

    // One swarm under a dummy at the origin, its ten bugs in two rows, without noise.
    std::unique_ptr<LightningBugs> BugSwarm(Object& dummy)
    {
        // The swarm is given a pointer to the caller's dummy, so the tests declare the dummy first
        // and it is destroyed after the swarm.
        auto swarm = std::make_unique<LightningBugs>(scene->GetGeomObject("Bug01"), &dummy);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        dummy.UpdateTransform(identity);
        for (size_t i = 0; i < swarm->GetBugs().size(); ++i) {
            GeomObject* bug = swarm->GetBugs()[i];
            D3DXMATRIX scale;
            D3DXMatrixScaling(&scale, 0.37f, 0.37f, 0.37f);
            D3DXMATRIX turn;
            D3DXMatrixRotationZ(&turn, 0.3f * static_cast<float>(i));
            D3DXMATRIX place;
            // The remainder gives the column and i < 5 the row: bug 7 stands at x = -12 + 6 * 2 =
            // 0 and z = -3.5, turned by 2.1 radians.
            D3DXMatrixTranslation(&place, -12.0f + 6.0f * static_cast<float>(i % 5), 0.0f,
                                  i < 5 ? 3.5f : -3.5f);
            // Matrices apply from left to right, so a bug is scaled and turned about its own
            // centre and then moved; with the move first, the turn would swing it around the
            // origin.
            bug->SetLocalMatrix(scale * turn * place);
            bug->UpdateTransform(dummy.GetWorldMatrix());
            // The glow takes the bug's world matrix as its parent, so the bug has to be updated
            // first.
            swarm->GetGlows()[i]->UpdateTransform(bug->GetWorldMatrix());
        }
        return swarm;
    }

    Storage::CResourceStorage resources;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<Camera> camera;
};

TEST_F(FlyersGoldenTest, BugSwarmOverGreyWithItsGlowsAddedOn)
{
    Object dummy("Dummy_Bugs");
    std::unique_ptr<LightningBugs> swarm = BugSwarm(dummy);
    LookFrom({0.0f, -30.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ClearToGrey();
    Platform::D3D9TestHooks& hooks = Platform::GetD3D9TestHooks();
    // Logging starts after the clear and right before Draw, so the log holds the swarm's own
    // calls.
    hooks.EnableCallLog();
    swarm->Draw();
    // Each glow is added onto what is behind it.
    bool sourceAlpha = false;
    bool destinationOne = false;
    for (const Platform::D3D9CallRecord& record : hooks.CallLog()) {
        // In Direct3D 9 state 19 is the source blend and 5 is source alpha, while state 20 is the
        // destination blend and 2 is one: the result is glow * alpha + background.
        sourceAlpha = sourceAlpha || record.ToString() == "SetRenderState(19, 5)";
        destinationOne = destinationOne || record.ToString() == "SetRenderState(20, 2)";
    }
    hooks.Reset();
    EXPECT_TRUE(sourceAlpha);
    EXPECT_TRUE(destinationOne);
    EXPECT_EQ(Platform::GetDeviceStats(device).skippedDrawCalls, 0u);
    EXPECT_TRUE(TestSupport::MatchesGolden(Frame(), "BugSwarmOverGrey", {kTolerance}));
}

TEST_F(FlyersGoldenTest, GlowsAloneNeverDarkenTheGrey)
{
    Object dummy("Dummy_Bugs");
    std::unique_ptr<LightningBugs> swarm = BugSwarm(dummy);
    LookFrom({0.0f, -30.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ClearToGrey();
    for (GeomObject* glow : swarm->GetGlows())
        glow->DrawMesh(device, 0, 0);
    const TestSupport::Image frame = Frame();
    size_t brighter = 0;
    for (uint32_t pixel : frame.pixels) {
        // ASSERT leaves the test at the first darker channel, so a wrong blend gives one message
        // and not one for each of the 19200 pixels.
        for (int shift : {16, 8, 0})
            ASSERT_GE((pixel >> shift) & 0xFF, 0x80u) << "additive: nothing darker than the grey";
        brighter += TestSupport::ColorDistance(pixel, kGrey) > kTolerance ? 1 : 0;
    }
    EXPECT_GT(brighter, 200u) << "the ten glows show";
    EXPECT_TRUE(TestSupport::MatchesGolden(frame, "BugGlowsAloneOverGrey", {kTolerance}));
}

TEST_F(FlyersGoldenTest, AButterflyAtHalfOpacityIsTheMeanOfGreyAndItsOpaqueSelf)
{
    // One butterfly, scaled down as a swarm scales its clones, seen from above and behind.
    for (const char* hidden : {"Butterfly02_Wings", "Butterfly03_Wings", "Bug01"})
        scene->GetGeomObject(hidden)->SetVisible(false, true);
    // No lights: the wings show their ambient colour.
    CDeviceManager::GetInstance()->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 0.05f, 0.05f, 0.05f);
    scene->GetObject("Dummy_butterfly01", Object::kTypeObject)->SetLocalMatrix(scale);
    GeomObject& wings = *scene->GetGeomObject("Butterfly01_Wings");
    LookFrom({0.0f, -14.0f, 20.0f}, {0.0f, 0.0f, 0.0f});

    SetMapOpacity(wings, 255);
    ClearToGrey();
    scene->UpdateAndRender();
    const TestSupport::Image opaque = Frame();
    device->BeginScene();
    // 128 of 255 is 0.502, close enough to one half for the mean below to hold within the
    // tolerance.
    SetMapOpacity(wings, 128);
    ClearToGrey();
    scene->UpdateAndRender();
    const TestSupport::Image half = Frame();

    size_t wingPixels = 0;
    for (size_t i = 0; i < half.pixels.size(); ++i) {
        // Pixels that stayed grey in the opaque frame show no wing; their mean would be grey again
        // and prove nothing.
        if (TestSupport::ColorDistance(opaque.pixels[i], kGrey) <= kTolerance)
            continue;
        ++wingPixels;
        for (int shift : {16, 8, 0}) {
            // A wing channel of 200 gives (200 + 128) / 2 = 164, and blending with 128 / 255 gives
            // 164.1.
            const int mean = (static_cast<int>((opaque.pixels[i] >> shift) & 0xFF) + 0x80) / 2;
            EXPECT_NEAR(static_cast<int>((half.pixels[i] >> shift) & 0xFF), mean, kTolerance)
                << "pixel " << i;
        }
    }
    // Without this count the loop above would pass on a frame that shows no wings.
    EXPECT_GT(wingPixels, 300u) << "the wings fill part of the view";
    EXPECT_TRUE(TestSupport::MatchesGolden(opaque, "ButterflyOpaqueOverGrey", {kTolerance}));
    EXPECT_TRUE(TestSupport::MatchesGolden(half, "ButterflyHalfOpacityOverGrey", {kTolerance}));
}

} // namespace
