/*
 * Drives render targets through a simulated device and checks three kinds of evidence: the state
 * the device reports, the arguments of recorded calls, and the text written to the log. A test
 * creates a target, calls Init, and then brackets drawing with Begin and End, which swap the
 * device's bindings and put them back. Depth surfaces made by Init go into a process-wide cache
 * that outlives the targets, so the fixture has to empty it between tests. Faults are queued just
 * before the call under test, because they hit the next matching device call. The last part covers
 * format names, power-of-two helpers, format choice and the texture byte tally.
 */
#include "Engine/Graphics/RenderToTexture.h"

#include "Engine/Graphics/RenderToTextureDepthCache.h"
#include "Engine/Graphics/RenderToTextureFormats.h"
#include "Engine/Graphics/ResourceManager.h"
#include "support/GraphicsTestDevice.h"

#include <memory>

using namespace GraphicsTest;

namespace {

// Counts occurrences of text in the log since the test started.
size_t Occurrences(const std::string& log, const std::string& text)
{
    size_t count = 0;
    // The search resumes one character after the previous hit, so overlapping matches count as
    // well: "aa" is found twice in "aaa".
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

// Owns the targets of a test and gives access to what the device has bound. Singletons outlive a
// fixture object, so their state is reset here, not by destructors.
class RenderToTextureTest : public DeviceLayerTest {
protected:
    void TearDown() override
    {
        // Targets go first, while the cache and the device layer they were initialised with still
        // exist; the base class runs last for the same reason.
        targets.clear();
        // Cached surfaces of this test's device must not reach the next test.
        CRenderToTextureDepthCache::GetInstance()->Clear();
        // Leaves no resource manager behind. ResourceManagerTalliesTextures starts by expecting
        // that none exists.
        CResourceManager::SetInstance(nullptr);
        DeviceLayerTest::TearDown();
    }

    // The vector holds pointers, so a returned reference stays valid when later calls make the
    // vector grow. Tests rely on this when they keep two or three targets at once.
    CRenderToTexture& NewTarget()
    {
        targets.push_back(std::make_unique<CRenderToTexture>());
        return *targets.back();
    }

    IDirect3DSurface9* CurrentTarget()
    {
        IDirect3DSurface9* surface = nullptr;
        device->GetRenderTarget(0, &surface);
        surface->Release(); // compared only; the device still holds it
        return surface;
    }
    // With no depth surface bound, GetDepthStencilSurface fails and the pointer keeps its initial
    // null. Callers can therefore compare the result with nullptr to see that depth is unbound.
    IDirect3DSurface9* CurrentDepth()
    {
        IDirect3DSurface9* surface = nullptr;
        if (SUCCEEDED(device->GetDepthStencilSurface(&surface)))
            surface->Release();
        return surface;
    }
    // The pointer identifies the texture's top surface, so comparing it with CurrentTarget() tells
    // whether that texture is bound. The texture must not be null, which is why some tests assert
    // GetTexture() first.
    static IDirect3DSurface9* LevelZero(IDirect3DTexture9* texture)
    {
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        surface->Release();
        return surface;
    }
    D3DVIEWPORT9 CurrentViewport()
    {
        D3DVIEWPORT9 viewport{};
        device->GetViewport(&viewport);
        return viewport;
    }

    std::vector<std::unique_ptr<CRenderToTexture>> targets;
};

// A device that only takes textures whose sides are powers of two.
class PowerOfTwoDeviceTest : public RenderToTextureTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        // The flag is added to the capabilities already configured, leaving the rest of the
        // simulated adapter as in the base fixture.
        config.adapters[0].caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    }
};

