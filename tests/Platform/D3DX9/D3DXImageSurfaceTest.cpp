/*
 * Runs D3DX surface loading and saving from end to end on a test device. For loading, a picture is
 * encoded in memory, loaded into a surface with scaling, conversion or rectangles, and checked
 * through the locked texels. For saving, a surface is written to a temporary folder and the file
 * is decoded again. Interfaces are held as raw pointers, so each test releases what it creates or
 * obtains. Pixel bytes are given as B, G, R, A throughout, while D3DCOLOR values read A, R, G, B.
 */
#include "Platform/D3DX9Tex.h"

#include "Platform/D3DX9/D3DXImageTestDevice.h"
#include "Platform/Codecs/ImageCodecsTestUtil.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Platform;
using ImageTestUtil::ExactBuffer;
using ImageTestUtil::TestDevice;

// Decodes from memory with the image codecs, so a saved file is checked independently of the D3DX
// loading functions.
DecodedImage ReadBack(const std::string& path)
{
    const std::string bytes = TestSupport::ReadFile(path);
    DecodedImage image;
    EXPECT_TRUE(DecodeImageFile(bytes.data(), bytes.size(), image)) << path;
    return image;
}

// B, G, R, A of pixel (x, y) of a decoded file.
std::array<BYTE, 4> Pixel(const DecodedImage& image, UINT x, UINT y)
{
    // Assumes four bytes a pixel and rows without padding, as decoded images have here: pixel (80,
    // 45) of a 160 wide image starts at (45 * 160 + 80) * 4 = 29120.
    std::array<BYTE, 4> p{};
    std::memcpy(p.data(), &image.surfaces[0].bytes[(static_cast<size_t>(y) * image.width + x) * 4], 4);
    return p;
}

// The tolerance absorbs the loss of the format under test; 0 asks for exact bytes.
void ExpectNear(std::array<BYTE, 4> actual, std::array<BYTE, 4> expected, int tolerance)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}

TEST(D3DXImageSurface, LoadsAFileIntoASurfaceRectangleScaledAndConverted)
{
    TestDevice device;
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &surface, nullptr),
              S_OK);
    const std::vector<BYTE> pixels = ImageTestUtil::SolidBgra(16, 16, 0, 0, 255, 255);
    // The 64 is the row length in bytes, 16 pixels of 4 bytes each.
    const ExactBuffer file(EncodePng(pixels.data(), 64, 16, 16));
    // Right and bottom are exclusive, so this covers x 4 to 7 and y 0 to 3, and the 16x16 picture
    // shrinks to 4x4.
    const RECT dest{4, 0, 8, 4};
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &dest, file.data(),
                                              static_cast<UINT>(file.size()), nullptr, D3DX_DEFAULT, 0,
                                              &info),
              S_OK);
    // The info describes the file, not the rectangle it was scaled into.
    EXPECT_EQ(info.Width, 16u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    // Pitch is in bytes and may be longer than the pixels of a row, so rows are stepped by it and
    // only x is scaled by the two bytes of a texel.
    const auto texel = [&](UINT x, UINT y) {
        WORD v;
        std::memcpy(&v, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 2, 2);
        return v;
    };
    // R5G6B5 keeps red in the top five bits: 31 << 11 is 0xF800.
    EXPECT_EQ(texel(4, 0), 0xF800); // red inside the rectangle
    EXPECT_EQ(texel(7, 3), 0xF800);
    // These two texels touch the rectangle on its left and lower edges, where an off-by-one would
    // show first.
    EXPECT_NE(texel(3, 0), 0xF800); // outside it untouched
    EXPECT_NE(texel(4, 4), 0xF800);
    surface->UnlockRect();

    // Reaches to 12 on an 8x8 surface. Such a rectangle is refused, not clipped.
    const RECT outside{4, 4, 12, 12};
    EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &outside, file.data(),
                                              static_cast<UINT>(file.size()), nullptr, D3DX_DEFAULT, 0,
                                              nullptr),
              D3DERR_INVALIDCALL);
    surface->Release();
}

