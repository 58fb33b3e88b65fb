// The water renderer's frame: the fitting of the targets to the water's rectangle, the
// passes in their events and the device as they leave it, the clone sets, and the
// targets and the mixer after a device reset.
#include "ShallowWaterFixture.h"

#include "Engine/Effects/DiffuseMap.h"
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Mesh.h"

#include <cfloat>
#include <cmath>
#include <limits>

using namespace WaterTest;

namespace {

// The viewport size given to FitToScreenRect in both fitting tests. One of them compares the
// result with what the renderer fitted itself, so these must equal the size the renderer works
// with.
constexpr float kW = 160.0f, kH = 120.0f;

TEST(ShallowWaterFitting, TheTargetsCoverTheWatersRectangleWithAMargin)
{
    struct FitCase {
        const char* name;
        std::array<float, 4> rect;
        D3DXVECTOR4 scale;
        D3DXVECTOR2 shift;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // On each axis the scale is 1 / (extent + 0.08), the extent being a fraction of the viewport,
    // and the shift is minus the left or top edge as such a fraction. The right half runs from 80
    // to 160 of 160: extent 0.5, scale 1 / 0.58, shift -80 / 160 = -0.5. The last four rectangles
    // have an edge that is not finite or end before they begin, and get the identity.
    const FitCase cases[] = {
        {"whole viewport", {0, 0, kW, kH}, {1 / 1.08f, 1 / 1.08f, 1, 1}, {0, 0}},
        {"right half", {kW / 2, 0, kW, kH}, {1 / 0.58f, 1 / 1.08f, 1, 1}, {-0.5f, 0}},
        {"nothing seen", {FLT_MAX, FLT_MAX, 1.1754944e-38f, 1.1754944e-38f}, {1, 1, 1, 1}, {0, 0}},
        {"inverted", {100, 80, 20, 10}, {1, 1, 1, 1}, {0, 0}},
        {"not finite", {nan, 0, kW, kH}, {1, 1, 1, 1}, {0, 0}},
        {"infinite", {-INFINITY, 0, kW, kH}, {1, 1, 1, 1}, {0, 0}},
    };
    for (const FitCase& test : cases) {
        SCOPED_TRACE(test.name);
        D3DXVECTOR4 scale;
        D3DXVECTOR2 shift;
        ShallowWater::FitToScreenRect(test.rect, kW, kH, scale, shift);
        // EXPECT_NEAR fails on a NaN, as its comparison is then false, so this also catches an
        // edge that is not finite reaching the scale.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(scale[i], test.scale[i], 1e-5f) << i;
        EXPECT_NEAR(shift.x, test.shift.x, 1e-5f);
        EXPECT_NEAR(shift.y, test.shift.y, 1e-5f);
    }
}

// Adds a snapshot of the device and camera state that a pass may change, and a summary of the call
// log. A test takes the snapshot with ReadView before the passes and hands it to ExpectSameView
// after them.
class ShallowWaterFrameTest : public ShallowWaterFixture {
protected:
    struct DeviceView {
        IDirect3DSurface9* target = nullptr;
        D3DVIEWPORT9 viewport{};
        DWORD clipPlaneEnable = 0;
        D3DXMATRIX projection;
        bool mirror = false;
        uint32_t saveLevels = 0;
    };

    DeviceView ReadView()
    {
        DeviceView view;
        device->GetRenderTarget(0, &view.target);
        // GetRenderTarget adds a reference, given back at once; the pointer left in the view is
        // for comparing addresses, not for calls.
        view.target->Release();
        device->GetViewport(&view.viewport);
        device->GetRenderState(D3DRS_CLIPPLANEENABLE, &view.clipPlaneEnable);
        view.projection = camera->GetProjectionMatrix();
        view.mirror = camera->IsMirrorMode();
        view.saveLevels = CDeviceManager::GetInstance()->GetOpenSaveLevels();
        return view;
    }

    void ExpectSameView(const DeviceView& before)
    {
        const DeviceView after = ReadView();
        EXPECT_EQ(after.target, before.target);
        EXPECT_EQ(std::memcmp(&after.viewport, &before.viewport, sizeof(D3DVIEWPORT9)), 0);
        EXPECT_EQ(after.clipPlaneEnable, before.clipPlaneEnable);
        EXPECT_EQ(after.projection, before.projection);
        EXPECT_EQ(after.mirror, before.mirror);
        EXPECT_EQ(after.saveLevels, before.saveLevels);
    }

    // The events of the logged frame in order, each with the draws made inside it.
    std::vector<std::pair<std::string, int>> LoggedEvents()
    {
        std::vector<std::pair<std::string, int>> events;
        // Indices into events of those still open, innermost last; pointers would not do, as
        // emplace_back may move the elements. A draw counts for the innermost event alone: begin
        // A, draw, begin B, draw, end, draw, end gives A 2 and B 1.
        std::vector<size_t> open;
        for (const Platform::D3D9CallRecord& record : Platform::GetD3D9TestHooks().CallLog()) {
            if (record.call == Platform::D3D9Call::D3DPERF_BeginEvent) {
                open.push_back(events.size());
                events.emplace_back(EventName(record), 0);
            } else if (record.call == Platform::D3D9Call::D3DPERF_EndEvent && !open.empty()) {
                open.pop_back();
            } else if (!open.empty() && (record.call == Platform::D3D9Call::DrawIndexedPrimitive ||
                                         record.call == Platform::D3D9Call::DrawPrimitive ||
                                         record.call == Platform::D3D9Call::DrawPrimitiveUP ||
                                         record.call == Platform::D3D9Call::DrawIndexedPrimitiveUP)) {
                ++events[open.back()].second;
            }
        }
        return events;
    }

    // Gives each pass something to draw. The smoothing values come before InitAt, because set-up
    // makes the blur from the values it finds, and so does the lamp, because without a source
    // there is no specular target.
    void SetUpAllPasses()
    {
        *tuning.GetValue("Water.ReflectionTexture.Smooth.TotalBlur", 0.0f) = 30.0f;
        *tuning.GetValue("Water.ReflectionTexture.Smooth.Size", 0.0f) = 64.0f;
        shallow->SetSpecularSource(lamp);
        shallow->AddSpecularOccluder(roof);
        InitAt(ShallowWater::kQualityHigh);
        shallow->AddAboveWaterObject(post);
        shallow->AddUnderwaterObject(rock);
    }
};

TEST_F(ShallowWaterFrameTest, ThePassesRunInTheirEventsAndLeaveTheDeviceAsTheyFoundIt)
{
    SetUpAllPasses();
    RenderFrame();
    const DeviceView before = ReadView();
    auto& hooks = Platform::GetD3D9TestHooks();
    hooks.EnableCallLog(1 << 16);
    shallow->RenderTextures(camera);
    ExpectSameView(before);
    shallow->Render();
    const std::vector<std::pair<std::string, int>> events = LoggedEvents();
    std::vector<std::string> names;
    for (const auto& event : events)
        names.push_back(event.first);
    const std::vector<std::string> expected = {
        "Render_water_reflection_texture", "Render_water_specular_texture", "Render_water_refraction_texture",
        "Blur_water_reflection", "Render_water"};
    // Stops on a wrong count, as the loop below indexes names. Events are listed in the order they
    // begin, so the one nested in Render_water comes last, and its draws do not count for
    // Render_water.
    ASSERT_EQ(names.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(names[i], expected[i]);
    EXPECT_EQ(names.back(), "Render_water_depth_texture") << "the pond's own event, inside Render_water";
    for (const auto& event : events)
        EXPECT_GT(event.second, 0) << event.first << " drew nothing";
    EXPECT_FALSE(water->IsVisible()) << "the water is the pond's to draw";

    // A target that cannot begin skips its own pass only.
    hooks.ClearCallLog();
    // The reflection pass runs first and so meets the single failure. Its event is still opened,
    // which leaves three events, the first without a draw.
    hooks.FailNext(Platform::D3D9Call::GetRenderTarget, E_FAIL);
    shallow->RenderTextures(camera);
    // ReadView calls GetRenderTarget too, so a fault still waiting would strike inside
    // ExpectSameView.
    hooks.ClearFaults();
    ExpectSameView(before);
    const std::vector<std::pair<std::string, int>> skipped = LoggedEvents();
    ASSERT_EQ(skipped.size(), 3u);
    EXPECT_EQ(skipped[0].second, 0) << skipped[0].first;
    EXPECT_GT(skipped[1].second, 0) << skipped[1].first;
    EXPECT_GT(skipped[2].second, 0) << skipped[2].first;
}

TEST_F(ShallowWaterFrameTest, CloneSetsSimplifyOnlyWhatNeedsItAndGiveLaterMaterialsBack)
{
    InitAt(ShallowWater::kQualityHigh);
    const int queued = shallow->GetReflectionQueue().GetCount();
    shallow->AddAboveWaterObject(lamp);
    EXPECT_EQ(shallow->GetReflectionQueue().GetCount(), queued + 1);
    EXPECT_TRUE(shallow->GetReflectionCloneSets().empty()) << "no map the passes leave out";
    shallow->AddUnderwaterObject(rock);
    // An underwater object gets a set even when nothing in it needs a clone, whereas the lamp
    // above the water got none.
    ASSERT_EQ(shallow->GetUnderwaterCloneSets().size(), 1u);
    EXPECT_FALSE(shallow->GetUnderwaterCloneSets()[0].HasClones());

    Mesh* mesh = post->GetMesh(0);
    Material* own = mesh->GetMaterial();
    own->SetMapUsed(kSlotEnvironment, true);
    shallow->AddAboveWaterObject(post);
    shallow->AddUnderwaterObject(post);
    ASSERT_EQ(shallow->GetReflectionCloneSets().size(), 1u);
    const MaterialCloneSet& set = shallow->GetReflectionCloneSets()[0];
    ASSERT_TRUE(set.HasClones());
    Material* clone = set.GetClone(0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), own->GetName() + "_clone");
    EXPECT_EQ(clone->GetEffect().GetPattern(), "Basic.*");
    EXPECT_FALSE(clone->IsMapUsed(kSlotEnvironment));
    EXPECT_TRUE(clone->IsMapUsed(kSlotDiffuse));
    EXPECT_EQ(mesh->GetMaterial(), own) << "the mesh keeps its own material outside the passes";

    // A material given after set-up survives both passes.
    Material* later = rock->GetMesh(0)->GetMaterial();
    // The sets were made while the mesh had its own material. A pass has to put back what the mesh
    // held when the pass began, or this material would be lost.
    mesh->SetMaterial(later);
    RenderFrame();
    EXPECT_EQ(mesh->GetMaterial(), later);
    EXPECT_EQ(mesh->GetCullMode(), post->GetMesh(0)->GetCullMode());
    own->SetMapUsed(kSlotEnvironment, false);
    mesh->SetMaterial(own);
}

TEST_F(ShallowWaterFrameTest, TheFittingFollowsTheWatersRectangleOnScreen)
{
    InitAt(ShallowWater::kQualityHigh);
    tuning.NotifyChange("Water.UseTextureSpaceOptimization", 1.0f);
    camera->Apply(device);
    shallow->RenderTextures(camera);
    std::array<float, 4> rect{};
    water->GetScreenRect(*camera, &rect[0], &rect[1], &rect[2], &rect[3]);
    D3DXVECTOR4 scale;
    D3DXVECTOR2 shift;
    ShallowWater::FitToScreenRect(rect, kW, kH, scale, shift);
    const D3DXVECTOR4& fittedScale = shallow->GetPond().GetProjectionScale();
    const D3DXVECTOR4& fittedShift = shallow->GetPond().GetProjectionShift();
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(fittedScale[i], scale[i]) << i;
    EXPECT_FLOAT_EQ(fittedShift.x, shift.x);
    EXPECT_FLOAT_EQ(fittedShift.y, shift.y);
    // Rules out that both sides merely agree on no fitting: a refused rectangle gives 1 and a full
    // height 1 / 1.08, about 0.93. More than 1 needs a height below 0.92 of the viewport.
    EXPECT_GT(scale.y, 1.0f) << "the water fills the lower part of the view only";
}

class ShallowWaterResetTest : public ShallowWaterFrameTest {
protected:
    // Resets the device with the parameters it already has and returns whether that worked. The
    // swap chain's reference is given back first, so none is held across the reset. The open scene
    // is ended for the reset, and a new one is begun whatever the result.
    bool ResetDevice()
    {
        IDirect3DSwapChain9* chain = nullptr;
        device->GetSwapChain(0, &chain);
        D3DPRESENT_PARAMETERS parameters{};
        chain->GetPresentParameters(&parameters);
        chain->Release();
        device->EndScene();
        const bool reset = CDeviceManager::GetInstance()->ResetDevice(&parameters);
        device->BeginScene();
        return reset;
    }
};

TEST_F(ShallowWaterResetTest, TheMixerTargetIsMadeAgainAndHandedOnAfterAReset)
{
    InitAt(ShallowWater::kQualityOff);
    shallow->RenderTextures(camera);
    ASSERT_TRUE(ResetDevice());
    shallow->RenderTextures(camera);
    IDirect3DTexture9* remade = shallow->GetMixerTarget()->GetTexture();
    ASSERT_NE(remade, nullptr);
    // The map has to be given the new texture as well. A frame count of 1 shows that it replaced
    // the old one and was not added behind it.
    EXPECT_EQ(shallow->GetSimpleWaterMap()->GetFirstTexture(), remade);
    EXPECT_EQ(shallow->GetSimpleWaterMap()->GetFrameCount(), 1u);
    // The mixer drew into the new texture: the stripes, not black.
    const TestSupport::Image mixed = ReadTexture(remade);
    // Samples every eighth pixel, which is 8 in a row of a target 64 wide. The mask drops the top
    // byte, which carries no colour in D3DFMT_X8R8G8B8.
    int lit = 0;
    for (UINT y = 0; y < mixed.height; y += 8)
        for (UINT x = 0; x < mixed.width; x += 8)
            lit += (mixed.At(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
    EXPECT_GT(lit, 0);
}

TEST_F(ShallowWaterResetTest, TheTargetsAreMadeAgainBeforeTheirNextUse)
{
    InitAt(ShallowWater::kQualityHigh);
    shallow->AddAboveWaterObject(post);
    RenderFrame();
    ASSERT_TRUE(ResetDevice());
    RenderFrame();
    EXPECT_NE(shallow->GetReflectionTarget().GetTexture(), nullptr);
    // No smoothing is set here, so the current texture has to be the target's own, also after the
    // target was made again.
    EXPECT_EQ(shallow->GetCurrentReflectionTexture(), shallow->GetReflectionTarget().GetTexture());
    EXPECT_NE(shallow->GetPond().GetEffect(), nullptr) << shallow->GetCompileErrors();
}

} // namespace