TEST_F(RenderToTextureTest, InitWithZerosTakesTheBackBuffer)
{
    CRenderToTexture& target = NewTarget();
    EXPECT_FALSE(target.IsInitialised());
    // The second argument asks for a depth surface. Size and format are left to their defaults,
    // and the target ends up with the back buffer's 640 x 480. Neither side is a power of two, and
    // this device accepts them unrounded.
    ASSERT_EQ(target.Init(device, true), S_OK);
    EXPECT_TRUE(target.IsInitialised());
    EXPECT_EQ(target.GetWidth(), 640u);
    EXPECT_EQ(target.GetHeight(), 480u);
    EXPECT_EQ(target.GetFormat(), D3DFMT_X8R8G8B8);
    const D3DVIEWPORT9 viewport = target.GetViewport();
    EXPECT_EQ(viewport.Width, 640u);
    EXPECT_EQ(viewport.Height, 480u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);

    D3DSURFACE_DESC desc{};
    target.GetTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    target.GetDepthSurface()->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_D24S8); // the format of the depth surface bound at Init
    EXPECT_EQ(desc.Width, 640u);

    // Both log lines carry two pairs of sides, the size asked for and the "real params" of the
    // surface created. They agree here because nothing was adjusted.
    const std::string log = NewLogText();
    EXPECT_NE(log.find(" RenderToTexture: Creating render target 640 x 480 x D3DFMT_X8R8G8B8... real params "
                       "640 x 480\n"),
              std::string::npos);
    EXPECT_NE(
        log.find(" RenderToTexture:  creating depth buffer 640 x 480 x D3DFMT_D24S8... real params 640 x "
                 "480\n"),
        std::string::npos);
}

// The sides are rounded independently. 600 is 88 away from 512 but 424 from 1024, so it goes down;
// 100 is 28 away from 128 and 36 from 64, so it goes up. 768 lies exactly halfway between 512 and
// 1024 and goes up. 256 x 64 already fits and stays.
TEST_F(PowerOfTwoDeviceTest, SidesAreRoundedToTheNearestPowerOfTwo)
{
    struct Case {
        UINT width, height, expectedWidth, expectedHeight;
    };
    for (const Case c : {Case{600, 300, 512, 256}, Case{768, 100, 1024, 128}, Case{256, 64, 256, 64}}) {
        // The three widths differ, so the width alone tells which case failed.
        SCOPED_TRACE(c.width);
        CRenderToTexture& target = NewTarget();
        ASSERT_EQ(target.Init(device, false, c.width, c.height, D3DFMT_A8R8G8B8), S_OK);
        EXPECT_EQ(target.GetWidth(), c.expectedWidth);
        EXPECT_EQ(target.GetHeight(), c.expectedHeight);
        EXPECT_EQ(target.GetViewport().Width, c.expectedWidth);
        D3DSURFACE_DESC desc{};
        target.GetTexture()->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, c.expectedWidth);
        EXPECT_EQ(desc.Height, c.expectedHeight);
    }
    // The first pair in the message is already the rounded size, 512 x 256, not the 600 x 300
    // passed to Init.
    EXPECT_NE(NewLogText().find(" RenderToTexture: Creating render target 512 x 256 x D3DFMT_A8R8G8B8... "),
              std::string::npos);
}

// A depth surface is looked up by its size among other things, so the second 256 x 128 target gets
// the very surface of the first, while 128 x 128 needs its own. Three targets thus leave two cache
// entries.
TEST_F(RenderToTextureTest, TargetsOfOneSizeShareTheCachedDepthSurface)
{
    CRenderToTexture& first = NewTarget();
    CRenderToTexture& second = NewTarget();
    CRenderToTexture& other = NewTarget();
    ASSERT_EQ(first.Init(device, true, 256, 128), S_OK);
    EXPECT_EQ(Occurrences(NewLogText(), "found in cache\n"), 0u);
    ASSERT_EQ(second.Init(device, true, 256, 128), S_OK);
    EXPECT_EQ(Occurrences(NewLogText(), "found in cache\n"), 1u);
    EXPECT_EQ(first.GetDepthSurface(), second.GetDepthSurface());
    ASSERT_EQ(other.Init(device, true, 128, 128), S_OK);
    EXPECT_NE(other.GetDepthSurface(), first.GetDepthSurface());
    EXPECT_EQ(CRenderToTextureDepthCache::GetInstance()->GetCount(), 2u);
    // Reading the log does not consume it: this message was written by the second Init and is
    // still found after the earlier reads.
    EXPECT_NE(
        NewLogText().find(" RenderToTexture:  creating depth buffer 256 x 128 x D3DFMT_D24S8... found in "
                          "cache\n"),
        std::string::npos);
}

