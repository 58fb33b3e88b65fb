// The gl backend's fixed-function drawing against golden images, one case per
// feature, each also checked at pixels whose colour the test computes.
#include "RenderFixture.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DeviceManager.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <string>

namespace RenderTest {
namespace {

using TestSupport::ColorDistance;
using TestSupport::Image;

// Cases() builds a table in which each entry pairs a draw callback, which issues Direct3D 9 calls
// on the fixture's device, with a check callback that looks at single pixels of the finished
// frame. The parameterized test at the end runs one entry at a time: draw, Frame() to end the
// scene and read the back buffer, check, then the golden comparison under the entry's name. The
// small helpers above the table set up stage 0, clear the surfaces and build shared geometry or
// textures. The draw callbacks leave their render states set, which works because gtest constructs
// a new fixture object for each entry.
constexpr D3DCOLOR kBackground = 0xFF202040;

// One row of the parameter table. The callbacks receive the fixture or the image as an argument
// and capture nothing, because rows are built before a fixture exists.
struct RenderCase {
    std::string name;
    std::function<void(RenderFixture&)> draw;
    std::function<void(const Image&)> check;
    // Passed on to the golden comparison only; the pixel checks carry their own tolerances. A row
    // that leaves it out gets the type's defaults.
    TestSupport::GoldenTolerance tolerance{};