TEST(D3DXImageSurface, LoadsOnlyTheSourceRectangle)
{
    TestDevice device;
    // Left half red, right half blue.
    std::vector<BYTE> pixels = ImageTestUtil::SolidBgra(8, 4, 0, 0, 255, 255);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 4; x < 8; ++x)
            std::memcpy(&pixels[(y * 8 + x) * 4], (std::array<BYTE, 4>{255, 0, 0, 255}).data(), 4);
    // The same picture is loaded once from plain pixels and once from compressed blocks, where the
    // source rectangle has to select a block and not just pixels.
    for (D3DFORMAT sourceKind : {D3DFMT_A8R8G8B8, D3DFMT_DXT1}) {
        SCOPED_TRACE(sourceKind);
        std::vector<BYTE> file;
        if (sourceKind == D3DFMT_DXT1) {
            DecodedImage dds = ImageTestUtil::SolidDds(D3DFMT_DXT1, 8, 1, false, {0, 0, 1, 1});
            // SolidDds takes a single edge length, so the height is cut to 4 in the image and in
            // its surface, and the bytes are replaced to match: two DXT1 blocks of 8 bytes.
            dds.width = 8;
            dds.height = 4;
            dds.surfaces[0].height = 4;
            FloatImage picture(8, 4);
            // The colours meet at x = 4, a block boundary, so each block holds one colour and
            // compression cannot mix red into the blue half.
            for (UINT i = 0; i < 32; ++i)
                picture.pixels[i] = (i % 8) < 4 ? ColorF{1, 0, 0, 1} : ColorF{0, 0, 1, 1};
            dds.surfaces[0].bytes.assign(FormatSurfaceBytes(D3DFMT_DXT1, 8, 4), 0);
            EncodeSurface(D3DFMT_DXT1, picture, dds.surfaces[0].bytes.data(), FormatRowBytes(D3DFMT_DXT1, 8),
                          false);
            file = EncodeDds(dds);
        } else {
            file = EncodePng(pixels.data(), 32, 8, 4);
        }
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(
            device->CreateOffscreenPlainSurface(2, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr),
            S_OK);
        // The 4x4 right half is averaged down to 2x2. If any pixel left of x = 4 were read, red
        // would show up in the result.
        const RECT rightHalf{4, 0, 8, 4};
        const ExactBuffer buffer(file);
        ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, buffer.data(),
                                                  static_cast<UINT>(buffer.size()), &rightHalf,
                                                  D3DX_FILTER_BOX, 0, nullptr),
                  S_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
        const BYTE* p = static_cast<const BYTE*>(locked.pBits);
        EXPECT_EQ(p[0], 255); // blue
        EXPECT_EQ(p[2], 0);   // no red
        surface->UnlockRect();
        surface->Release();
    }
}

TEST(D3DXImageSurface, FillsTheFacesOfACubeOneImageAtATime)
{
    // The environment map's six-image path: a cube made by D3DX, one file per face.
    TestDevice device;
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), S_OK);
    for (UINT face = 0; face < 6; ++face) {
        // Blue runs 0, 40, 80, 120, 160, 200, which fits a byte and differs for every face, so a
        // swapped face is noticed. The 4x4 file is also enlarged to the 8x8 face.
        const std::vector<BYTE> pixels = ImageTestUtil::SolidBgra(4, 4, BYTE(face * 40), 0, 0, 255);
        const ExactBuffer file(EncodePng(pixels.data(), 16, 4, 4));
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface), S_OK);
        EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, file.data(),
                                                  static_cast<UINT>(file.size()), nullptr, D3DX_DEFAULT, 0,
                                                  nullptr),
                  S_OK);
        // GetCubeMapSurface hands out a reference of its own, to be released apart from the cube.
        surface->Release();
    }
    // Reading starts only after all six loads, so a load that overwrote an earlier face is caught
    // as well.
    for (UINT face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, D3DLOCK_READONLY),
                  S_OK);
        EXPECT_NEAR(static_cast<const BYTE*>(locked.pBits)[0], face * 40, 1);
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    cube->Release();
}

TEST(D3DXImageSurface, SavedJpegOpensAgainWithTheSameSize)
{
    // The screenshot path: a scratch A8R8G8B8 surface saved as JPEG.
    TestDevice device;
    TestSupport::TempDir dir;
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(160, 90, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface, nullptr),
        S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), S_OK);
    // Written pixel by pixel through Pitch, since a row may be longer than its 160 * 4 = 640 bytes
    // of pixels.
    for (UINT y = 0; y < 90; ++y)
        for (UINT x = 0; x < 160; ++x)
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4,
                        (std::array<BYTE, 4>{200, 100, 50, 255}).data(), 4);
    surface->UnlockRect();
    const std::string path = dir / "Shot 01.jpg";
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_JPG, surface, nullptr, nullptr), S_OK);
    surface->Release();

    const DecodedImage image = ReadBack(path);
    EXPECT_EQ(image.kind, ImageFileKind::Jpg);
    EXPECT_EQ(image.width, 160u);
    EXPECT_EQ(image.height, 90u);
    // JPEG is lossy, hence the tolerance of 4. It stores no alpha, so the decoded pixel is
    // expected to be opaque.
    ExpectNear(Pixel(image, 80, 45), {200, 100, 50, 255}, 4);

    IDirect3DTexture9* texture = nullptr;
    // The NONPOW2 constant keeps 160x90; plain D3DX_DEFAULT would round it up to 256x128.
    ASSERT_EQ(D3DXCreateTextureFromFileExA(device.Get(), path.c_str(), D3DX_DEFAULT_NONPOW2,
                                           D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                           D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              S_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 160u);
    EXPECT_EQ(desc.Height, 90u);
    texture->Release();
}