TEST_F(RenderToTextureTest, DepthFallsBackToD16)
{
    CRenderToTexture& target = NewTarget();
    // One queued failure hits the D24S8 attempt, and the following attempt with D16 goes through.
    // Init still succeeds, but the log keeps the first error, where 8007000e is E_OUTOFMEMORY in
    // hexadecimal.
    Hooks().FailNext(D3D9Call::CreateDepthStencilSurface, E_OUTOFMEMORY);
    ASSERT_EQ(target.Init(device, true, 64, 64), S_OK);
    D3DSURFACE_DESC desc{};
    target.GetDepthSurface()->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_D16);
    EXPECT_NE(NewLogText().find("D3DFMT_D24S8... error 8007000e\n"), std::string::npos);

    // Both failing: the target is not initialised and says where.
    CRenderToTexture& failing = NewTarget();
    // Two failures use up both formats. The size differs from the first target's, so the surface
    // cached for 64 x 64 cannot satisfy the request without a create call.
    Hooks().FailNext(D3D9Call::CreateDepthStencilSurface, E_OUTOFMEMORY, 2);
    EXPECT_EQ(failing.Init(device, true, 32, 32), E_OUTOFMEMORY);
    EXPECT_FALSE(failing.IsInitialised());
    // This text pins the exact place in RenderToTexture.cpp that reports the failure. Edits that
    // move that place change the message, and the expected string must follow. The same goes for
    // the other error texts in these tests.
    EXPECT_NE(NewLogText().find("Error in src/Graphics/RenderToTexture.cpp, line 333\n"), std::string::npos);
}

// The caller's surface is taken when its sides equal those of the target. For the 64 x 64 target
// the 128 x 64 surface is passed over, although it is large enough, and Init still succeeds with a
// surface of its own.
TEST_F(RenderToTextureTest, ExternalDepthBufferIsUsedOnlyAtTheTargetsSize)
{
    IDirect3DSurface9* external = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(128, 64, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                &external, nullptr),
              D3D_OK);
    CRenderToTexture& fitting = NewTarget();
    ASSERT_EQ(fitting.Init(device, true, 128, 64, D3DFMT_UNKNOWN, external), S_OK);
    EXPECT_EQ(fitting.GetDepthSurface(), external);
    EXPECT_NE(NewLogText().find(" RenderToTexture: using external depth buffer  128 x 64 x D3DFMT_D24X8\n"),
              std::string::npos);

    CRenderToTexture& other = NewTarget();
    ASSERT_EQ(other.Init(device, true, 64, 64, D3DFMT_UNKNOWN, external), S_OK);
    EXPECT_NE(other.GetDepthSurface(), external);
    // Gives up the reference that CreateDepthStencilSurface handed to the test.
    external->Release();
}

