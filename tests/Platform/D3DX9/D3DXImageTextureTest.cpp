/*
 * Checks the D3DX texture loaders by building or reading the bytes of an image file, loading them,
 * and comparing the level descriptions or locked texels with known values. PngFile supplies
 * gradient pictures and LoadEx fixes the arguments its callers do not vary, while LevelDesc and
 * Texel read the result back. Tests that need a device create their own TestDevice, so adapter
 * limits set in one do not carry over to the next. Textures come back as raw pointers that the
 * test owns and releases before the device leaves scope.
 */
#include "Platform/D3DX9/D3DX9TexDevice.h"
#include "Platform/D3DX9Tex.h"
#include "Platform/Files/Paths.h"
#include "Platform/Files/Resources.h"

#include "Platform/Codecs/ImageCodecsTestUtil.h"
#include "Platform/D3DX9/D3DXImageTestDevice.h"
#include "support/TestSandbox.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace Platform;
using ImageTestUtil::ExactBuffer;
using ImageTestUtil::TestDevice;

// The row stride is w * 4 because the gradient has four bytes per pixel, without padding between
// rows.
std::vector<BYTE> PngFile(UINT w, UINT h, BYTE alpha = 255)
{
    const std::vector<BYTE> pixels = ImageTestUtil::GradientBgra(w, h, alpha);
    return EncodePng(pixels.data(), w * 4, w, h);
}

D3DSURFACE_DESC LevelDesc(IDirect3DTexture9* texture, UINT level)
{
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->GetLevelDesc(level, &desc), S_OK);
    return desc;
}

// Loads into the managed pool with no usage flags, no colour key and the default mip filter. The
// file bytes live in a local that is gone on return, so a texture that still pointed into them
// would break the later checks.
HRESULT LoadEx(IDirect3DDevice9* device, const std::vector<BYTE>& file, UINT w, UINT h, UINT levels,
               D3DFORMAT format, IDirect3DTexture9** texture, D3DXIMAGE_INFO* info = nullptr,
               DWORD filter = D3DX_DEFAULT)
{
    const ExactBuffer buffer(file);
    return D3DXCreateTextureFromFileInMemoryEx(device, buffer.data(), static_cast<UINT>(buffer.size()), w, h,
                                               levels, 0, format, D3DPOOL_MANAGED, filter, D3DX_DEFAULT, 0,
                                               info, nullptr, texture);
}

// The pixel at (x, y) of a locked A8R8G8B8 or X8R8G8B8 level, as B, G, R, A.
std::array<BYTE, 4> Texel(IDirect3DTexture9* texture, UINT level, UINT x, UINT y)
{
    // Rows are found through Pitch, which may be larger than width * 4. If the lock fails the
    // result stays four zeros, so a test that expects zero cannot tell that apart from a black,
    // transparent texel.
    D3DLOCKED_RECT locked{};
    std::array<BYTE, 4> texel{};
    if (texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) == S_OK) {
        std::memcpy(texel.data(), static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        texture->UnlockRect(level);
    }
    return texel;
}

TEST(D3DXImageTexture, LargePngLoadedAtAnExplicitSizeIsScaledWithAFullChain)
{
    TestDevice device;
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(
        LoadEx(device.Get(), PngFile(1024, 1024), 512, 512, D3DX_DEFAULT, D3DFMT_UNKNOWN, &texture, &info),
        S_OK);
    const D3DSURFACE_DESC top = LevelDesc(texture, 0);
    EXPECT_EQ(top.Width, 512u);
    EXPECT_EQ(top.Height, 512u);
    EXPECT_EQ(top.Format, D3DFMT_A8R8G8B8);
    // Halving 512 down to 1 gives 512, 256, 128, 64, 32, 16, 8, 4, 2, 1: ten levels, so level 9 is
    // the 1 x 1 end of the chain.
    EXPECT_EQ(texture->GetLevelCount(), 10u);
    EXPECT_EQ(LevelDesc(texture, 9).Width, 1u);
    // The source information describes the file, not the texture.
    EXPECT_EQ(info.Width, 1024u);
    EXPECT_EQ(info.Height, 1024u);
    EXPECT_EQ(info.MipLevels, 1u);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    // The gradient survives scaling: red grows to the right.
    EXPECT_LT(Texel(texture, 0, 10, 10)[2], Texel(texture, 0, 500, 10)[2]);
    texture->Release();
}

