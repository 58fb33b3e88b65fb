#include "Engine/Graphics/DXUtil.h"

#include "support/GraphicsTestDevice.h"

#include <algorithm>

using namespace GraphicsTest;

namespace {

class DXUtilTest : public DeviceLayerTest {
protected:
    // The value of the last Set call of (first, second) logged before the first draw, or -1:
    // the states the draw saw (the states restored after it come later in the log).
    static int64_t StateAtDraw(D3D9Call call, uint64_t first, uint64_t second = UINT64_MAX)
    {
        int64_t value = -1;
        for (const auto& record : Hooks().CallLog()) {
            if (record.call == D3D9Call::DrawPrimitiveUP || record.call == D3D9Call::DrawIndexedPrimitive)
                break;
            if (record.call != call || record.args[0] != first)
                continue;
            if (second == UINT64_MAX)
                value = static_cast<int64_t>(record.args[1]);
            else if (record.args[1] == second)
                value = static_cast<int64_t>(record.args[2]);
        }
        return value;
    }
    static int64_t LoggedRenderState(D3DRENDERSTATETYPE state)
    {
        return StateAtDraw(D3D9Call::SetRenderState, state);
    }
    static int64_t LoggedStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
    {
        return StateAtDraw(D3D9Call::SetTextureStageState, stage, type);
    }

    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        device->BeginScene();
    }
    void TearDown() override
    {
        device->EndScene();
        DeviceLayerTest::TearDown();
    }

    IDirect3DTexture9* MakeTexture()
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        return texture;
    }
};

TEST(DXUtilRect, CornersSitHalfAPixelBeforeThePixelEdges)
{
    const auto v = DXUtil::MakeRectVertices(RECT{0, 0, 100, 50}, 0x80FF0000);
    const float expected[6][4] = {{-0.5f, -0.5f, 0, 0}, {99.5f, -0.5f, 1, 0}, {99.5f, 49.5f, 1, 1},
                                  {-0.5f, -0.5f, 0, 0}, {99.5f, 49.5f, 1, 1}, {-0.5f, 49.5f, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].x, expected[i][0]);
        EXPECT_EQ(v[i].y, expected[i][1]);
        EXPECT_EQ(v[i].u, expected[i][2]);
        EXPECT_EQ(v[i].v, expected[i][3]);
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].color, 0x80FF0000u);
    }
}

TEST_F(DXUtilTest, DrawRectBlendsTheTextureAtTheGivenAlphaAndRestoresStates)
{
    IDirect3DTexture9* texture = MakeTexture();
    StartCallLog();
    DXUtil::DrawRect(device, RECT{10, 20, 110, 70}, texture, 128, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                     true, 0xFF00FF00);

    // Texture alpha x factor alpha; the colour is the texture's, whatever the vertex colour.
    EXPECT_EQ(LoggedRenderState(D3DRS_TEXTUREFACTOR), 0x80000000);
    EXPECT_EQ(LoggedStageState(0, D3DTSS_COLOROP), static_cast<int64_t>(D3DTOP_SELECTARG1));
    EXPECT_EQ(LoggedStageState(0, D3DTSS_ALPHAARG2), static_cast<int64_t>(D3DTA_TFACTOR));
    EXPECT_EQ(LoggedStageState(1, D3DTSS_COLOROP), -1); // already disabled
    EXPECT_EQ(LoggedRenderState(D3DRS_ALPHABLENDENABLE), TRUE);
    EXPECT_EQ(LoggedRenderState(D3DRS_ZENABLE), FALSE);

    const auto draws = CallArgs(D3D9Call::DrawPrimitiveUP);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0][0], static_cast<uint64_t>(D3DPT_TRIANGLELIST));
    EXPECT_EQ(draws[0][1], 2u);
    EXPECT_EQ(draws[0][3], 28u);
    EXPECT_EQ(CallArgs(D3D9Call::SetFVF).back()[0], 0x144u);
    EXPECT_EQ(Platform::GetDeviceStats(device).rejectedDrawCalls, 0u);

    // The save level is closed again and the device has its states back.
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);
    EXPECT_EQ(manager->GetTextureStageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
    texture->Release();
}

TEST_F(DXUtilTest, MultiplyingModeModulatesByColourAndFadesToGrey)
{
    IDirect3DTexture9* texture = MakeTexture();
    StartCallLog();
    DXUtil::DrawRect(device, RECT{0, 0, 4, 4}, texture, 0x40, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, true,
                     0xFF336699);
    EXPECT_EQ(LoggedRenderState(D3DRS_TEXTUREFACTOR), 0x407F7F7F);
    EXPECT_EQ(LoggedStageState(0, D3DTSS_COLOROP), -1); // MODULATE is the stage-0 default
    EXPECT_EQ(LoggedStageState(0, D3DTSS_COLORARG2), static_cast<int64_t>(D3DTA_DIFFUSE));
    EXPECT_EQ(LoggedStageState(1, D3DTSS_COLOROP), static_cast<int64_t>(D3DTOP_BLENDCURRENTALPHA));
    EXPECT_EQ(LoggedStageState(1, D3DTSS_COLORARG2), static_cast<int64_t>(D3DTA_TFACTOR));
    EXPECT_EQ(LoggedRenderState(D3DRS_SRCBLEND), static_cast<int64_t>(D3DBLEND_DESTCOLOR));
    EXPECT_EQ(LoggedRenderState(D3DRS_DESTBLEND), static_cast<int64_t>(D3DBLEND_SRCCOLOR));
    texture->Release();
}

