/*
 * Exercises a blur that draws shifted copies of a source texture into two render targets by turns
 * and returns the resulting texture. The amount of blur sets the iterations, steps and
 * displacement; the device's texture stage count sets how many copies share a draw; the random
 * seed sets the shifts. Most results are read from the device call log, which is started right
 * before the Render it measures. The fixture opens a scene and creates the 64 by 32 source, which
 * is released only after the blur built on it.
 */
#include "Engine/Graphics/RandomBlur.h"

#include "Platform/Win32/Random.h"
#include "support/GraphicsTestDevice.h"

#include <memory>

using namespace GraphicsTest;

namespace {

// A texture whose top level cannot be described: the one way a blur gets no size.
struct UndescribedTexture final : IDirect3DTexture9 {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The test keeps this object on the stack, so the count is a constant and Release deletes
    // nothing.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDevice(IDirect3DDevice9**) override { return D3DERR_INVALIDCALL; }
    HRESULT SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT GetPrivateData(REFGUID, void*, DWORD*) override { return D3DERR_INVALIDCALL; }
    HRESULT FreePrivateData(REFGUID) override { return D3DERR_INVALIDCALL; }
    DWORD SetPriority(DWORD) override { return 0; }
    DWORD GetPriority() override { return 0; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD SetLOD(DWORD) override { return 0; }
    DWORD GetLOD() override { return 0; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return D3DERR_INVALIDCALL; }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return D3DTEXF_NONE; }
    void GenerateMipSubLevels() override {}
    HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetSurfaceLevel(UINT, IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
    HRESULT LockRect(UINT, D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT UnlockRect(UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT AddDirtyRect(const RECT*) override { return D3DERR_INVALIDCALL; }
};

class RandomBlurTest : public DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        // The seed is fixed so that the random shifts repeat from run to run, and the scene is
        // opened because Direct3D 9 draws only between BeginScene and EndScene.
        crt::srand(7);
        device->BeginScene();
        ASSERT_EQ(device->CreateTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                        &source, nullptr),
                  D3D_OK);
    }
    void TearDown() override
    {
        // The blur goes first, while its source and the device are still there.
        blur.reset();
        device->EndScene();
        // The limits are static, so values set during one test would otherwise carry over into the
        // next.
        CRandomBlur::SetLimits(5, 4, 0.0001f, 5);
        if (source != nullptr)
            source->Release();
        DeviceLayerTest::TearDown();
    }

    CRandomBlur& MakeBlur()
    {
        // Replaces the blur of an earlier call, so a reference returned before is no longer valid.
        blur = std::make_unique<CRandomBlur>(device, source, 0, 0, 0, false);
        return *blur;
    }

    static IDirect3DSurface9* TopLevel(IDirect3DTexture9* texture)
    {
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        surface->Release(); // compared only; the texture keeps it
        return surface;
    }

    // The strides of the draws of the last Render, in order.
    static std::vector<uint64_t> DrawStrides()
    {
        std::vector<uint64_t> strides;
        for (const auto& args : CallArgs(D3D9Call::DrawPrimitiveUP))
            strides.push_back(args[3]);
        return strides;
    }