// The short form of the call leaves size, format, level count and pool to the loader. The file is
// 100 x 60, so each side moves up to its own next power of two, 128 and 64, and the result is not
// forced square.
TEST(D3DXImageTexture, DefaultsTakeTheFileSizeRoundedUpAndItsFormat)
{
    TestDevice device;
    const ExactBuffer file(PngFile(100, 60));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device.Get(), file.data(), static_cast<UINT>(file.size()),
                                                &texture),
              S_OK);
    EXPECT_EQ(LevelDesc(texture, 0).Width, 128u);
    EXPECT_EQ(LevelDesc(texture, 0).Height, 64u);
    EXPECT_EQ(LevelDesc(texture, 0).Pool, D3DPOOL_MANAGED);
    // The longer side sets the chain length: 128 x 64 halves to 2 x 1 after six steps and to 1 x 1
    // after seven, which makes eight levels.
    EXPECT_EQ(texture->GetLevelCount(), 8u);
    texture->Release();

    // D3DX_DEFAULT_NONPOW2 keeps the size; one level; the font's TGA path with a fixed format.
    ASSERT_EQ(LoadEx(device.Get(), PngFile(100, 60), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1,
                     D3DFMT_R5G6B5, &texture),
              S_OK);
    EXPECT_EQ(LevelDesc(texture, 0).Width, 100u);
    EXPECT_EQ(LevelDesc(texture, 0).Format, D3DFMT_R5G6B5);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    texture->Release();
}

TEST(D3DXImageTexture, FontTextureKeepsItsSizeAndAlpha)
{
    // The bitmap fonts: a 32-bit top-left TGA with alpha, default size, one level,
    // the file's format, triangle filter with dither, box mip filter.
    TestDevice device;
    std::vector<BYTE> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 32, 0, 32, 0x28};
    // Alpha is four times the column, so column 0 gets 0 and column 63 gets 252. That stays within
    // a byte, and a mirrored or shifted load would show in the two corner texels checked below.
    for (UINT i = 0; i < 64 * 32; ++i)
        tga.insert(tga.end(), {255, 255, 255, static_cast<BYTE>(i % 64 * 4)}); // white, alpha across x
    const ExactBuffer file(tga);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.Get(), file.data(), static_cast<UINT>(file.size()),
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                  D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER,
                                                  D3DX_FILTER_BOX, 0, nullptr, nullptr, &texture),
              S_OK);
    const D3DSURFACE_DESC desc = LevelDesc(texture, 0);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    EXPECT_EQ(Texel(texture, 0, 0, 5), (std::array<BYTE, 4>{255, 255, 255, 0}));
    // Last column of the last row. With the texel in column 0 it shows that no scaling, dithering
    // or row flip has disturbed white or alpha.
    EXPECT_EQ(Texel(texture, 0, 63, 31), (std::array<BYTE, 4>{255, 255, 255, 252}));
    texture->Release();
}

