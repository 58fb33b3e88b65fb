// The nature fixture images the build writes (tools/texture_generator) load through
// D3DX as the renderers will load them: TGA, JPEG, DDS 2-D and cube.
#include "Platform/D3DX9Tex.h"

#include "Platform/D3DX9/D3DXImageTestDevice.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using ImageTestUtil::TestDevice;

std::vector<char> FixtureFile(const char* name)
{
    // Binary mode keeps Windows from translating line ends inside the image data. A file that
    // cannot be opened gives an empty vector, so the callers have to notice that themselves.
    std::ifstream file(TestSupport::BuildFolder() / ".." / "generated" / "nature" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The pixel (x, y) of a locked rectangle of 32-bit pixels as 0xAARRGGBB.
DWORD PixelOf(const D3DLOCKED_RECT& locked, UINT x, UINT y)
{
    DWORD pixel = 0;
    // Rows are Pitch bytes apart, which may be more than width * 4, so y steps by Pitch and x by
    // the four bytes of a pixel.
    std::memcpy(&pixel, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    return pixel;
}

DWORD Texel(IDirect3DTexture9* texture, UINT x, UINT y)
{
    D3DLOCKED_RECT locked{};
    // None of the expected colours is near 0 in all channels, so a failed lock shows up as a wrong
    // pixel.
    if (texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != S_OK)
        return 0;
    const DWORD pixel = PixelOf(locked, x, y);
    texture->UnlockRect(0);
    return pixel;
}

IDirect3DTexture9* Load(TestDevice& device, const char* name)
{
    const std::vector<char> file = FixtureFile(name);
    EXPECT_FALSE(file.empty()) << name;
    IDirect3DTexture9* texture = nullptr;
    // One level, no filter and a fixed 32-bit format: whatever the file's own format, Texel can
    // read four bytes per pixel. The managed pool allows the lock.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.Get(), file.data(), static_cast<UINT>(file.size()),
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr,
                                                  nullptr, &texture),
              S_OK)
        << name;
    // The caller owns the texture and has to release it. After a failed load it is null, with the
    // failure already recorded.
    return texture;
}

TEST(GeneratedFixtureImages, TwoDimensionalImagesHoldTheirPatterns)
{
    TestDevice device;
    const struct {
        const char* name;
        UINT x, y;
        DWORD expected;
        int tolerance;
    } cases[] = {
        {"ground.tga", 0, 0, 0xFFFFFFFF, 0}, // checker: white first
        {"ground.tga", 8, 0, 0xFFBFBFBF, 0}, // then light grey
        {"white.tga", 3, 5, 0xFFFFFFFF, 0},
        {"blades.tga", 0, 63, 0x004D9933, 0},   // transparent between the blades
        {"blades.tga", 8, 63, 0xFF4D9933, 0},   // a blade's foot
        {"spot.tga", 32, 32, 0xFFFFFFFF, 8},    // the bright centre
        {"stripes.jpg", 3, 32, 0xFFCC6633, 12}, // JPEG: near the band colour
        {"waves.dds", 0, 0, 0xFF8080FF, 1},     // flat at the origin: the normal points up
    };
    for (const auto& c : cases) {
        IDirect3DTexture9* texture = Load(device, c.name);
        if (texture == nullptr)
            continue;
        const DWORD pixel = Texel(texture, c.x, c.y);
        // Channels are compared one by one, so a tolerance stays within its channel: red 0xCC with
        // 12 accepts 192 to 216.
        for (int shift : {0, 8, 16, 24})
            EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF),
                        static_cast<int>((c.expected >> shift) & 0xFF), c.tolerance)
                << c.name << " (" << c.x << ", " << c.y << "): " << std::hex << pixel;
        // The checks above do not leave the loop when they fail, so the texture is released in
        // either case.
        texture->Release();
    }
}

TEST(GeneratedFixtureImages, CubeFacesCarryTheirTints)
{
    TestDevice device;
    const std::vector<char> file = FixtureFile("sky.dds");
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device.Get(), file.data(), static_cast<UINT>(file.size()),
                                                    &cube),
              S_OK);
    // In the order of D3DCUBEMAP_FACES: +X, -X, +Y, -Y, +Z, -Z. The loop index is cast to that
    // enum, so the two orders must agree.
    constexpr std::array<DWORD, 6> kFaces = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00,
                                             0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};
    for (UINT face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, D3DLOCK_READONLY),
                  S_OK);
        // Alpha is forced to FF on the read pixel, so only the colour is compared.
        EXPECT_EQ(PixelOf(locked, 4, 4) | 0xFF000000, kFaces[face]) << face;
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    cube->Release();
}

} // namespace