TEST_F(DXUtilTest, DrawRectAlphaChoosesTheDestinationBlend)
{
    struct Case {
        bool additive;
        D3DBLEND destination;
    };
    for (const Case c : {Case{true, D3DBLEND_ONE}, Case{false, D3DBLEND_INVSRCALPHA}}) {
        SCOPED_TRACE(c.additive);
        StartCallLog();
        DXUtil::DrawRectAlpha(device, RECT{0, 0, 8, 8}, nullptr, 255, c.additive);
        EXPECT_EQ(LoggedRenderState(D3DRS_SRCBLEND), static_cast<int64_t>(D3DBLEND_SRCALPHA));
        EXPECT_EQ(LoggedRenderState(D3DRS_DESTBLEND), static_cast<int64_t>(c.destination));
        EXPECT_EQ(LoggedRenderState(D3DRS_TEXTUREFACTOR), 0xFF000000);
    }
}

TEST_F(DXUtilTest, DrwaRectDrawsTheScreenQuadAndLeavesItsStatesSet)
{
    IDirect3DTexture9* texture = MakeTexture();
    StartCallLog();
    DXUtil::DrwaRect(nullptr, 64, 32, texture);
    EXPECT_EQ(AllCalls(), 0u);

    DXUtil::DrwaRect(device, 64, 32, texture);
    const auto draws = CallArgs(D3D9Call::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], (std::vector<uint64_t>{D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2}));
    EXPECT_EQ(Platform::GetDeviceStats(device).rejectedDrawCalls, 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(DeviceRenderState(D3DRS_AMBIENT), 0xFFFFFFFFu);

    // The four vertices in the bound stream.
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 0, stride = 0;
    ASSERT_EQ(device->GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stride, 24u);
    void* data = nullptr;
    ASSERT_EQ(stream->Lock(offset, 96, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* quad = static_cast<const DXUtil::TScreenTexVertex*>(data);
    EXPECT_EQ(quad[1].x, 63.5f);
    EXPECT_EQ(quad[1].y, -0.5f);
    EXPECT_EQ(quad[2].y, 31.5f);
    EXPECT_EQ(quad[3].u, 1.0f);
    EXPECT_EQ(quad[3].v, 1.0f);
    stream->Unlock();
    stream->Release();

    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->GetIndices(&indices), D3D_OK);
    ASSERT_EQ(indices->Lock(0, 12, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* index = static_cast<const WORD*>(data);
    EXPECT_EQ(std::vector<WORD>(index, index + 6), (std::vector<WORD>{0, 1, 2, 1, 3, 2}));
    indices->Unlock();
    indices->Release();
    texture->Release();
}

TEST_F(DXUtilTest, DrwaRectStillDrawsAfterTheBufferManagersWereReplaced)
{
    DXUtil::DrwaRect(device, 16, 16, nullptr);
    CVertexBufferManager::DestroyInstance();
    CIndexBufferManager::DestroyInstance();
    StartCallLog();
    DXUtil::DrwaRect(device, 16, 16, nullptr);
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
    EXPECT_EQ(Platform::GetDeviceStats(device).rejectedDrawCalls, 0u);
}

// --- gamma ------------------------------------------------------------------------------

class DXUtilGammaTest : public DXUtilTest {
protected:
    void SetUp() override
    {
        DXUtilTest::SetUp();
        DXUtil::ForgetSavedGammaRamp();
    }
    void TearDown() override
    {
        DXUtil::ForgetSavedGammaRamp();
        DXUtilTest::TearDown();
    }
    void SetDeviceRamp(WORD (*entry)(int))
    {
        D3DGAMMARAMP ramp{};
        for (int i = 0; i < 256; ++i)
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry(i);
        device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    }
    D3DGAMMARAMP DeviceRamp()
    {
        D3DGAMMARAMP ramp{};
        device->GetGammaRamp(0, &ramp);
        return ramp;
    }
};

TEST_F(DXUtilGammaTest, IdentityRampScaledByOneBecomesTheEightBitIdentity)
{
    SetDeviceRamp([](int i) { return static_cast<WORD>(i * 257); });
    DXUtil::ApplyGammaRamp(device, DXUtil::GammaScale, 1.0);
    const D3DGAMMARAMP ramp = DeviceRamp();
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.red[1], 256);
    for (int i = 2; i < 256; ++i) {
        ASSERT_EQ(ramp.red[i], i * 256) << i;
        ASSERT_EQ(ramp.green[i], i * 256) << i;
        ASSERT_EQ(ramp.blue[i], i * 256) << i;
    }
}

TEST_F(DXUtilGammaTest, SavedRampKeepsItsShape)
{
    struct Case {
        const char* what;
        WORD (*entry)(int);
        WORD expectedAt100;
    };
    const Case cases[] = {
        // An 8-bit ramp moves up a byte.
        {"8-bit", [](int i) { return static_cast<WORD>(i); }, 100 << 8},
        // A calibrated 16-bit ramp keeps its high bytes instead of being scrambled.
        {"calibrated", [](int i) { return static_cast<WORD>(i == 100 ? 0x1234 : i * 200); }, 0x1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DXUtil::ForgetSavedGammaRamp();
        SetDeviceRamp(c.entry);
        DXUtil::ApplyGammaRamp(device, DXUtil::GammaScale, 1.0);
        EXPECT_EQ(DeviceRamp().green[100], c.expectedAt100);
    }
}

TEST_F(DXUtilGammaTest, SavedRampIsReadOnlyOnce)
{
    SetDeviceRamp([](int i) { return static_cast<WORD>(i * 257); });
    DXUtil::ApplyGammaRamp(device, DXUtil::GammaScale, 0.5);
    EXPECT_EQ(DeviceRamp().red[200], 200 * 128);
    // The second call starts from the saved ramp again, not from the darkened one.
    DXUtil::ApplyGammaRamp(device, DXUtil::GammaScale, 0.5);
    EXPECT_EQ(DeviceRamp().red[200], 200 * 128);
}

TEST(DXUtilGamma, Callbacks)
{
    EXPECT_EQ(DXUtil::GammaPower(16384, 2.0), 32767u);
    EXPECT_EQ(DXUtil::GammaPower(65535, 3.0), 65535u);
    EXPECT_EQ(DXUtil::GammaPower(0, 2.0), 0u);
    EXPECT_EQ(DXUtil::GammaScale(1000, 0.75), 750u);
    EXPECT_EQ(DXUtil::GammaScale(999, 0.5), 499u); // truncated
}

// --- fog --------------------------------------------------------------------------------

TEST_F(DXUtilTest, FogStatesFollowTheMode)
{
    DXUtil::TFogParams fog;
    fog.Color = 0xFF102030;
    fog.FogMode = D3DFOG_LINEAR;
    fog.Start = 10.0f;
    fog.End = 200.0f;
    fog.Density = 0.25f;
    fog.ApplyTableFog();
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGCOLOR), 0xFF102030u);
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGTABLEMODE), static_cast<DWORD>(D3DFOG_LINEAR));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGSTART), Bits(10.0f));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGEND), Bits(200.0f));
    EXPECT_NE(DeviceRenderState(D3DRS_FOGDENSITY), Bits(0.25f));

    fog.FogMode = D3DFOG_EXP2;
    fog.RangeFog = TRUE;
    fog.ApplyVertexFog();
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGVERTEXMODE), static_cast<DWORD>(D3DFOG_EXP2));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGDENSITY), Bits(0.25f));
    EXPECT_EQ(DeviceRenderState(D3DRS_RANGEFOGENABLE), static_cast<DWORD>(TRUE));

    // No fog switches fog off; range fog not asked for is left as it was.
    fog.FogMode = D3DFOG_NONE;
    fog.RangeFog = FALSE;
    fog.ApplyVertexFog();
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(DeviceRenderState(D3DRS_RANGEFOGENABLE), static_cast<DWORD>(TRUE));
}