TEST(D3DXImageTexture, SizesAreFittedToTheDeviceAndTooLargeOnesFail)
{
    TestDevice device([](ReferenceAdapterConfig& adapter) {
        // A limit of 2048 makes the 4096 file too large. POW2 alone would not be strict enough:
        // together with NONPOW2CONDITIONAL it still permits other sizes under conditions, so that
        // flag is cleared.
        adapter.caps.MaxTextureWidth = adapter.caps.MaxTextureHeight = 2048;
        adapter.caps.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
        adapter.caps.TextureCaps &= ~D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    });
    IDirect3DTexture9* texture = nullptr;
    // A 4096 x 4096 file with its second level stored.
    const std::vector<BYTE> dds = EncodeDds(ImageTestUtil::SolidDds(D3DFMT_DXT1, 4096, 2, false));
    // The default size resolves to the file's 4096, above the limit of 2048. The loader has to
    // report this instead of shrinking the picture silently, and it must leave the null pointer as
    // it was.
    EXPECT_EQ(LoadEx(device.Get(), dds, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    // The caller's retry at half size works (and takes the file's own second level).
    ASSERT_EQ(LoadEx(device.Get(), dds, 2048, 2048, 1, D3DFMT_UNKNOWN, &texture), S_OK);
    EXPECT_EQ(LevelDesc(texture, 0).Width, 2048u);
    EXPECT_EQ(LevelDesc(texture, 0).Format, D3DFMT_DXT1);
    texture->Release();
    // A small picture asked for at 4096 fails the same way.
    EXPECT_LT(LoadEx(device.Get(), PngFile(8, 8), 4096, 4096, 1, D3DFMT_UNKNOWN, &texture), 0);
    // Powers of two and square where the device demands it, even for the non-pow2 default.
    ASSERT_EQ(LoadEx(device.Get(), PngFile(100, 60), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1,
                     D3DFMT_UNKNOWN, &texture),
              S_OK);
    // Two rules act in turn: 100 x 60 becomes 128 x 64 as powers of two, then the shorter side
    // grows to the longer one to make it square.
    EXPECT_EQ(LevelDesc(texture, 0).Width, 128u);
    EXPECT_EQ(LevelDesc(texture, 0).Height, 128u);
    texture->Release();
}

// With R8G8B8 taken out of the adapter's formats, a 24-bit file has no direct match. The loader
// must choose X8R8G8B8 and widen each pixel from three bytes to four.
TEST(D3DXImageTexture, UnsupportedFileFormatsAreReplacedByASupportedOne)
{
    TestDevice device([](ReferenceAdapterConfig& adapter) { adapter.formats.erase(D3DFMT_R8G8B8); });
    std::vector<BYTE> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20};
    for (int i = 0; i < 4; ++i)
        tga.insert(tga.end(), {10, 20, 30});
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(LoadEx(device.Get(), tga, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, &texture), S_OK);
    EXPECT_EQ(LevelDesc(texture, 0).Format, D3DFMT_X8R8G8B8);
    // Pixels are stored as B, G, R, so 10 comes back at index 0 and 30 at index 2; a swapped
    // channel order would exchange them. Index 3 is the unused X byte and is not compared.
    EXPECT_EQ(Texel(texture, 0, 1, 1)[0], 10);
    EXPECT_EQ(Texel(texture, 0, 1, 1)[2], 30);
    texture->Release();
}

// A 16 x 16 face has the levels 16, 8, 4, 2 and 1, five for each of six faces. The test marks the
// first byte of each surface and looks for that mark again after loading.
TEST(D3DXImageTexture, Dxt5CubeFileGivesSixFacesWithTheirMips)
{
    TestDevice device;
    DecodedImage source = ImageTestUtil::SolidDds(D3DFMT_DXT5, 16, 5, true);
    // Surfaces are stored face by face, with the levels of one face together, hence face * 5 +
    // level. The mark face * 16 + level is unique and at most 5 * 16 + 4 = 84. Face 2, level 3,
    // for example, is surface 13 and carries 35.
    for (UINT face = 0; face < 6; ++face)
        for (UINT level = 0; level < 5; ++level)
            source.surfaces[face * 5 + level].bytes[0] = static_cast<BYTE>(face * 16 + level);
    const ExactBuffer file(EncodeDds(source));
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device.Get(), file.data(), static_cast<UINT>(file.size()),
                                                    &cube),
              S_OK);
    // Fatal on a mismatch, because the loop below locks five levels of each face.
    ASSERT_EQ(cube->GetLevelCount(), 5u);
    D3DSURFACE_DESC desc{};
    cube->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Format, D3DFMT_DXT5);
    for (UINT face = 0; face < 6; ++face)
        for (UINT level = 0; level < 5; ++level) {
            D3DLOCKED_RECT locked{};
            // The face enumerators run from 0 to 5 in the order in which a DDS file stores its
            // faces, so the plain index can be cast.
            const auto faceType = static_cast<D3DCUBEMAP_FACES>(face);
            ASSERT_EQ(cube->LockRect(faceType, level, &locked, nullptr, D3DLOCK_READONLY), S_OK);
            EXPECT_EQ(static_cast<const BYTE*>(locked.pBits)[0], face * 16 + level) << face << "/" << level;
            cube->UnlockRect(faceType, level);
        }
    cube->Release();

    // A 2-D file is no cube map.
    const ExactBuffer flat(PngFile(16, 16));
    EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemory(device.Get(), flat.data(), static_cast<UINT>(flat.size()),
                                                    &cube),
              D3DXERR_INVALIDDATA);
}