    IDirect3DTexture9* source = nullptr;
    std::unique_ptr<CRandomBlur> blur;
};

TEST_F(RandomBlurTest, TotalBlurSetsIterationsStepsAndDisplacement)
{
    CRandomBlur& b = MakeBlur();
    // The rows level off at 5 iterations and 4 steps: an amount of 4 gives 4 and 3, while 5 and 30
    // both give 5 and 4. Above 5 the displacement grows instead: (30 - 5) x 0.0001 + 0.000001 =
    // 0.002501.
    const struct {
        int amount;
        int iterations, steps;
        float displacement;
    } cases[] = {
        {-4, 0, 0, 0.0f},     {0, 0, 0, 0.0f},      {1, 1, 0, 0.000001f},  {2, 2, 1, 0.000001f},
        {4, 4, 3, 0.000001f}, {5, 5, 4, 0.000001f}, {30, 5, 4, 0.002501f},
    };
    for (const auto& c : cases) {
        b.SetTotalBlur(c.amount);
        EXPECT_EQ(b.GetIterations(), c.iterations) << c.amount;
        EXPECT_EQ(b.GetSteps(), c.steps) << c.amount;
        // The tolerance is a tenth of the smallest nonzero value, so 0.000001 is still told apart
        // from 0.
        EXPECT_NEAR(b.GetDisplacement(), c.displacement, 1e-7) << c.amount;
    }
}

TEST_F(RandomBlurTest, WithoutStepsTheSourceComesBackUndrawn)
{
    CRandomBlur& b = MakeBlur();
    // An amount of 1 gives one iteration but no steps, so there is nothing to draw.
    b.SetTotalBlur(1);
    StartCallLog();
    EXPECT_EQ(b.Render(), source);
    EXPECT_EQ(Calls(D3D9Call::DrawPrimitiveUP), 0u);
    EXPECT_EQ(Calls(D3D9Call::Clear), 0u);
}

TEST_F(RandomBlurTest, PassesAlternateBetweenTheTargetsAndTheDeviceIsRestored)
{
    IDirect3DSurface9* backBuffer = nullptr;
    device->GetRenderTarget(0, &backBuffer);
    backBuffer->Release();
    CRandomBlur& b = MakeBlur();
    IDirect3DSurface9* t0 = TopLevel(b.GetTarget(0));
    IDirect3DSurface9* t1 = TopLevel(b.GetTarget(1));

    const struct {
        int iterations;
        std::vector<IDirect3DSurface9*> targets;
    } cases[] = {
        {1, {t0, backBuffer}},
        {5, {t0, t1, t0, t1, t0, backBuffer}},
    };
    for (const auto& c : cases) {
        b.SetParams(c.iterations, 2, 0.01f);
        StartCallLog();
        // Both counts are odd, so the last pass writes target 0. Five iterations go 0, 1, 0, 1, 0,
        // and the final switch puts the back buffer back.
        EXPECT_EQ(b.Render(), b.GetTarget(0)) << c.iterations;
        std::vector<IDirect3DSurface9*> switched;
        for (const auto& args : CallArgs(D3D9Call::SetRenderTarget))
            switched.push_back(reinterpret_cast<IDirect3DSurface9*>(args[1]));
        EXPECT_EQ(switched, c.targets) << c.iterations;
    }
    IDirect3DSurface9* current = nullptr;
    device->GetRenderTarget(0, &current);
    current->Release();
    EXPECT_EQ(current, backBuffer);
}

// A pass's copies go into as few draws as the device's texture stages allow.
class RandomBlurStageTest : public RandomBlurTest, public ::testing::WithParamInterface<DWORD> {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        config.adapters[0].caps.MaxSimultaneousTextures = GetParam();
    }
};