TEST_F(RenderToTextureTest, BeginRedirectsAndEndRestores)
{
    CRenderToTexture& target = NewTarget();
    ASSERT_EQ(target.Init(device, true, 256, 128), S_OK);
    target.SetClearColor(D3DXCOLOR(1.0f, 0.5f, 0.0f, 1.0f));
    // The bindings are captured before Begin so that End can be checked against them by identity,
    // not just by size.
    IDirect3DSurface9* backBuffer = CurrentTarget();
    IDirect3DSurface9* backDepth = CurrentDepth();
    const D3DVIEWPORT9 before = CurrentViewport();

    // Recording starts after Init, so the Clear found below can come only from Begin.
    StartCallLog();
    ASSERT_EQ(target.Begin(true), S_OK);
    EXPECT_EQ(CurrentTarget(), LevelZero(target.GetTexture()));
    EXPECT_EQ(CurrentDepth(), target.GetDepthSurface());
    EXPECT_EQ(CurrentViewport().Width, 256u);
    const auto clears = CallArgs(D3D9Call::Clear);
    ASSERT_EQ(clears.size(), 1u);
    // Index 2 of the recorded arguments is the flags parameter of Clear and index 3 its colour.
    // The stencil flag is expected because the target's depth surface is D24S8, which has stencil
    // bits.
    EXPECT_EQ(clears[0][2], static_cast<uint64_t>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL));
    // Conversion to a packed colour rounds: 0.5 * 255 = 127.5 becomes 0x80. With alpha and red at
    // 0xFF and blue at 0 this gives 0xFFFF8000.
    EXPECT_EQ(clears[0][3], 0xFFFF8000u);

    ASSERT_EQ(target.End(), S_OK);
    EXPECT_EQ(CurrentTarget(), backBuffer);
    EXPECT_EQ(CurrentDepth(), backDepth);
    EXPECT_EQ(CurrentViewport().Width, before.Width);
    EXPECT_EQ(CurrentViewport().Height, before.Height);
}

// A target without depth must unbind the depth surface in use, not leave the back buffer's in
// place. Clear then has to leave out the depth and stencil flags, since Direct3D rejects them when
// no depth surface is bound.
TEST_F(RenderToTextureTest, BeginWithoutDepthBindsNone)
{
    CRenderToTexture& target = NewTarget();
    ASSERT_EQ(target.Init(device, false, 64, 64), S_OK);
    StartCallLog();
    ASSERT_EQ(target.Begin(true), S_OK);
    EXPECT_EQ(CurrentDepth(), nullptr);
    EXPECT_EQ(CallArgs(D3D9Call::Clear)[0][2], static_cast<uint64_t>(D3DCLEAR_TARGET));
    EXPECT_EQ(CallArgs(D3D9Call::Clear)[0][3], 0xFF000000u); // the default clear colour
    ASSERT_EQ(target.End(), S_OK);
    // End brings back the depth surface that Begin had unbound.
    EXPECT_NE(CurrentDepth(), nullptr);
}

// Before Init, the three calls fail with E_FAIL, but Begin alone writes an error to the log.
TEST_F(RenderToTextureTest, BeginAndEndNeedInit)
{
    CRenderToTexture target;
    EXPECT_EQ(target.Begin(true), E_FAIL);
    EXPECT_NE(NewLogText().find("Error in src/Graphics/RenderToTexture.cpp, line 368\n"), std::string::npos);
    // Moving the start mark to the end of the log hides Begin's message, so the empty text
    // expected below speaks for End and Clear alone.
    logStart = GetProgramLog().GetText().size();
    EXPECT_EQ(target.End(), E_FAIL);
    EXPECT_EQ(target.Clear(), E_FAIL);
    EXPECT_EQ(NewLogText(), "");
}

TEST_F(RenderToTextureTest, BeginFailsWithoutRedirectingWhenTheTextureCannotBeMade)
{
    CRenderToTexture& target = NewTarget();
    ASSERT_EQ(target.Init(device, true, 128, 128), S_OK);
    // With the texture gone, Begin has to create it again, which puts the CreateTexture call
    // inside Begin where the queued failure can reach it.
    target.ReleaseTexture();
    IDirect3DSurface9* backBuffer = CurrentTarget();

    Hooks().FailNext(D3D9Call::CreateTexture, E_OUTOFMEMORY);
    StartCallLog();
    EXPECT_TRUE(FAILED(target.Begin(true)));
    // The texture is obtained before any binding changes. A failure at that point therefore leaves
    // nothing to restore, and the device still draws to the back buffer.
    EXPECT_EQ(Calls(D3D9Call::SetRenderTarget), 0u);
    EXPECT_EQ(Calls(D3D9Call::Clear), 0u);
    EXPECT_EQ(CurrentTarget(), backBuffer);
    EXPECT_FALSE(target.IsInitialised());
    EXPECT_NE(NewLogText().find("Error in src/Graphics/RenderToTexture.cpp, line 559\n"), std::string::npos);
}