// Damaged input has to end in D3DXERR_INVALIDDATA with no texture, whether the bytes stop early or
// the header promises more than the file holds.
TEST(D3DXImageTexture, TruncatedOrLyingFilesFailWithoutReadingPastTheirEnd)
{
    TestDevice device;
    const std::vector<BYTE> dds = EncodeDds(ImageTestUtil::SolidDds(D3DFMT_DXT5, 16, 5, false));
    const std::vector<BYTE> png = PngFile(32, 32);
    std::vector<BYTE> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0, 32, 0x28};
    // Exactly 8 x 8 x 4 = 256 bytes of pixels follow the 18-byte header. With no slack, losing one
    // byte or claiming one more row (288 bytes) already exceeds the data.
    tga.resize(tga.size() + 8 * 8 * 4, 0x7F);
    std::vector<BYTE> lyingDds = dds;
    lyingDds[28] = 9; // nine mip levels for a 16 x 16 picture
    std::vector<BYTE> lyingTga = tga;
    lyingTga[14] = 9; // nine rows in a file that holds eight

    // The cuts fall at different depths: 100 bytes end inside the 128-byte DDS header, 12 inside
    // the 18-byte TGA header, and 33 just after the PNG signature (8) and its IHDR chunk (25).
    // Cuts of a single byte catch size checks that are off by one.
    const struct {
        const char* what;
        std::vector<BYTE> file;
    } cases[] = {
        {"DDS header cut", {dds.begin(), dds.begin() + 100}},
        {"DDS data cut", {dds.begin(), dds.end() - 1}},
        {"DDS lying mip count", lyingDds},
        {"PNG cut", {png.begin(), png.begin() + png.size() / 2}},
        {"PNG header only", {png.begin(), png.begin() + 33}},
        {"TGA header cut", {tga.begin(), tga.begin() + 12}},
        {"TGA data cut", {tga.begin(), tga.end() - 1}},
        {"TGA lying height", lyingTga},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so the null check below speaks for this case alone.
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(
            LoadEx(device.Get(), c.file, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, &texture),
            D3DXERR_INVALIDDATA);
        EXPECT_EQ(texture, nullptr);
    }
    IDirect3DTexture9* texture = nullptr;
    // Bad arguments are told apart from bad data: a null pointer gives D3DERR_INVALIDCALL. In the
    // second call ten bytes of PNG would be invalid data as well, so the missing device has to
    // take precedence.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device.Get(), nullptr, 10, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(nullptr, png.data(), 10, &texture), D3DERR_INVALIDCALL);
}

TEST(D3DXImageTexture, FilesAreFoundWithWindowsSeparatorsAndAnyCase)
{
    TestDevice device;
    TestSupport::TempDir dir;
    const std::vector<BYTE> png = PngFile(16, 8);
    // Built from an iterator pair, since a PNG contains zero bytes and a C string would end at the
    // first one.
    TestSupport::WriteFile(dir.Path() / "Textures" / "Logo.png", std::string(png.begin(), png.end()));
    // The folder is converted to its Windows form and the rest is joined with backslashes,
    // whatever separator the host's file system uses.
    const std::string windowsPath = WindowsPath(dir.Path()) + "\\Textures\\Logo.png";
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device.Get(), windowsPath.c_str(), &texture), S_OK);
    EXPECT_EQ(LevelDesc(texture, 0).Width, 16u);
    texture->Release();

    D3DXIMAGE_INFO info{};
    // The long form must resolve the path in the same way. Asking for one level here, where the
    // short form leaves the count to the loader, shows that the argument gets through.
    ASSERT_EQ(D3DXCreateTextureFromFileExA(device.Get(), windowsPath.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                           0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                           &info, nullptr, &texture),
              S_OK);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    texture->Release();

    // A file that cannot be found gives the same code as one that cannot be decoded, so callers
    // cannot tell the two apart by the result.
    EXPECT_EQ(D3DXCreateTextureFromFileA(device.Get(), (dir / "missing.png").c_str(), &texture),
              D3DXERR_INVALIDDATA);
}