TEST(D3DXImageSurface, SavesCompressedAndSixteenBitLevelsAsBitmaps)
{
    // The state dump: every level of a bound texture, whatever its format, as a BMP.
    TestDevice device;
    TestSupport::TempDir dir;
    for (D3DFORMAT format : {D3DFMT_DXT5, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, D3DFMT_L8}) {
        SCOPED_TRACE(format);
        IDirect3DTexture9* texture = nullptr;
        // Two levels, 16x8 and 8x4. Only the second is filled and saved, so a save that took the
        // top level would give the wrong size.
        ASSERT_EQ(device->CreateTexture(16, 8, 2, 0, format, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
        // White is a colour all four formats can hold, L8 included, so one expected value serves
        // every pass.
        const std::vector<BYTE> pixels = ImageTestUtil::SolidBgra(16, 8, 255, 255, 255, 255);
        const ExactBuffer file(EncodePng(pixels.data(), 64, 16, 8));
        IDirect3DSurface9* level = nullptr;
        ASSERT_EQ(texture->GetSurfaceLevel(1, &level), S_OK);
        ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(level, nullptr, nullptr, file.data(),
                                                  static_cast<UINT>(file.size()), nullptr, D3DX_DEFAULT, 0,
                                                  nullptr),
                  S_OK);
        // The name is the same in each pass, so saving must replace the file that is already
        // there.
        const std::string path = dir / "Texture_0_1.bmp";
        ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, level, nullptr, nullptr), S_OK);
        level->Release();
        texture->Release();
        const DecodedImage image = ReadBack(path);
        EXPECT_EQ(image.kind, ImageFileKind::Bmp);
        EXPECT_EQ(image.width, 8u);
        EXPECT_EQ(image.height, 4u);
        ExpectNear(Pixel(image, 3, 2), {255, 255, 255, 255}, 2);
    }
}

TEST(D3DXImageSurface, DefaultPoolRenderTargetsAreReadThroughTheDevice)
{
    TestDevice device;
    TestSupport::TempDir dir;
    IDirect3DSurface9* target = nullptr;
    // The target is created as not lockable (the FALSE), so its pixels cannot be locked in place
    // and must be copied out through the device.
    ASSERT_EQ(
        device->CreateRenderTarget(32, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
        S_OK);
    ASSERT_EQ(device->ColorFill(target, nullptr, 0xFF336699), S_OK);
    const std::string path = dir / "target.bmp";
    // Gives a file of 24 - 8 = 16 by 12 - 4 = 8 pixels.
    const RECT part{8, 4, 24, 12};
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, target, nullptr, &part), S_OK);
    target->Release();
    const DecodedImage image = ReadBack(path);
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.height, 8u);
    // 0xFF336699 is red 0x33, green 0x66, blue 0x99, so the bytes come out in reverse. Neither
    // format nor file loses anything, hence the tolerance of 0.
    ExpectNear(Pixel(image, 0, 0), {0x99, 0x66, 0x33, 255}, 0);
}

TEST(D3DXImageSurface, SaveRejectsOtherFileKindsAndReportsUnwritablePaths)
{
    TestDevice device;
    TestSupport::TempDir dir;
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface, nullptr),
              S_OK);
    EXPECT_EQ(D3DXSaveSurfaceToFileA((dir / "x.tga").c_str(), D3DXIFF_TGA, surface, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    // Failed HRESULTs are negative; the check asks for a failure without fixing which code a
    // missing folder gives.
    EXPECT_LT(D3DXSaveSurfaceToFileA((dir / "no such folder/x.jpg").c_str(), D3DXIFF_JPG, surface, nullptr,
                                     nullptr),
              0);
    EXPECT_EQ(D3DXSaveSurfaceToFileA(nullptr, D3DXIFF_JPG, surface, nullptr, nullptr), D3DERR_INVALIDCALL);
    surface->Release();
}

} // namespace