    // gtest finds this by argument-dependent lookup when it prints a parameter, so a failure shows
    // the case name instead of a dump of the struct's bytes.
    friend void PrintTo(const RenderCase& test, std::ostream* out) { *out << test.name; }
};

// Compares with EXPECT, not ASSERT, so one run reports all the wrong pixels of a case. A tolerance
// of 0 asks for an exact match and is used where no interpolation or rounding is involved. The
// coordinates are streamed before std::hex and so print in decimal, the colours after it in
// hexadecimal.
void ExpectPixel(const Image& image, UINT x, UINT y, D3DCOLOR expected, int tolerance = 3)
{
    EXPECT_LE(ColorDistance(image.At(x, y), expected), tolerance)
        << "pixel (" << x << ", " << y << ") is 0x" << std::hex << image.At(x, y) << ", expected 0x"
        << expected;
}

// Turns computed channel values into an opaque colour. Each channel is clamped to 0..1 first, so a
// sum above 1 saturates instead of spilling into the next channel's bits. Rounding is to nearest
// with halves going up: 0.5 x 255 = 127.5 becomes 128.
D3DCOLOR Rgb(float r, float g, float b)
{
    const auto byte = [](float v) {
        return static_cast<D3DCOLOR>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Makes stage 0 pass the vertex colour through unchanged. Alpha is routed the same way as colour
// because the alpha test case depends on the vertex alpha arriving at the test. A case that wants
// a texture afterwards has to set the stage 0 colour operation and argument again.
void DiffuseOnly(RenderFixture& f)
{
    f.device->SetRenderState(D3DRS_LIGHTING, FALSE);
    f.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    f.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    f.device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    f.device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
}

// Resets depth to the far value 1.0 and stencil to 0 along with the colour. The stencil case
// relies on that 0: pixels outside its mask must differ from the reference value 1.
void ClearBackground(RenderFixture& f)
{
    f.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, 1.0f, 0);
}

// A 8x8 DXT1 texture of four solid 4x4 blocks: red, green (top), blue, white (bottom).
IDirect3DTexture9* MakeDxtQuadrants(IDirect3DDevice9* device)
{
    // The caller owns the one reference returned here and has to release it after unbinding the
    // texture.
    IDirect3DTexture9* texture = nullptr;
    // A single level in the managed pool, so the texture can be locked and written directly.
    device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    // Each channel is either zero or at its maximum, so expansion to 8 bits gives exactly 0 or 255
    // and the checks can use a tolerance of 0. Red, for example, is the top five bits, 0xF800.
    const uint16_t colors[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF}; // R5G6B5
    for (UINT block = 0; block < 4; ++block) {
        // A DXT1 block takes 8 bytes and Pitch counts the bytes of one row of blocks, not of one
        // row of pixels. Block 3 is thus at row 1, column 1: Pitch + 8 bytes from the start.
        auto* out = static_cast<uint8_t*>(locked.pBits) + (block / 2) * locked.Pitch + (block % 2) * 8;
        // colour 0 = colour 1 and every index 0: the whole block is colour 0
        out[0] = out[2] = static_cast<uint8_t>(colors[block] & 0xFF);
        // The two endpoint colours are stored low byte first, so the high byte goes to offsets 1
        // and 3.
        out[1] = out[3] = static_cast<uint8_t>(colors[block] >> 8);
        // Equal endpoints select DXT1's three-colour mode, in which index 3 means transparent
        // black. Index 0 still gives the opaque first colour, so these four index bytes must stay
        // zero.
        out[4] = out[5] = out[6] = out[7] = 0;
    }
    texture->UnlockRect(0);
    return texture;
}

// Builds a sphere around (0, 0, z) from 24 x 32 cells of two triangles each, 1536 triangles in
// all, without an index buffer. At the poles one triangle of each cell collapses to practically no
// area, which is harmless to the picture.
void DrawSphere(RenderFixture& f, float radius, float z)
{
    constexpr int kRings = 24, kSegments = 32;
    std::vector<LitVertex> triangles;
    const auto at = [&](int ring, int segment) {
        // Ring 0 is the +Y pole and ring 24 the -Y pole; segment 32 lands on segment 0 again, up
        // to rounding, and closes the seam.
        const float theta = D3DX_PI * ring / kRings;
        const float phi = 2 * D3DX_PI * segment / kSegments;
        const float nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta),
                    nz = std::sin(theta) * std::sin(phi);
        // The unit direction serves as the normal and, scaled by the radius, as the offset from
        // the centre, so the normals stay at length 1 for any radius.
        return LitVertex{radius * nx, radius * ny, z + radius * nz, nx, ny, nz};
    };
    for (int ring = 0; ring < kRings; ++ring)
        for (int segment = 0; segment < kSegments; ++segment) {
            const LitVertex a = at(ring, segment), b = at(ring + 1, segment), c = at(ring + 1, segment + 1),
                            d = at(ring, segment + 1);
            triangles.insert(triangles.end(), {a, b, c, a, c, d});
        }
    // With culling off the winding of the cells does not matter. The far half is submitted too,
    // and its normals point away from the camera, so the lit result depends on the near half
    // winning the depth test.
    f.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    f.Draw(D3DPT_TRIANGLELIST, kLitFvf, triangles, static_cast<UINT>(triangles.size() / 3));
}

// gtest calls this while it registers the tests, before a device exists. Code placed here outside
// the callbacks therefore must not touch Direct3D.
std::vector<RenderCase> Cases()
{
    std::vector<RenderCase> cases;

    cases.push_back({"Clear",
                     [](RenderFixture& f) {
                         ClearBackground(f);
                         // The right and bottom edges of a D3DRECT are exclusive: this one covers
                         // x 8 to 23 and y 8 to 15. The checks sit on both sides of those edges,
                         // so a rectangle off by one or flipped vertically fails.
                         const D3DRECT rect{8, 8, 24, 16};
                         // Only the colour target is cleared here; the depth argument has no
                         // effect without its flag.
                         f.device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF8000, 1.0f, 0);
                     },
                     [](const Image& image) {
                         ExpectPixel(image, 0, 0, kBackground, 0);
                         ExpectPixel(image, 8, 8, 0xFFFF8000, 0);
                         ExpectPixel(image, 23, 15, 0xFFFF8000, 0);
                         ExpectPixel(image, 24, 15, kBackground, 0);
                         ExpectPixel(image, 23, 16, kBackground, 0);
                     }});

    cases.push_back({"PretransformedTriangle",
                     [](RenderFixture& f) {
                         ClearBackground(f);
                         DiffuseOnly(f);
                         // Clockwise on the screen: drawn under the default culling.
                         const std::vector<ScreenVertex> triangle = {{32, 4, 0.5f, 1, 0xFFFF0000, 0, 0},
                                                                     {60, 60, 0.5f, 1, 0xFF00FF00, 0, 0},
                                                                     {4, 60, 0.5f, 1, 0xFF0000FF, 0, 0}};
                         f.Draw(D3DPT_TRIANGLELIST, kScreenFvf, triangle, 1);
                     },
                     [](const Image& image) {
                         ExpectPixel(image, 0, 0, kBackground, 0);
                         // The centroid of the triangle is ((32 + 60 + 4) / 3, (4 + 60 + 60) / 3)
                         // = (32, 41.3), where the three corner colours weigh a third each. The
                         // pixel is 0.3 rows off that point, hence a tolerance of 6.
                         ExpectPixel(image, 32, 41, Rgb(1 / 3.0f, 1 / 3.0f, 1 / 3.0f), 6);
                         // One row below the red corner the weight of red is 55/56, about 250 of
                         // 255, and a little green and blue is mixed in. The wide tolerance allows
                         // for that.
                         ExpectPixel(image, 32, 5, 0xFFFF0000, 24);
                     }});