// When the viewport call fails, Begin undoes the bindings it made and returns the code of that
// failure. The target then counts as uninitialised, so it needs another Init before use.
TEST_F(RenderToTextureTest, FailedRedirectionPutsEverythingBack)
{
    CRenderToTexture& target = NewTarget();
    ASSERT_EQ(target.Init(device, true, 128, 128), S_OK);
    IDirect3DSurface9* backBuffer = CurrentTarget();
    IDirect3DSurface9* backDepth = CurrentDepth();
    // One failure is queued, so a viewport call made while restoring would not be hit by it.
    Hooks().FailNext(D3D9Call::SetViewport, D3DERR_INVALIDCALL);
    EXPECT_EQ(target.Begin(false), D3DERR_INVALIDCALL);
    EXPECT_EQ(CurrentTarget(), backBuffer);
    EXPECT_EQ(CurrentDepth(), backDepth);
    EXPECT_FALSE(target.IsInitialised());
    EXPECT_NE(NewLogText().find("line 427\n"), std::string::npos);
}

// Contrast with a failing viewport: here Begin returns without undoing the render target it had
// bound just before. Code that handles this error cannot assume that the back buffer is current
// again.
TEST_F(RenderToTextureTest, AFailedDepthSurfaceBindingRestoresNothing)
{
    CRenderToTexture& target = NewTarget();
    ASSERT_EQ(target.Init(device, true, 128, 128), S_OK);
    IDirect3DSurface9* backDepth = CurrentDepth();
    Hooks().FailNext(D3D9Call::SetDepthStencilSurface, D3DERR_INVALIDCALL);
    EXPECT_EQ(target.Begin(false), D3DERR_INVALIDCALL);
    // The texture stays bound as the target; the depth surface was never changed.
    ASSERT_NE(target.GetTexture(), nullptr);
    EXPECT_EQ(CurrentTarget(), LevelZero(target.GetTexture()));
    EXPECT_EQ(CurrentDepth(), backDepth);
    EXPECT_FALSE(target.IsInitialised());
    EXPECT_NE(NewLogText().find("line 414\n"), std::string::npos);
}

// Direct3D refuses a reset while resources in the default pool exist. A successful ResetDevice
// therefore shows that the target let go of its texture and depth surface, while IsInitialised
// stays true because they can be made again.
TEST_F(RenderToTextureTest, TargetsComeBackAfterADeviceReset)
{
    CRenderToTexture& target = NewTarget();
    ASSERT_EQ(target.Init(device, true, 128, 64), S_OK);
    ASSERT_TRUE(manager->ResetDevice(&params));
    EXPECT_TRUE(target.IsInitialised());
    // The cache holds references of its own, so it has to be emptied as well for the reset to
    // succeed.
    EXPECT_EQ(CRenderToTextureDepthCache::GetInstance()->GetCount(), 0u);

    ASSERT_EQ(target.Begin(true), S_OK);
    ASSERT_NE(target.GetTexture(), nullptr);
    EXPECT_EQ(CurrentTarget(), LevelZero(target.GetTexture()));
    ASSERT_NE(target.GetDepthSurface(), nullptr);
    EXPECT_EQ(CurrentDepth(), target.GetDepthSurface());
    ASSERT_EQ(target.End(), S_OK);
    // The second reset checks that the resources made since the first one are released too.
    ASSERT_TRUE(manager->ResetDevice(&params));
}

