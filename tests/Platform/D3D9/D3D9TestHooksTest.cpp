/*
 * Drives the D3D9 test hooks through real device calls: a ring log of the calls made, faults
 * queued to make chosen calls fail, and the levels returned by the D3DPERF events. The hooks are
 * one shared object, so a test arms them before the calls it wants to observe. The fixture resets
 * them before and after every test, which keeps a leftover log or fault from reaching the next
 * one.
 */
#include "Platform/D3D9/D3D9TestDevice.h"

namespace {

using D3D9Test::Com;
using D3D9Test::DeviceTest;
using Platform::D3D9Call;

using TestHooksTest = DeviceTest;

TEST_F(TestHooksTest, CallLogRecordsCallsWithTheirArguments)
{
    auto& hooks = Platform::GetD3D9TestHooks();
    device->SetRenderState(D3DRS_ZENABLE, 0); // not logged: the log is off
    hooks.EnableCallLog(16);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    const auto log = hooks.CallLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].call, D3D9Call::SetRenderState);
    EXPECT_EQ(log[0].object, device.get());
    // Arguments print as raw numbers: D3DRS_LIGHTING is 137, D3DTSS_COLOROP is 1 and D3DTOP_ADD is
    // 7.
    EXPECT_EQ(log[0].ToString(), "SetRenderState(137, 0)");
    EXPECT_EQ(log[1].ToString(), "SetTextureStageState(1, 1, 7)");
    EXPECT_EQ(hooks.CountCalls(D3D9Call::SetRenderState), 1u);
}

TEST_F(TestHooksTest, CallLogKeepsTheNewestRecordsOfItsRing)
{
    auto& hooks = Platform::GetD3D9TestHooks();
    hooks.EnableCallLog(4);
    // Ten calls go into four slots, so values 0 to 5 are overwritten and 6 to 9 remain, oldest
    // first. The sequence number counts from 0 across all logged calls, so the tenth has 9.
    for (DWORD i = 0; i < 10; ++i)
        device->SetRenderState(D3DRS_ALPHAREF, i);
    const auto log = hooks.CallLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log.front().args[1], 6u);
    EXPECT_EQ(log.back().args[1], 9u);
    EXPECT_EQ(log.back().sequence, 9u);
    hooks.ClearCallLog();
    EXPECT_TRUE(hooks.CallLog().empty());
}

TEST_F(TestHooksTest, InjectedFaultsFailTheNextCallsOnly)
{
    auto& hooks = Platform::GetD3D9TestHooks();
    // The count of 2 covers exactly the next two calls; without a count, as for ValidateDevice
    // below, one call fails.
    hooks.FailNext(D3D9Call::CreateTexture, D3DERR_OUTOFVIDEOMEMORY, 2);
    Com<IDirect3DTexture9> texture;
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);

    hooks.FailNext(D3D9Call::ValidateDevice, D3DERR_UNSUPPORTEDCOLOROPERATION);
    DWORD passes = 0;
    EXPECT_EQ(device->ValidateDevice(&passes), D3DERR_UNSUPPORTEDCOLOROPERATION);
    EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);

    Com<IDirect3DVertexBuffer9> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    hooks.FailNext(D3D9Call::Lock, D3DERR_WASSTILLDRAWING);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_WASSTILLDRAWING);
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    buffer->Unlock();

    // Cleared before any shader is created, so the queued fault must not fire.
    hooks.FailNext(D3D9Call::CreateVertexShader, E_OUTOFMEMORY);
    hooks.ClearFaults();
    const DWORD code[] = {D3DVS_VERSION(2, 0), D3DSIO_END};
    Com<IDirect3DVertexShader9> shader;
    EXPECT_EQ(device->CreateVertexShader(code, &shader), D3D_OK);
}

TEST_F(TestHooksTest, DeviceCreationCanBeMadeToFail)
{
    // SetUp has already made a device, so the fault hits the creation below, which drops that
    // device first.
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::CreateDevice, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(CreateDevice(), D3DERR_NOTAVAILABLE);
    EXPECT_FALSE(device);
    EXPECT_EQ(CreateDevice(), D3D_OK);
}

TEST_F(TestHooksTest, PerformanceEventsNestAndAreLogged)
{
    auto& hooks = Platform::GetD3D9TestHooks();
    hooks.EnableCallLog();
    // BeginEvent returns the level it opens and EndEvent the level left to close, so an unmatched
    // end gives -1.
    EXPECT_EQ(D3DPERF_BeginEvent(0xFFFF0000, L"Frame"), 0);
    EXPECT_EQ(D3DPERF_BeginEvent(0xFF00FF00, L"Water"), 1);
    EXPECT_EQ(D3DPERF_EndEvent(), 1);
    EXPECT_EQ(D3DPERF_EndEvent(), 0);
    EXPECT_EQ(D3DPERF_EndEvent(), -1);
    EXPECT_EQ(hooks.CountCalls(D3D9Call::D3DPERF_BeginEvent), 2u);
    EXPECT_EQ(hooks.CountCalls(D3D9Call::D3DPERF_EndEvent), 3u);
}

} // namespace