    cases.push_back({"Dxt1PointAndLinear",
                     [](RenderFixture& f) {
                         ClearBackground(f);
                         IDirect3DTexture9* texture = MakeDxtQuadrants(f.device);
                         f.device->SetTexture(0, texture);
                         f.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
                         f.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
                         // Linear filtering at the border of the quad reaches past the first
                         // texel's centre. With wrapping it would mix in the colour of the
                         // opposite edge, and the exact red corner check would fail.
                         f.device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
                         f.device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
                         // Eight texels over 32 pixels give 4 pixels per texel and 16 per block,
                         // so the colours change between x 15 and 16 and between y 31 and 32. This
                         // quad is drawn before the filters change and stays point sampled.
                         f.DrawScreenRect(0, 16, 32, 48);
                         f.device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
                         f.device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
                         f.DrawScreenRect(32, 16, 64, 48);
                         // The texture is unbound before the test gives up its own reference, so
                         // the device does not keep it in use.
                         f.device->SetTexture(0, nullptr);
                         texture->Release();
                     },
                     [](const Image& image) {
                         ExpectPixel(image, 15, 31, 0xFFFF0000, 0);
                         ExpectPixel(image, 16, 31, 0xFF00FF00, 0);
                         ExpectPixel(image, 15, 32, 0xFF0000FF, 0);
                         ExpectPixel(image, 16, 32, 0xFFFFFFFF, 0);
                         ExpectPixel(image, 32, 17, 0xFFFF0000, 0);         // corner of the linear quad
                         // Pixel centres lie at whole coordinates, so x = 48 is (48 - 32) / 32 =
                         // 0.5 across the quad. That is midway between the last red and the first
                         // green texel, giving half of each. Row 23 is still well inside the top
                         // blocks.
                         ExpectPixel(image, 48, 23, Rgb(0.5f, 0.5f, 0), 3); // between red and green
                     }});

    cases.push_back({"TwoStages",
                     [](RenderFixture& f) {
                         ClearBackground(f);
                         // A single texel of (200, 100, 50) gives the same colour at all
                         // coordinates, leaving only the stage arithmetic to be tested.
                         IDirect3DTexture9* texture = f.MakeTexture(1, 1, {0xFFC86432});
                         f.device->SetTexture(0, texture);
                         f.device->SetRenderState(D3DRS_LIGHTING, FALSE);
                         f.device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF102030);
                         f.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
                         f.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
                         f.device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
                         // Stage 1 takes the result of stage 0 as CURRENT and adds the constant
                         // factor. It must be given an operation explicitly, since stages after
                         // the first are disabled by default.
                         f.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
                         f.device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
                         f.device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
                         f.device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
                         f.device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
                         // The diffuse colour runs from the first value at the left to the second
                         // at the right. Pixel 8 lies exactly on the left edge and so sees the
                         // first value: red is 200 x 128 / 255 + 16, about 116, green 100 + 32 =
                         // 132 and blue 50 + 48 = 98.
                         f.DrawScreenRect(8, 8, 56, 56, 0xFF80FFFF, 0xFF808080);
                         f.device->SetTexture(0, nullptr);
                         texture->Release();
                     },
                     [](const Image& image) {
                         // texture x diffuse + factor at the left edge (diffuse 0x80FFFF)
                         ExpectPixel(image, 8, 30,
                                     Rgb(200 / 255.0f * 128 / 255.0f + 0x10 / 255.0f,
                                         100 / 255.0f + 0x20 / 255.0f, 50 / 255.0f + 0x30 / 255.0f),
                                     4);
                         ExpectPixel(image, 4, 4, kBackground, 0);
                     }});