// Once the target is destroyed, the cache alone keeps its depth surface alive. The reset must
// reach the cache directly, because no target is left to pass the loss on.
TEST_F(RenderToTextureTest, CachedDepthSurfaceDoesNotBlockResetAfterItsTargetsAreGone)
{
    {
        CRenderToTexture target;
        ASSERT_EQ(target.Init(device, true, 128, 64), S_OK);
    }
    EXPECT_EQ(CRenderToTextureDepthCache::GetInstance()->GetCount(), 1u);
    EXPECT_TRUE(manager->ResetDevice(&params));
    EXPECT_EQ(CRenderToTextureDepthCache::GetInstance()->GetCount(), 0u);

    // Also with a device manager made again since the cache was created.
    CVertexBufferManager::DestroyInstance();
    CIndexBufferManager::DestroyInstance();
    CDeviceManager::DestroyInstance();
    manager = CDeviceManager::GetInstance();
    // The cache is still the object created under the previous manager. The last reset succeeds
    // only if the new manager can make it drop its surface too.
    manager->SetDevice(device);
    {
        CRenderToTexture target;
        ASSERT_EQ(target.Init(device, true, 128, 64), S_OK);
    }
    EXPECT_TRUE(manager->ResetDevice(&params));
}

// Destroying the device manager is the final clean-up: it empties the cache even though no reset
// takes place. The two targets differ in size so that there are two entries to remove.
TEST_F(RenderToTextureTest, FinalCleanUpEmptiesTheDepthCache)
{
    {
        CRenderToTexture first;
        CRenderToTexture second;
        ASSERT_EQ(first.Init(device, true, 128, 64), S_OK);
        ASSERT_EQ(second.Init(device, true, 256, 128), S_OK);
    }
    ASSERT_EQ(CRenderToTextureDepthCache::GetInstance()->GetCount(), 2u);
    CVertexBufferManager::DestroyInstance();
    CIndexBufferManager::DestroyInstance();
    CDeviceManager::DestroyInstance();
    EXPECT_EQ(CRenderToTextureDepthCache::GetInstance()->GetCount(), 0u);
    // The fixture's pointer referred to the destroyed manager, so a new one is installed before
    // TearDown runs.
    manager = CDeviceManager::GetInstance();
    manager->SetDevice(device);
}

TEST_F(RenderToTextureTest, CachedSurfaceOutlivesTheTargetThatMadeIt)
{
    auto first = std::make_unique<CRenderToTexture>();
    ASSERT_EQ(first->Init(device, true, 64, 32), S_OK);
    // Destroys the maker at a chosen moment, before the second target asks for the same size. A
    // hit in the cache and a working GetDesc show that the surface survived.
    first.reset();
    CRenderToTexture& second = NewTarget();
    ASSERT_EQ(second.Init(device, true, 64, 32), S_OK);
    EXPECT_EQ(Occurrences(NewLogText(), "found in cache\n"), 1u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(second.GetDepthSurface()->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 64u);
}

// Size and format match on both devices, so only the device itself can tell the two surfaces
// apart. A lookup that ignored it would report a hit here.
TEST_F(RenderToTextureTest, CacheNeverHandsOutAnotherDevicesSurface)
{
    CRenderToTexture& first = NewTarget();
    ASSERT_EQ(first.Init(device, true, 64, 64), S_OK);
    IDirect3DDevice9* otherDevice = nullptr;
    D3DPRESENT_PARAMETERS otherParams = WindowedParams();
    ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &otherParams, &otherDevice),
              D3D_OK);
    {
        CRenderToTexture second;
        ASSERT_EQ(second.Init(otherDevice, true, 64, 64), S_OK);
        IDirect3DDevice9* owner = nullptr;
        second.GetDepthSurface()->GetDevice(&owner);
        EXPECT_EQ(owner, otherDevice);
        // GetDevice adds a reference, which has to be returned or the second device would stay
        // alive.
        owner->Release();
    }
    EXPECT_EQ(Occurrences(NewLogText(), "found in cache\n"), 0u);
    // The cache may still hold the second device's surface after the inner target is gone. It is
    // emptied before the test gives up its reference to that device.
    CRenderToTextureDepthCache::GetInstance()->Clear();
    otherDevice->Release();
}

