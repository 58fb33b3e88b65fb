/*
 * Covers losing and resetting a device: what TestCooperativeLevel, Present and Reset answer at
 * each stage, what blocks a Reset and which state it restores. SimulateDeviceLoss starts the loss,
 * and either its count or AllowDeviceReset moves the device on to D3DERR_DEVICENOTRESET. From
 * there a successful Reset leads back to D3D_OK, while a failed one leaves the device waiting for
 * another. Default-pool objects the application still holds must be released first.
 */
#include "Platform/D3D9/D3D9TestDevice.h"

#include <bit>

namespace {

using D3D9Test::Com;
using D3D9Test::DeviceTest;

using LossResetTest = DeviceTest;

TEST_F(LossResetTest, LostDeviceAnswersDeviceLostThenDeviceNotReset)
{
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // With the argument 2, the first TestCooperativeLevel below still answers D3DERR_DEVICELOST
    // and the second one D3DERR_DEVICENOTRESET.
    Platform::SimulateDeviceLoss(device.get(), 2);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // Not ready to be reset yet.
    EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Present keeps answering D3DERR_DEVICELOST even when a Reset is possible, so only
    // TestCooperativeLevel tells the two stages apart.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(LossResetTest, DeviceStaysLostUntilResetIsAllowed)
{
    // Without a count, repeated polling does not move the device on; AllowDeviceReset does.
    Platform::SimulateDeviceLoss(device.get());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    Platform::AllowDeviceReset(device.get());
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
}

TEST_F(LossResetTest, ResetFailsWhileDefaultPoolTextureLivesAndRestoresStatesAfter)
{
    // Render states are DWORDs that carry the bits of a float. A numeric conversion would turn
    // 0.5f into 0, which is also the default checked later. Each state set here differs from its
    // default, so a Reset that skipped one would show.
    device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(0.5f));
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetSamplerState(2, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    D3DMATRIX view{};
    view._11 = 3.0f;
    device->SetTransform(D3DTS_VIEW, &view);
    device->LightEnable(0, TRUE);

    // A raw pointer, because this render target has to be released at one exact point between the
    // two Reset calls.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &target, nullptr),
              D3D_OK);
    // Held through both Reset calls: an object in the managed pool does not stand in the way of
    // the second one.
    Com<IDirect3DTexture9> managed;
    ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr),
              D3D_OK);

    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    // The refused Reset was not harmless: the device worked before the call and now needs a
    // successful Reset.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    target->Release();
    // A new size shows that the surfaces checked below were made again and not kept.
    params.BackBufferWidth = 320;
    params.BackBufferHeight = 200;
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    DWORD value = 0;
    device->GetRenderState(D3DRS_FOGSTART, &value);
    EXPECT_EQ(value, std::bit_cast<DWORD>(0.0f));
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    // Only stage 0 starts with a color operation; the later stages start disabled.
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
    device->GetSamplerState(2, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_POINT));
    device->GetRenderState(D3DRS_ZENABLE, &value);
    // Depth testing starts enabled because the parameters ask for an automatic depth surface.
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE));
    D3DMATRIX matrix{};
    device->GetTransform(D3DTS_VIEW, &matrix);
    // The view transform is the identity again, so 1.0 replaces the 3.0 set above.
    EXPECT_EQ(matrix._11, 1.0f);
    D3DLIGHT9 light{};
    // LightEnable had created light 0 with default values. After the Reset that light does not
    // exist at all, hence the error and not a disabled light.
    EXPECT_EQ(device->GetLight(0, &light), D3DERR_INVALIDCALL);

    // The new back buffer, the automatic depth surface and a full viewport are bound.
    Com<IDirect3DSurface9> renderTarget, backBuffer, depth;
    ASSERT_EQ(device->GetRenderTarget(0, &renderTarget), D3D_OK);
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    EXPECT_EQ(renderTarget.get(), backBuffer.get());
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 320u);
    EXPECT_EQ(desc.Height, 200u);
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    depth->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 320u);
    EXPECT_EQ(desc.Format, D3DFMT_D24S8);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 320u);
    EXPECT_EQ(viewport.Height, 200u);
}

TEST_F(LossResetTest, HeldBackBufferOrAdditionalSwapChainBlocksReset)
{
    {
        // The inner scope matters: the smart pointer gives up the back buffer at the closing
        // brace, and the next Reset can succeed.
        Com<IDirect3DSurface9> backBuffer;
        ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    }
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    {
        D3DPRESENT_PARAMETERS extra = D3D9Test::WindowedParams(200, 100, false);
        // Held in a scope for the same reason; an additional swap chain is not re-created by Reset
        // and has to go first.
        Com<IDirect3DSwapChain9> chain;
        ASSERT_EQ(device->CreateAdditionalSwapChain(&extra, &chain), D3D_OK);
        EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    }
    EXPECT_EQ(device->Reset(&params), D3D_OK);
}

TEST_F(LossResetTest, BoundDefaultPoolObjectsDoNotBlockReset)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer, nullptr),
              D3D_OK);
    device->SetStreamSource(0, buffer, 0, 16);
    // From here only the stream binding keeps the buffer. Reset clears the bindings itself, so the
    // buffer goes with them and does not block.
    buffer->Release();
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    Com<IDirect3DVertexBuffer9> bound;
    // Starting at 1 means that a stride of 0 can only have been written by the call.
    UINT offset = 1, stride = 1;
    ASSERT_EQ(device->GetStreamSource(0, &bound, &offset, &stride), D3D_OK);
    EXPECT_FALSE(bound);
    EXPECT_EQ(stride, 0u);
}

TEST_F(LossResetTest, FailedResetLeavesTheDeviceNotReset)
{
    // Arms a single failure: the next Reset returns this code, and the later calls are judged by
    // their parameters again.
    Platform::GetD3D9TestHooks().FailNext(Platform::D3D9Call::Reset, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->Reset(&params), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Works on a copy, so params stays usable for the final Reset. 9 is not a swap effect.
    D3DPRESENT_PARAMETERS bad = params;
    bad.SwapEffect = static_cast<D3DSWAPEFFECT>(9);
    EXPECT_EQ(device->Reset(&bad), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(LossResetTest, LostDeviceDropsWorkButKeepsAnsweringCalls)
{
    Platform::SimulateDeviceLoss(device.get());
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    // No vertex layout is set, which a working device would refuse. A lost one accepts the call
    // and drops it, as the zero counters below show.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    DWORD passes = 0;
    // Unlike the drawing calls, ValidateDevice does report the loss.
    EXPECT_EQ(device->ValidateDevice(&passes), D3DERR_DEVICELOST);
    const Platform::D3D9DeviceStats stats = Platform::GetDeviceStats(device.get());
    EXPECT_EQ(stats.drawCalls, 0u);
    EXPECT_EQ(stats.clears, 0u);
    Com<IDirect3DTexture9> texture;
    // Managed resources can still be created while the device is lost.
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
}

} // namespace
