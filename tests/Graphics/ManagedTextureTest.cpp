/*
 * Exercises a reference-counted texture wrapper that creates its device texture on the first
 * GetTexture call and hands out the same one afterwards. Across a device reset a default-pool
 * texture is released and created again on its next use, while a managed-pool one is kept. The
 * count starts at zero, so a user calls AddRef first, and the Release that brings the count back
 * to zero deletes the object.
 */
#include "support/GraphicsTestDevice.h"

#include "Engine/Graphics/ManagedTexture.h"

using namespace GraphicsTest;

namespace {

using ManagedTextureTest = DeviceLayerTest;

// Holds one reference for the scope, as the texture's users do.
struct Held {
    explicit Held(CManagedTexture* texture) : texture(texture) { texture->AddRef(); }
    ~Held() { texture->Release(); }
    CManagedTexture* operator->() const { return texture; }
    CManagedTexture* texture;
};

TEST_F(ManagedTextureTest, CreatedOnceOnFirstUse)
{
    StartCallLog();
    Held target(new CManagedTexture(64, 32, 5, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT));
    EXPECT_EQ(Calls(D3D9Call::CreateTexture), 0u);
    IDirect3DTexture9* texture = target->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(target->GetTexture(), texture);
    EXPECT_EQ(Calls(D3D9Call::CreateTexture), 1u);
    EXPECT_EQ(texture->GetLevelCount(), 1u); // always one level
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Usage, DWORD{D3DUSAGE_RENDERTARGET});
    EXPECT_EQ(target->GetLastResult(), D3D_OK);
    EXPECT_EQ(manager->GetTotalMemory(), 0u); // not counted
}

TEST_F(ManagedTextureTest, DefaultPoolTexturesComeBackAfterAReset)
{
    Held target(new CManagedTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT));
    Held managed(new CManagedTexture(32, 32, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED));
    ASSERT_NE(target->GetTexture(), nullptr);
    IDirect3DTexture9* kept = managed->GetTexture();
    ASSERT_NE(kept, nullptr);

    // The reset only succeeds when no default-pool resource is alive.
    ASSERT_TRUE(manager->ResetDevice(&params));
    // The log starts after the reset, so a creation counted here comes from GetTexture: none for
    // the managed texture, one for the target.
    StartCallLog();
    EXPECT_EQ(managed->GetTexture(), kept);
    EXPECT_EQ(Calls(D3D9Call::CreateTexture), 0u);
    IDirect3DTexture9* again = target->GetTexture();
    // The new pointer is not compared with the old one, whose texture is gone and whose address
    // may be used again.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Calls(D3D9Call::CreateTexture), 1u);
    D3DSURFACE_DESC desc{};
    again->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
}

TEST_F(ManagedTextureTest, RejectedDescriptionKeepsFailing)
{
    Held bad(new CManagedTexture(1u << 20, 16, 1, D3DFMT_X8R8G8B8, 0, D3DPOOL_MANAGED));
    StartCallLog();
    EXPECT_EQ(bad->GetTexture(), nullptr);
    EXPECT_EQ(bad->GetTexture(), nullptr);
    // A failure is not remembered: the width of 1 << 20 = 1048576 is rejected, and the second
    // GetTexture asks the device again.
    EXPECT_EQ(Calls(D3D9Call::CreateTexture), 2u);
    EXPECT_EQ(bad->GetLastResult(), D3DERR_INVALIDCALL);
}

TEST_F(ManagedTextureTest, LastReferenceDeletesAndUnregisters)
{
    // A bare pointer instead of Held, because the test steps the count itself: 0, then 2, 1 and 0.
    auto* texture = new CManagedTexture(8, 8, 1, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    EXPECT_EQ(texture->GetRefCount(), 0);
    texture->AddRef();
    texture->AddRef();
    ASSERT_NE(texture->GetTexture(), nullptr);
    EXPECT_EQ(texture->Release(), 1);
    EXPECT_EQ(texture->Release(), 0); // deleted, texture released
    // A reset would fail while a default-pool texture is alive, and would call a dead object.
    EXPECT_TRUE(manager->ResetDevice(&params));
}

} // namespace