TEST_F(RenderToTextureTest, ExactSizePath)
{
    CRenderToTexture& target = NewTarget();
    ASSERT_EQ(target.Init(device, false, 600, 300), S_OK);
    EXPECT_FALSE(target.IsExactSizeTexture());
    // The option affects the next texture to be created, not the present one. That is why the
    // texture is released, after which GetTexture makes a new one on demand with the sides
    // unchanged at 600 x 300.
    target.SetExactSizeOption(true);
    target.ReleaseTexture();
    ASSERT_NE(target.GetTexture(), nullptr);
    EXPECT_TRUE(target.IsExactSizeTexture());
    EXPECT_EQ(target.GetWidth(), 600u);
    EXPECT_NE(NewLogText().find(" RenderToTexture: Creating render target (NONPOW2CONDITIONAL) 600 x 300 x "
                                "D3DFMT_X8R8G8B8... real params 600 x 300\n"),
              std::string::npos);

    target.PrepareExactSizeSampler(2);
    // The wrap states for stages 0 to 7 have consecutive values, so adding the stage number
    // selects the right one. Stage 2 is used so that an index ignored by the code would show.
    EXPECT_EQ(manager->GetRenderState(static_cast<D3DRENDERSTATETYPE>(D3DRS_WRAP0 + 2)), 0u);
    DWORD value = 0;
    device->GetSamplerState(2, D3DSAMP_ADDRESSW, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    device->GetSamplerState(2, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_NONE));
}

TEST_F(RenderToTextureTest, TexturesAreRegisteredAndCounted)
{
    CRenderToTexture& target = NewTarget();
    ASSERT_EQ(target.Init(device, true, 64, 32, D3DFMT_A8R8G8B8), S_OK);
    // The resource manager tallies the texture but not the depth surface: 64 * 32 * 4 = 8192
    // bytes. The device manager counts both and reports 16384.
    EXPECT_EQ(CResourceManager::GetInstance()->GetTotalTextureBytes(), 64u * 32u * 4u);
    // Texture and depth surface, both 4 bytes a pixel.
    EXPECT_EQ(manager->GetCreatedTextureMemory(), 2u * 64u * 32u * 4u);
}

// --- format helpers and the resource tally ----------------------------------------------

TEST(RenderToTextureFormats, Names)
{
    EXPECT_STREQ(GetFormatName(D3DFMT_UNKNOWN), "D3DFMT_UNKNOWN");
    // A value that the lookup has no name for yields a fallback text, which differs from the name
    // of D3DFMT_UNKNOWN. The result is a usable string in both cases.
    EXPECT_STREQ(GetFormatName(static_cast<D3DFORMAT>(31)), "UNKNOWN FORMAT");
    EXPECT_STREQ(GetFormatName(D3DFMT_A8R8G8B8), "D3DFMT_A8R8G8B8");
    EXPECT_STREQ(GetFormatName(D3DFMT_DXT5), "D3DFMT_DXT5");
    EXPECT_STREQ(GetFormatName(D3DFMT_MULTI2_ARGB8), "D3DFMT_MULTI2_ARGB8");
    EXPECT_STREQ(GetFormatName(D3DFMT_YUY2), "D3DFMT_YUY2");
    EXPECT_STREQ(GetFormatName(D3DFMT_D24S8), "D3DFMT_D24S8");
}