// --- queries and projection -------------------------------------------------------------

TEST_F(DXUtilTest, RenderTargetDescIsTheBackBuffer)
{
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(DXUtil::GetRenderTargetDesc(device, &desc));
    EXPECT_EQ(desc.Width, 640u);
    EXPECT_EQ(desc.Height, 480u);
    Hooks().FailNext(D3D9Call::GetRenderTarget, D3DERR_INVALIDCALL);
    EXPECT_FALSE(DXUtil::GetRenderTargetDesc(device, &desc));
}

TEST_F(DXUtilTest, ProjectToScreen)
{
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 640.0f / 480.0f, 1.0f, 100.0f);
    manager->SetTransform(D3DTS_VIEW, &view);
    manager->SetTransform(D3DTS_PROJECTION, &projection);

    // On the view axis: the viewport centre, in front of the camera.
    const D3DXVECTOR3 centre = DXUtil::ProjectToScreen(D3DXVECTOR3(0, 0, 5));
    EXPECT_FLOAT_EQ(centre.x, 320.0f);
    EXPECT_FLOAT_EQ(centre.y, 240.0f);
    EXPECT_GT(centre.z, 0.0f);

    // Up in the world is up on the screen; z is the depth before the division by w.
    const D3DXVECTOR3 above = DXUtil::ProjectToScreen(D3DXVECTOR3(0, 5, 0));
    EXPECT_FLOAT_EQ(above.x, 320.0f);
    EXPECT_FLOAT_EQ(above.y, 120.0f); // half way to the top edge of a 90-degree view
    EXPECT_NEAR(above.z, 10.0f * 100.0f / 99.0f - 100.0f / 99.0f, 1e-4f);

    // Behind the camera z is negative.
    EXPECT_LT(DXUtil::ProjectToScreen(D3DXVECTOR3(0, 0, -20)).z, 0.0f);
}

} // namespace