TEST(D3DXImageTexture, ResourcesThatAreNoImagesOrMissingFail)
{
    // The suite's resources hold no image (its resource list is fixed by the resource
    // tests); these reach the decoder through FindResourceA and are turned away there.
    TestDevice device;
    IDirect3DTexture9* texture = nullptr;
    // A null module means the running program's own resources. The identifier may be a number
    // wrapped by MAKEINTRESOURCEA or, as in the next call, a string.
    EXPECT_EQ(D3DXCreateTextureFromResourceA(device.Get(), nullptr, MAKEINTRESOURCEA(111), &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXCreateTextureFromResourceExA(device.Get(), nullptr, "water.fx", D3DX_DEFAULT, D3DX_DEFAULT,
                                               1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXCreateTextureFromResourceA(device.Get(), nullptr, "NO SUCH IMAGE", &texture),
              D3DXERR_INVALIDDATA);
    // A null name is a caller's mistake and gets D3DERR_INVALIDCALL, while a name that is merely
    // absent counts as invalid data.
    EXPECT_EQ(D3DXCreateTextureFromResourceA(device.Get(), nullptr, nullptr, &texture), D3DERR_INVALIDCALL);
    // One check is enough for the four calls above: the pointer starts null and none of them may
    // write to it.
    EXPECT_EQ(texture, nullptr);
}

// A bitmap resource lacks the 14-byte file header that a BMP file begins with. Comparing whole
// files means the rebuilt header must match the encoder's byte for byte, including the file size
// and the offset of the pixels.
TEST(D3DXImageTexture, BitmapResourcesGetTheirFileHeaderBack)
{
    const std::vector<BYTE> pixels = ImageTestUtil::GradientBgra(3, 2);
    // The stride of 12 is three pixels of four bytes.
    const std::vector<BYTE> file = EncodeBmp(pixels.data(), 12, 3, 2, false);
    const std::vector<BYTE> resource(file.begin() + 14, file.end()); // as a resource compiler stores it
    EXPECT_EQ(BitmapFileFromResource(resource.data(), static_cast<DWORD>(resource.size())), file);
}

// The data is meant to be read back by the CPU, so the test checks texels as well as the pool. At
// 64 x 32 both sides are already powers of two and nothing is resampled, which is why the edge
// columns can be compared exactly with 255 and 0.
TEST(D3DXImageTexture, SystemMemoryDynamicTexturesOfAFixedFormatCanBeRead)
{
    // The grass density map: default size, one level, dynamic, A8R8G8B8, system memory.
    TestDevice device;
    const ExactBuffer file(PngFile(64, 32));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.Get(), file.data(), static_cast<UINT>(file.size()),
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DUSAGE_DYNAMIC,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, D3DX_FILTER_TRIANGLE,
                                                  D3DX_FILTER_TRIANGLE, 0, nullptr, nullptr, &texture),
              S_OK);
    EXPECT_EQ(LevelDesc(texture, 0).Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(Texel(texture, 0, 63, 0)[2], 255); // red at the right edge
    EXPECT_EQ(Texel(texture, 0, 0, 0)[2], 0);
    texture->Release();
}

// A default-pool texture without dynamic usage cannot be locked, so the loader has to bring the
// pixels in by another route. For the same reason the test looks at the pool and does not call
// Texel.
TEST(D3DXImageTexture, DefaultPoolTexturesAreFilledThroughTheDevice)
{
    TestDevice device;
    const ExactBuffer file(PngFile(8, 8));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.Get(), file.data(), static_cast<UINT>(file.size()),
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_DEFAULT, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr,
                                                  nullptr, &texture),
              S_OK);
    EXPECT_EQ(LevelDesc(texture, 0).Pool, D3DPOOL_DEFAULT);
    texture->Release();
}

} // namespace

namespace {

// A file that cannot be opened yields an empty vector, not an error, so callers have to check the
// size before using the bytes. Binary mode keeps line-ending translation away from the data.
std::vector<BYTE> ReadImageFixture(const char* name)
{
    std::ifstream file(TestSupport::DataFolder() / "images" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(D3DXImageTexture, Dxt1OfThirteenBySevenKeepsItsBlocksByteForByte)
{
    const std::vector<BYTE> file = ReadImageFixture("dxt1-13x7.dds");
    // DXT1 stores 4 x 4 pixel blocks, so 13 x 7 needs 4 across and 2 down, with the last ones
    // partly filled. The check also stops the test if the fixture is missing.
    ASSERT_EQ(file.size(), 128u + 64u); // header, then 4 x 2 blocks of 8 bytes
    TestDevice device;
    IDirect3DTexture9* texture = nullptr;
    // No filter and the file's own format leave nothing to resample or recompress. Decoding and
    // encoding again could change the blocks even if the picture looked the same.
    ASSERT_EQ(LoadEx(device.Get(), file, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, D3DFMT_UNKNOWN,
                     &texture, nullptr, D3DX_FILTER_NONE),
              S_OK);
    const D3DSURFACE_DESC desc = LevelDesc(texture, 0);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    EXPECT_EQ(desc.Width, 16u); // whole blocks
    EXPECT_EQ(desc.Height, 8u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    // For a compressed format Pitch is the distance between rows of blocks, not of pixels. A row
    // holds 4 blocks of 8 bytes, 32 in all, so the second starts at byte 160 of the file but at
    // Pitch in the texture, which may be wider.
    for (UINT row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(std::memcmp(static_cast<const BYTE*>(locked.pBits) + row * locked.Pitch,
                              file.data() + 128 + row * 32, 32),
                  0);
    }
    texture->UnlockRect(0);
    texture->Release();
}

} // namespace