    cases.push_back({"DirectionalLight",
                     [](RenderFixture& f) {
                         ClearBackground(f);
                         f.SetCamera();
                         // Zero initialisation leaves specular and emissive black, so only the
                         // diffuse and ambient terms contribute to the result.
                         D3DMATERIAL9 material{};
                         material.Diffuse = {1, 1, 1, 1};
                         material.Ambient = {1, 1, 1, 1};
                         f.device->SetMaterial(&material);
                         D3DLIGHT9 light{};
                         light.Type = D3DLIGHT_DIRECTIONAL;
                         light.Diffuse = {0.6f, 0.4f, 0.2f, 1};
                         light.Direction = {0, 0, 1}; // shining away from the camera
                         f.device->SetLight(0, &light);
                         f.device->LightEnable(0, TRUE);
                         // The light's own ambient colour is zero, so this global term, multiplied
                         // by the white material ambient, is the only ambient light.
                         f.device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
                         DrawSphere(f, 1.0f, 3.0f);
                     },
                     [](const Image& image) {
                         const float ambient = 0x20 / 255.0f;
                         // At the middle of the sphere the normal is (0, 0, -1), straight against
                         // the light's direction, so the diffuse factor is 1 and the light's full
                         // colour is added to the ambient: 0.6 + 0.125 for red, about 185 of 255.
                         ExpectPixel(image, 32, 32, Rgb(ambient + 0.6f, ambient + 0.4f, ambient + 0.2f), 4);
                         ExpectPixel(image, 0, 0, kBackground, 0);
                     },
                     {3, 0}});