TEST_P(RandomBlurStageTest, CopiesAreGroupedByTheStageCount)
{
    CRandomBlur& b = MakeBlur();
    // One iteration of four copies. A vertex holds four position floats and two floats for each
    // coordinate set: 24 bytes with one set, 40 with three, 80 with eight. With 12 stages the four
    // copies fit into one draw, whose vertices still have room for eight sets.
    b.SetParams(1, 4, 0.01f);
    StartCallLog();
    ASSERT_NE(b.Render(), nullptr);
    const std::vector<uint64_t> strides = DrawStrides();
    EXPECT_EQ(Platform::GetDeviceStats(device).rejectedDrawCalls, 0u);
    if (GetParam() == 1) {
        EXPECT_EQ(strides, std::vector<uint64_t>(4, 24));
    } else if (GetParam() == 3) {
        // Three sets in the multi-texture layout (4 + 2 x 3 floats), then one copy alone.
        EXPECT_EQ(strides, (std::vector<uint64_t>{40, 24}));
        EXPECT_EQ(CallArgs(D3D9Call::SetFVF).front()[0], D3DFVF_XYZRHW | D3DFVF_TEX3);
    } else {
        // More stages than the vertex format carries: eight coordinate sets at most.
        EXPECT_EQ(b.GetStride(), (4 + 2 * 8) * 4);
        EXPECT_EQ(strides, std::vector<uint64_t>{80});
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, RandomBlurStageTest, ::testing::Values(1u, 3u, 12u));

TEST_F(RandomBlurTest, TextureFormatsAndTheBadCountMessage)
{
    EXPECT_EQ(CRandomBlur::GetTextureFVF(0), 0u);
    EXPECT_EQ(CRandomBlur::GetTextureFVF(1), D3DFVF_XYZRHW | D3DFVF_TEX1);
    EXPECT_EQ(CRandomBlur::GetTextureFVF(8), D3DFVF_XYZRHW | D3DFVF_TEX8);
    EXPECT_EQ(NewLogText(), "");
    // A count above eight falls back to the position format alone and is logged; the empty log
    // just before shows that 0, 1 and 8 are accepted quietly.
    EXPECT_EQ(CRandomBlur::GetTextureFVF(9), D3DFVF_XYZRHW);
    EXPECT_NE(NewLogText().find("CRandomBlur::GetTextureFVF bad texture count 9.\n"), std::string::npos);
}

TEST_F(RandomBlurTest, AFailedPassLeavesTheBlurUnusable)
{
    CRandomBlur& b = MakeBlur();
    b.SetTotalBlur(30);
    Hooks().FailNext(D3D9Call::SetRenderTarget, D3DERR_INVALIDCALL);
    EXPECT_EQ(b.Render(), nullptr);
    EXPECT_NE(NewLogText().find("Error in src/Graphics/RandomBlur"), std::string::npos) << NewLogText();
    StartCallLog();
    EXPECT_EQ(b.Render(), nullptr);
    // Not one device call: the blur remembers the failure instead of trying again.
    EXPECT_EQ(AllCalls(), 0u);
}

TEST_F(RandomBlurTest, AZeroSizeIsLogged)
{
    UndescribedTexture undescribed;
    CRandomBlur sizeless(device, &undescribed, 0, 0, 0, false);
    EXPECT_NE(NewLogText().find("CRandomBlur constructor. Width: 0; Height: 0\n"), std::string::npos)
        << NewLogText();
    // Sizes given in full replace the source's, by their absolute values.
    const size_t logged = NewLogText().size();
    CRandomBlur sized(device, &undescribed, -16, 32, 0, false);
    EXPECT_EQ(NewLogText().size(), logged);
}

TEST_F(RandomBlurTest, WithoutDeviceOrSourceTheBlurNeverRenders)
{
    CRandomBlur noSource(device, nullptr, 16, 0, false);
    EXPECT_FALSE(noSource.IsUsable());
    EXPECT_EQ(noSource.Render(), nullptr);
    // This blur has a valid source, so the null result comes from the absent device alone.
    CRandomBlur noDevice(nullptr, source, 16, 0, false);
    EXPECT_EQ(noDevice.Render(), nullptr);
}

TEST_F(RandomBlurTest, TheOffsetTableFollowsTheSeed)
{
    // The copies' coordinates depend only on the seed the table was drawn with.
    auto coordinatesFor = [&](unsigned seed) {
        // Seeded before the blur is built, so that its random numbers start from this seed.
        crt::srand(seed);
        CRandomBlur& b = MakeBlur();
        b.SetParams(1, 2, 0.5f);
        StartCallLog();
        b.Render();
        return Platform::GetLastUserPointerVertices(device);
    };
    const std::vector<uint8_t> first = coordinatesFor(42);
    // Two empty vectors would compare equal and prove nothing.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(coordinatesFor(42), first);
    EXPECT_NE(coordinatesFor(43), first);
}

} // namespace