TEST(RenderToTextureFormats, PowersOfTwo)
{
    struct Case {
        UINT n, previous, nearest;
        bool power;
    };
    // For a power of two, both helpers return the number itself, including 1. In between they can
    // differ: 1000 has 512 below it but lies nearer to 1024, and the halfway value 768 rounds up.
    const Case cases[] = {{600, 512, 512, false},  {768, 512, 1024, false}, {300, 256, 256, false},
                          {512, 512, 512, true},   {1, 1, 1, true},         {1000, 512, 1024, false},
                          {4096, 4096, 4096, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(PreviousPowerOfTwo(c.n), c.previous);
        EXPECT_EQ(NearestPowerOfTwo(c.n), c.nearest);
        EXPECT_EQ(IsPowerOfTwo(c.n), c.power);
    }
}

// Candidates are tried in a fixed order: X8R8G8B8, A8R8G8B8, X1R5G5B5, R5G6B5. Refusing the first
// n checks makes the next candidate win, so two refusals give X1R5G5B5. After four refusals none
// is left and the result is D3DFMT_UNKNOWN.
TEST_F(RenderToTextureTest, FirstSupportedRenderTargetFormatWins)
{
    EXPECT_EQ(ChooseRenderTargetFormat(device), D3DFMT_X8R8G8B8);
    EXPECT_TRUE(IsRenderTargetFormatSupported(direct3D, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8));
    EXPECT_FALSE(IsRenderTargetFormatSupported(direct3D, D3DFMT_X8R8G8B8, D3DFMT_DXT1));

    struct Case {
        UINT refused;
        D3DFORMAT chosen;
    };
    for (const Case c : {Case{1, D3DFMT_A8R8G8B8}, Case{2, D3DFMT_X1R5G5B5}, Case{3, D3DFMT_R5G6B5},
                         Case{4, D3DFMT_UNKNOWN}}) {
        SCOPED_TRACE(c.refused);
        StartCallLog();
        Hooks().FailNext(D3D9Call::CheckDeviceFormat, D3DERR_NOTAVAILABLE, c.refused);
        EXPECT_EQ(ChooseRenderTargetFormat(device), c.chosen);
        const auto checks = CallArgs(D3D9Call::CheckDeviceFormat);
        ASSERT_FALSE(checks.empty());
        // In CheckDeviceFormat, argument 2 is the adapter format and argument 3 the usage.
        EXPECT_EQ(checks[0][2], static_cast<uint64_t>(D3DFMT_X8R8G8B8)); // the display mode's format
        EXPECT_EQ(checks[0][3], static_cast<uint64_t>(D3DUSAGE_RENDERTARGET));
        // Failures left unused by one case would otherwise carry over into the next.
        Hooks().ClearFaults();
    }
}

TEST_F(RenderToTextureTest, ResourceManagerTalliesTextures)
{
    // PeekInstance reports the current manager without creating one, while GetInstance creates it
    // on first use.
    EXPECT_EQ(CResourceManager::PeekInstance(), nullptr);
    CResourceManager* resources = CResourceManager::GetInstance();
    EXPECT_EQ(CResourceManager::PeekInstance(), resources);

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr),
        D3D_OK);

    resources->AddTexture("texture", texture);
    resources->AddTexture("cube", cube);
    // A cube texture counts six faces: 16 * 16 * 4 = 1024 bytes plus 6 * 8 * 8 * 4 = 1536 make
    // 2560.
    EXPECT_EQ(resources->GetTotalTextureBytes(), 16u * 16u * 4u + 6u * 8u * 8u * 4u);
    // A plain surface is a resource but not a texture. It is logged with its resource type, 1, and
    // adds nothing to the total.
    resources->AddTexture("surface", surface);
    EXPECT_EQ(resources->GetTotalTextureBytes(), 16u * 16u * 4u + 6u * 8u * 8u * 4u);
    EXPECT_NE(NewLogText().find("CResourceManager: unknown texture type: 1\n"), std::string::npos);

    // The tally belongs to the manager object, so a replacement starts again at zero although the
    // textures still exist.
    CResourceManager::SetInstance(new CResourceManager());
    EXPECT_EQ(CResourceManager::GetInstance()->GetTotalTextureBytes(), 0u);
    surface->Release();
    cube->Release();
    texture->Release();
}

} // namespace