    cases.push_back({"LinearTableFog",
                     [](RenderFixture& f) {
                         ClearBackground(f);
                         f.SetCamera();
                         DiffuseOnly(f);
                         f.device->SetRenderState(D3DRS_FOGENABLE, TRUE);
                         f.device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
                         f.device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
                         const float start = 1.0f, end = 10.0f;
                         // Render states are DWORDs, and Direct3D reads these two as the bit
                         // pattern of a float. A numeric conversion would store the integer 1
                         // instead, which is a tiny number when read as a float.
                         f.device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(start));
                         f.device->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(end));
                         // Two white quads at depths 2 (left) and 8 (right).
                         for (const float z : {2.0f, 8.0f}) {
                             // Each quad's width and height grow with its depth, so after the
                             // perspective divide both cover equally large areas, one left and one
                             // right of the centre.
                             const float x0 = z == 2.0f ? -z : 0.0f, x1 = z == 2.0f ? 0.0f : z;
                             const std::vector<ColorVertex> quad = {
                                 {x0, z, z, 0xFFFFFFFF}, {x1, z, z, 0xFFFFFFFF},  {x1, -z, z, 0xFFFFFFFF},
                                 {x0, z, z, 0xFFFFFFFF}, {x1, -z, z, 0xFFFFFFFF}, {x0, -z, z, 0xFFFFFFFF}};
                             f.Draw(D3DPT_TRIANGLELIST, kColorFvf, quad, 2);
                         }
                     },
                     [](const Image& image) {
                         // Linear fog keeps (end - depth) / (end - start) of the surface colour:
                         // 8/9 at depth 2 and 2/9 at depth 8. White mixed with blue fog keeps blue
                         // at 1 and leaves that fraction in red and green, about 227 and 57.
                         const float near = (10.0f - 2.0f) / 9.0f, far = (10.0f - 8.0f) / 9.0f;
                         ExpectPixel(image, 16, 32, Rgb(near, near, 1), 3);
                         ExpectPixel(image, 48, 32, Rgb(far, far, 1), 3);
                     }});

    cases.push_back({"AlphaTest",
                     [](RenderFixture& f) {
                         ClearBackground(f);
                         DiffuseOnly(f);
                         f.device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
                         f.device->SetRenderState(D3DRS_ALPHAREF, 128);
                         // The test decides only whether a pixel is written. Blending is not
                         // turned on here, so the pixels that pass show the plain yellow whatever
                         // their alpha.
                         f.device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
                         // Alpha from 0 at x = 0 to 255 at x = 64 (pixel centres at x + 0.5 of the ramp).
                         f.DrawScreenRect(-0.5f, 0, 63.5f, 64, 0x00FFFF00, 0xFFFFFF00);
                     },
                     [](const Image& image) {
                         ExpectPixel(image, 10, 32, kBackground, 0);
                         ExpectPixel(image, 50, 32, 0xFFFFFF00, 0);
                         // alpha at pixel 32 is 255 x 32.5 / 64 = 129.5: kept; at 31 it is 125.5: dropped
                         ExpectPixel(image, 32, 32, 0xFFFFFF00, 0);
                         ExpectPixel(image, 31, 32, kBackground, 0);
                     }});

    cases.push_back({"RenderToTexture",
                     [](RenderFixture& f) {
                         IDirect3DTexture9* target = nullptr;
                         // ASSERT_EQ returns from this callback only. After a failure the test
                         // body still goes on to read the frame and check it.
                         ASSERT_EQ(f.device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                           D3DPOOL_DEFAULT, &target, nullptr),
                                   D3D_OK);
                         IDirect3DSurface9 *surface = nullptr, *back = nullptr;
                         target->GetSurfaceLevel(0, &surface);
                         // This returns a new reference to the back buffer, needed to restore it
                         // below and released at the end.
                         f.device->GetRenderTarget(0, &back);
                         f.device->SetRenderTarget(0, surface);
                         f.device->SetDepthStencilSurface(nullptr);
                         f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
                         DiffuseOnly(f);
                         // Covers the half of the target above the diagonal from top right to
                         // bottom left, so the picture is not symmetric and a vertically flipped
                         // target would show up in the checks.
                         const std::vector<ScreenVertex> triangle = {{0, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                                                                     {32, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                                                                     {0, 32, 0.5f, 1, 0xFFFF0000, 0, 0}};
                         f.Draw(D3DPT_TRIANGLELIST, kScreenFvf, triangle, 1);
                         // The back buffer has to be the target again before the texture is
                         // sampled; a texture cannot be read while it is being drawn into.
                         f.device->SetRenderTarget(0, back);
                         ClearBackground(f);
                         f.device->SetTexture(0, target);
                         f.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
                         f.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
                         // Scales the 32 pixel target by two: screen pixel (4, 4) reads texel (2,
                         // 2) inside the triangle, and (60, 60) reads texel (30, 30), which is
                         // well outside it.
                         f.DrawScreenRect(0, 0, 64, 64);
                         f.device->SetTexture(0, nullptr);
                         // The surface, the back buffer and the texture each carry a reference of
                         // their own, so all three are released.
                         surface->Release();
                         back->Release();
                         target->Release();
                     },
                     [](const Image& image) {
                         ExpectPixel(image, 4, 4, 0xFFFF0000, 0);   // the red corner, top left
                         ExpectPixel(image, 60, 60, 0xFF00FF00, 0); // the green clear
                     }});

    cases.push_back(
        {"CubeReflection",
         [](RenderFixture& f) {
             ClearBackground(f);
             f.SetCamera();
             IDirect3DCubeTexture9* cube = nullptr;
             f.device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr);
             // Indexed by D3DCUBEMAP_FACES, which runs +X, -X, +Y, -Y, +Z, -Z. Six different
             // colours make it clear which face a reflection hit.
             const D3DCOLOR faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                        0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
             for (UINT face = 0; face < 6; ++face) {
                 D3DLOCKED_RECT locked{};
                 cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0);
                 // Rows are stepped by Pitch and not by 4 x 4 bytes, as a locked surface may have
                 // padding after each row.
                 for (UINT y = 0; y < 4; ++y)
                     for (UINT x = 0; x < 4; ++x)
                         std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4,
                                     &faces[face], 4);
                 cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
             }
             f.device->SetTexture(0, cube);
             f.device->SetRenderState(D3DRS_LIGHTING, FALSE);
             f.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
             f.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
             // The coordinates come from the reflected view direction instead of the vertices,
             // which carry only a position and a normal.
             f.device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
             // Mirrors facing the camera, turned 45 degrees: the right one
             // reflects the view to +X, the left one to -X.
             const float h = std::sqrt(0.5f);
             // Both quads are flat at depth 2; only their normals are tilted. For the right one a
             // view of (0, 0, 1) and a normal of (h, 0, -h) give a dot product of -h, and the
             // reflection is (2h², 0, 1 - 2h²) = (1, 0, 0), the +X face.
             for (const float side : {-1.0f, 1.0f}) {
                 const float x0 = side < 0 ? -2.0f : 0.0f, x1 = side < 0 ? 0.0f : 2.0f;
                 const std::vector<LitVertex> quad = {
                     {x0, 2, 2, side * h, 0, -h}, {x1, 2, 2, side * h, 0, -h},  {x1, -2, 2, side * h, 0, -h},
                     {x0, 2, 2, side * h, 0, -h}, {x1, -2, 2, side * h, 0, -h}, {x0, -2, 2, side * h, 0, -h}};
                 f.Draw(D3DPT_TRIANGLELIST, kLitFvf, quad, 2);
             }
             f.device->SetTexture(0, nullptr);
             cube->Release();
         },
         [](const Image& image) {
             ExpectPixel(image, 48, 32, 0xFFFF0000, 0); // +X face
             ExpectPixel(image, 16, 32, 0xFF00FF00, 0); // -X face
         }});

    cases.push_back({"ClipPlane",
                     [](RenderFixture& f) {
                         ClearBackground(f);
                         f.SetCamera();
                         DiffuseOnly(f);
                         const float plane[4] = {1, 0, 0, 0}; // keeps x >= 0
                         f.device->SetClipPlane(0, plane);
                         // This state is a bit mask, so the plane set above takes effect only once
                         // its bit is present.
                         f.device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
                         const std::vector<ColorVertex> quad = {
                             {-2, 2, 2, 0xFFFFFFFF}, {2, 2, 2, 0xFFFFFFFF},  {2, -2, 2, 0xFFFFFFFF},
                             {-2, 2, 2, 0xFFFFFFFF}, {2, -2, 2, 0xFFFFFFFF}, {-2, -2, 2, 0xFFFFFFFF}};
                         f.Draw(D3DPT_TRIANGLELIST, kColorFvf, quad, 2);
                     },
                     [](const Image& image) {
                         ExpectPixel(image, 16, 32, kBackground, 0);
                         ExpectPixel(image, 48, 32, 0xFFFFFFFF, 0);
                     }});

    cases.push_back({"PointSprites",
                     [](RenderFixture& f) {
                         ClearBackground(f);
                         IDirect3DTexture9* texture =
                             f.MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
                         f.device->SetTexture(0, texture);
                         f.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
                         f.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
                         // Spreads the whole texture over each point. Without it all pixels of a
                         // point would use the vertex's own coordinates (0, 0) and come out in one
                         // colour.
                         f.device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
                         const float size = 16.0f;
                         f.device->SetRenderState(D3DRS_POINTSIZE, std::bit_cast<DWORD>(size));
                         // A size of 16 centred on (16, 16) covers 8 to 24 on both axes. Pixel 11
                         // is 3/16 across and falls in the first texel, pixel 20 is 12/16 across
                         // and falls in the second.
                         const std::vector<ScreenVertex> points = {{16, 16, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                                                   {48, 40, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
                         f.Draw(D3DPT_POINTLIST, kScreenFvf, points, 2);
                         f.device->SetTexture(0, nullptr);
                         texture->Release();
                     },
                     [](const Image& image) {
                         ExpectPixel(image, 11, 11, 0xFFFF0000, 0); // top left of the first sprite
                         ExpectPixel(image, 20, 11, 0xFF00FF00, 0);
                         ExpectPixel(image, 11, 20, 0xFF0000FF, 0);
                         ExpectPixel(image, 52, 44, 0xFFFFFFFF, 0);
                         ExpectPixel(image, 30, 30, kBackground, 0);
                     }});

    cases.push_back({"StencilMask",
                     [](RenderFixture& f) {
                         ClearBackground(f);
                         DiffuseOnly(f);
                         f.device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
                         f.device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
                         f.device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
                         f.device->SetRenderState(D3DRS_STENCILREF, 1);
                         // With colour writes off the first rectangle leaves only its stencil
                         // value 1 behind, in x 16 to 47 and y 16 to 31.
                         f.device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
                         f.DrawScreenRect(16, 16, 48, 32);
                         f.device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x0F);
                         // From here on a pixel is drawn only where the stencil already holds 1.
                         // Colour writes must be back on by then, or the red rectangle would leave
                         // no trace either.
                         f.device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
                         f.device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
                         f.DrawScreenRect(0, 0, 64, 64, 0xFFFF0000);
                     },
                     [](const Image& image) {
                         ExpectPixel(image, 16, 16, 0xFFFF0000, 0);
                         ExpectPixel(image, 47, 31, 0xFFFF0000, 0);
                         ExpectPixel(image, 48, 31, kBackground, 0);
                         ExpectPixel(image, 16, 32, kBackground, 0);
                         ExpectPixel(image, 8, 8, kBackground, 0);
                     }});

    cases.push_back({"StretchRectLinear",
                     [](RenderFixture& f) {
                         ClearBackground(f);
                         IDirect3DSurface9 *target = nullptr, *back = nullptr;
                         ASSERT_EQ(f.device->CreateRenderTarget(4, 4, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                                                FALSE, &target, nullptr),
                                   D3D_OK);
                         f.device->ColorFill(target, nullptr, 0xFF000000);
                         const RECT corner{0, 0, 2, 2};
                         // Turns the top left quarter of the 4 x 4 surface white, so that a flip
                         // on either axis moves the white part.
                         f.device->ColorFill(target, &corner, 0xFFFFFFFF);
                         f.device->GetRenderTarget(0, &back);
                         // Each copy enlarges 4 texels to 32 pixels, 8 per texel. The white part
                         // is 16 pixels wide, which puts the point-sampled edge between pixels 15
                         // and 16.
                         const RECT point{0, 0, 32, 32}, linear{32, 32, 64, 64};
                         f.device->StretchRect(target, nullptr, back, &point, D3DTEXF_POINT);
                         f.device->StretchRect(target, nullptr, back, &linear, D3DTEXF_LINEAR);
                         back->Release();
                         target->Release();
                     },
                     [](const Image& image) {
                         ExpectPixel(image, 15, 15, 0xFFFFFFFF, 0);
                         ExpectPixel(image, 16, 16, 0xFF000000, 0);
                         ExpectPixel(image, 33, 33, 0xFFFFFFFF, 0);
                         // Close to the spot where one white and three black texels meet, so about
                         // a quarter of white remains. The exact share shifts quickly with
                         // position here, hence the wide tolerance.
                         ExpectPixel(image, 48, 48, Rgb(0.25f, 0.25f, 0.25f), 40); // blended edge
                         ExpectPixel(image, 40, 10, kBackground, 0);
                     }});

    cases.push_back({"OnePixelDrawRect",
                     [](RenderFixture& f) {
                         ClearBackground(f);
                         // The renderer's own helper, whose corners sit half a pixel before the edges.
                         CDeviceManager::GetInstance()->SetDevice(f.device);
                         IDirect3DTexture9* texture = f.MakeTexture(1, 1, {0xFFFFFFFF});
                         DXUtil::DrawRect(f.device, RECT{0, 0, 1, 1}, texture, 255, D3DBLEND_SRCALPHA,
                                          D3DBLEND_INVSRCALPHA, false, 0xFFFFFFFF);
                         texture->Release();
                         // The manager was handed this case's device, so the instance is destroyed
                         // before the fixture takes that device down.
                         CDeviceManager::DestroyInstance();
                     },
                     [](const Image& image) {
                         // The three neighbours are checked along with the pixel itself: a shift
                         // by half a pixel or a stretched rectangle would either miss (0, 0) or
                         // spill into one of them.
                         ExpectPixel(image, 0, 0, 0xFFFFFFFF, 0);
                         ExpectPixel(image, 1, 0, kBackground, 0);
                         ExpectPixel(image, 0, 1, kBackground, 0);
                         ExpectPixel(image, 1, 1, kBackground, 0);
                     }});
    return cases;
}

// The fixture supplies the device and the drawing helpers; the parameter interface adds GetParam()
// without bringing in a second test base class.
class FixedFunctionRenderTest : public RenderFixture, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(FixedFunctionRenderTest, MatchesGoldenAndComputedPixels)
{
    const RenderCase& test = GetParam();
    test.draw(*this);
    // Frame() ends the scene, so all drawing has to be done before this line.
    const Image image = Frame();
    // Stops the test before the checks use fixed coordinates on an image that has another size.
    ASSERT_EQ(image.width, kSize);
    test.check(image);
    // The case name also selects the golden image, so renaming a case means renaming its golden.
    // The computed pixels are checked first and do not stop the test, so both kinds of mismatch
    // are reported together.
    EXPECT_TRUE(TestSupport::MatchesGolden(image, test.name, test.tolerance));
}

// The case name becomes part of the test name, which gtest requires to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FixedFunctionRenderTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RenderCase>& info) { return info.param.name; });

} // namespace
} // namespace RenderTest
