/*
 * Checks how the D3DX creation helpers fit a request to the device: sizes, level counts and
 * formats are adjusted, and a request that cannot be met is refused. The texture tests use the
 * fixture's device and read the outcome back from the created resource. One of them edits the
 * adapter caps, which needs a new device before they count. A separate table checks vertex sizes
 * computed from FVF codes, with no device involved.
 */
#include "Platform/D3D9/D3D9TestDevice.h"

#include "Platform/D3D9/D3D9Fvf.h"
#include "Platform/D3DX9/D3DX9TextureCreate.h"

namespace {

using D3D9Test::Com;
using D3D9Test::DeviceTest;

using D3DXCreateTextureTest = DeviceTest;

D3DSURFACE_DESC TopLevel(IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc;
}

TEST_F(D3DXCreateTextureTest, FitsSizesAndLevelsToTheRequest)
{
    // A size of 0 becomes 1. A default side copies the other side if that is given, and is 256 if
    // neither is. Level counts of 0 and D3DX_DEFAULT ask for the full chain, so 300x100 gets 9
    // levels (300, 150, 75, 37, 18, 9, 4, 2, 1), and 20 levels on 16x16 are cut to 5.
    const struct {
        UINT width, height, levels;
        UINT expectedWidth, expectedHeight, expectedLevels;
    } cases[] = {
        {0, 0, 1, 1, 1, 1},
        {D3DX_DEFAULT, D3DX_DEFAULT, 1, 256, 256, 1},
        {D3DX_DEFAULT, 64, 0, 64, 64, 7},
        {300, 100, D3DX_DEFAULT, 300, 100, 9},
        {16, 16, 20, 16, 16, 5},
    };
    for (const auto& c : cases) {
        Com<IDirect3DTexture9> texture;
        ASSERT_EQ(D3DXCreateTexture(device.get(), c.width, c.height, c.levels, 0, D3DFMT_A8R8G8B8,
                                    D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        const D3DSURFACE_DESC desc = TopLevel(texture.get());
        EXPECT_EQ(desc.Width, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(desc.Height, c.expectedHeight) << c.width << "x" << c.height;
        EXPECT_EQ(texture->GetLevelCount(), c.expectedLevels) << c.width << "x" << c.height;
    }
}

TEST_F(D3DXCreateTextureTest, FollowsPowerOfTwoAndSizeCaps)
{
    auto& caps = Platform::GetReferenceDeviceConfig().adapters[0].caps;
    caps.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 1024;
    // The Direct3D object takes its caps from the configuration when it is created, so the device
    // from SetUp would not follow the edit.
    ASSERT_EQ(CreateDevice(), D3D_OK);

    Com<IDirect3DTexture9> texture;
    // The width 600 rounds up to 1024. The height 300 would round to 512, but the square rule
    // raises it to 1024 as well.
    ASSERT_EQ(D3DXCreateTexture(device.get(), 600, 300, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                D3DPOOL_DEFAULT, &texture),
              D3D_OK);
    EXPECT_EQ(TopLevel(texture.get()).Width, 1024u);
    EXPECT_EQ(TopLevel(texture.get()).Height, 1024u);
    // Too large a size is refused, not reduced. Taking the address of the holder has already
    // released the earlier texture, so it must end up empty.
    EXPECT_EQ(D3DXCreateTexture(device.get(), 2048, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_FALSE(texture);
    Com<IDirect3DCubeTexture9> cube;
    EXPECT_EQ(D3DXCreateCubeTexture(device.get(), 2048, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube),
              D3DERR_INVALIDCALL);
}

TEST_F(D3DXCreateTextureTest, ReplacesUnsupportedFormatsAndKeepsPoolRules)
{
    Com<IDirect3DTexture9> texture;
    // The substitute keeps alpha only where the format asked for has it: R8G8B8 becomes X8R8G8B8,
    // while A8P8 becomes A8R8G8B8.
    ASSERT_EQ(D3DXCreateTexture(device.get(), 32, 32, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    EXPECT_EQ(TopLevel(texture.get()).Format, D3DFMT_X8R8G8B8);
    ASSERT_EQ(D3DXCreateTexture(device.get(), 32, 32, 1, 0, D3DFMT_A8P8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(TopLevel(texture.get()).Format, D3DFMT_A8R8G8B8);
    ASSERT_EQ(D3DXCreateTexture(device.get(), 30, 10, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(TopLevel(texture.get()).Width, 32u); // whole 4x4 blocks
    EXPECT_EQ(TopLevel(texture.get()).Height, 12u);

    // Direct3D 9 allows render targets only in D3DPOOL_DEFAULT.
    EXPECT_EQ(D3DXCreateTexture(device.get(), 64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);

    Com<IDirect3DCubeTexture9> cube;
    ASSERT_EQ(D3DXCreateCubeTexture(device.get(), 256, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube),
              D3D_OK);
    EXPECT_EQ(cube->GetLevelCount(), 1u);
    D3DSURFACE_DESC desc{};
    cube->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 256u);
}

TEST(D3DXGetFVFVertexSize, AddsTheSizesOfTheDeclaredParts)
{
    // Sizes are in bytes: XYZ 12, XYZRHW and XYZW 16, a normal 12, each blend weight, colour or
    // point size 4, and a texture coordinate set 8 unless a size flag changes it. XYZB4 with
    // normal and TEX1 is 12 + 16 + 12 + 8 = 48; LASTBETA_UBYTE4 changes the type of the last
    // weight, not its size.
    const struct {
        DWORD fvf;
        UINT size;
    } cases[] = {
        {D3DFVF_XYZ, 12},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE, 16},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2, 32},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
        {D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1, 48},
        {D3DFVF_XYZB1, 16},
        {D3DFVF_XYZB5, 32},
        {D3DFVF_XYZW | D3DFVF_PSIZE | D3DFVF_SPECULAR, 24},
        {D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE4(1), 12 + 12 + 16},
        {D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE1(0), 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.size) << std::hex << c.fvf;
}

} // namespace
