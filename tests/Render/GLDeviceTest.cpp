// The gl backend behind the reference device: program caching, skipped draws,
// coherence of CPU memory and GL copies, and index values past the vertices.
#include "Platform/D3D9/D3D9WindowedDevice.h"
#include "RenderFixture.h"

#include <bit>
#include <utility>

namespace RenderTest {
namespace {

using TestSupport::ColorDistance;

// These tests draw small scenes on the fixture's device and judge them in two ways: by the
// counters from GetDeviceStats, for programs compiled, draws skipped and read-backs, and by pixels
// of the frame or of a surface. The usual path is to clear to a known colour, draw, and let
// Frame() end the scene and read the back buffer. Tests that present do this by hand, because
// Present comes after EndScene, and then begin a scene again. Objects a test creates are unbound
// from the device before they are released.
class GLDeviceTest : public RenderFixture {
public:
    // Sets the same states on each call, so two calls differ only in vertex data unless the test
    // changes a state in between. The program count test depends on this.
    void DrawDiffuseRect(float left, float top, float right, float bottom, D3DCOLOR color)
    {
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        DrawScreenRect(left, top, right, bottom, color);
    }
};

TEST_F(GLDeviceTest, DrawsWithOneStateKeyCompileOneProgram)
{
    DrawDiffuseRect(0, 0, 8, 8, 0xFFFF0000);
    // Position and colour travel in the vertices, so this draw must find the program of the first
    // one.
    DrawDiffuseRect(8, 0, 16, 8, 0xFF00FF00); // other values, same key
    EXPECT_EQ(Platform::GetDeviceStats(device).programsCompiled, 1u);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE); // shapes the program
    DrawDiffuseRect(16, 0, 24, 8, 0xFF0000FF);
    EXPECT_EQ(Platform::GetDeviceStats(device).programsCompiled, 2u);
    // Returns to the first state combination. The count must stay at 2, which shows that the
    // earlier program was kept and not replaced by the fog one.
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    DrawDiffuseRect(24, 0, 32, 8, 0xFF0000FF);
    EXPECT_EQ(Platform::GetDeviceStats(device).programsCompiled, 2u);
    EXPECT_EQ(Platform::GetDeviceStats(device).skippedDrawCalls, 0u);
}

TEST_F(GLDeviceTest, DrawWithAShaderTheTranslatorRefusesIsSkippedAndCounted)
{
    const DWORD code[] = {0xFFFE0101, 0x00000077, 0x0000FFFF}; // vs_1_1 with an unknown opcode
    IDirect3DVertexShader9* shader = nullptr;
    // Creation succeeds even for this code; the refusal shows only when a draw needs the
    // translated shader.
    ASSERT_EQ(device->CreateVertexShader(code, &shader), D3D_OK);
    device->SetVertexShader(shader);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    DrawDiffuseRect(0, 0, 64, 64, 0xFFFFFFFF);
    // The refused draw counts as a draw call and as a shader draw call as well as a skipped one,
    // so the skipped counter is a subset and not a separate tally.
    const Platform::D3D9DeviceStats stats = Platform::GetDeviceStats(device);
    EXPECT_EQ(stats.drawCalls, 1u);
    EXPECT_EQ(stats.skippedDrawCalls, 1u);
    EXPECT_EQ(stats.shaderDrawCalls, 1u);
    device->SetVertexShader(nullptr);
    shader->Release();
    EXPECT_EQ(Frame().At(32, 32), 0xFF000000u); // nothing drawn
}

TEST_F(GLDeviceTest, BumpEnvMapOffsetsTheNextStagesCoordinates)
{
    // Stage 0 reads (du, dv) = (64 / 127, 0) from a V8U8 texture; with BUMPENVMAT00 = 1
    // stage 1 samples half its width further right: blue instead of red.
    IDirect3DTexture9* bump = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &bump, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    bump->LockRect(0, &locked, nullptr, 0);
    // V8U8 holds signed bytes, so 64 stands for 64 / 127, about 0.504.
    static_cast<int8_t*>(locked.pBits)[0] = 64; // du
    static_cast<int8_t*>(locked.pBits)[1] = 0;  // dv
    bump->UnlockRect(0);
    IDirect3DTexture9* colors = MakeTexture(4, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, bump);
    device->SetTexture(1, colors);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    // The matrix entry is a float passed through a DWORD, so its bits are copied and not its
    // numeric value.
    device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, std::bit_cast<DWORD>(1.0f));
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Stage 1 would use coordinate set 1 by default; this makes it start from the same set as
    // stage 0.
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    DrawScreenRect(0, 0, 64, 64);
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    bump->Release();
    colors->Release();
    // Pixel 4 has u = 4 / 64 = 0.0625. Adding 0.504 gives 0.566, which is texel 2 of 4, blue.
    // Without the offset it would be texel 0, red.
    EXPECT_EQ(Frame().At(4, 32), 0xFF0000FFu);
}

TEST_F(GLDeviceTest, DrawWithATextureGLCannotSampleIsSkippedAndCounted)
{
    IDirect3DTexture9* texture = nullptr;
    // Creating the texture must succeed. The format only becomes a problem when a draw has to
    // sample it.
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_UYVY, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DrawScreenRect(0, 0, 64, 64);
    // The second, identical draw shows that each attempt is counted, not just the first failure
    // for a texture.
    DrawScreenRect(0, 0, 64, 64);
    device->SetTexture(0, nullptr);
    texture->Release();
    EXPECT_EQ(Platform::GetDeviceStats(device).skippedDrawCalls, 2u);
    EXPECT_EQ(Platform::GetDeviceStats(device).drawCalls, 2u);
}

TEST_F(GLDeviceTest, CpuChangesAndGLDrawingBothReachTheSurface)
{
    // A copy from system memory (CPU), a draw over part of it and a fill (GL), then a
    // read: each step sees the one before.
    IDirect3DSurface9 *back = nullptr, *system = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(32, 64, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &system, nullptr),
        D3D_OK);
    D3DLOCKED_RECT locked{};
    system->LockRect(&locked, nullptr, 0);
    // Pitch is in bytes, so it is divided by 4 to step through rows of 32-bit pixels.
    for (UINT y = 0; y < 64; ++y)
        for (UINT x = 0; x < 32; ++x)
            static_cast<D3DCOLOR*>(locked.pBits)[y * locked.Pitch / 4 + x] = 0xFF0000FF;
    system->UnlockRect();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Null rectangle and point copy the whole 32 x 64 source to the top left corner, which turns
    // the left half of the frame blue.
    ASSERT_EQ(device->UpdateSurface(system, nullptr, back, nullptr), D3D_OK);
    // Overlaps the copy in x 16 to 31 and the cleared area in x 32 to 47. If the copy had not
    // reached GL before this draw, the blue at (8, 8) would be lost.
    DrawDiffuseRect(16, 0, 48, 64, 0xFFFF0000);
    const RECT bottom{0, 48, 64, 64};
    // Fills the bottom 16 rows across all earlier regions, so (8, 56) changes from blue to green.
    ASSERT_EQ(device->ColorFill(back, &bottom, 0xFF00FF00), D3D_OK);
    const TestSupport::Image image = Frame();
    EXPECT_EQ(image.At(8, 8), 0xFF0000FFu);  // copied, not drawn over
    EXPECT_EQ(image.At(24, 8), 0xFFFF0000u); // drawn over the copy
    EXPECT_EQ(image.At(56, 8), 0xFF000000u); // cleared only
    EXPECT_EQ(image.At(8, 56), 0xFF00FF00u); // filled last
    system->Release();
    back->Release();
}

TEST_F(GLDeviceTest, TextureChangedAfterUseIsSampledAgain)
{
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFF00FF00});
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DrawScreenRect(0, 0, 32, 64);
    D3DLOCKED_RECT locked{};
    // The texture has been drawn with by now, so a GL copy of the green texel may exist. The write
    // has to make that copy stale, or the right half would come out green too.
    texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<D3DCOLOR*>(locked.pBits) = 0xFFFF00FF;
    texture->UnlockRect(0);
    DrawScreenRect(32, 0, 64, 64);
    device->SetTexture(0, nullptr);
    texture->Release();
    const TestSupport::Image image = Frame();
    // The left half keeps the old colour: the change affects later draws, not the one already
    // issued.
    EXPECT_EQ(image.At(8, 8), 0xFF00FF00u);
    EXPECT_EQ(image.At(40, 8), 0xFFFF00FFu);
}

TEST_F(GLDeviceTest, VertexRangeWrittenAfterUseIsDrawnAgain)
{
    // Two triangles of a rectangle; after the first draw only the second is rewritten.
    IDirect3DVertexBuffer9* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(6 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                         kScreenFvf, D3DPOOL_DEFAULT, &vertices, nullptr),
              D3D_OK);
    // Writes count vertices starting at first, and the lock covers just that byte range. With (3,
    // 3) the device learns of a change to the second triangle only.
    const auto fill = [&](UINT first, UINT count, D3DCOLOR color) {
        const ScreenVertex rect[6] = {{0, 0, 0.5f, 1, color, 0, 0},   {64, 0, 0.5f, 1, color, 0, 0},
                                      {64, 64, 0.5f, 1, color, 0, 0}, {0, 0, 0.5f, 1, color, 0, 0},
                                      {64, 64, 0.5f, 1, color, 0, 0}, {0, 64, 0.5f, 1, color, 0, 0}};
        void* data = nullptr;
        vertices->Lock(first * sizeof(ScreenVertex), count * sizeof(ScreenVertex), &data,
                       D3DLOCK_NOOVERWRITE);
        std::memcpy(data, &rect[first], count * sizeof(ScreenVertex));
        vertices->Unlock();
    };
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetFVF(kScreenFvf);
    device->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
    fill(0, 6, 0xFFFF0000);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    fill(3, 3, 0xFF00FF00);
    // Repeats the whole draw from the same buffer. The first triangle must come out red again from
    // vertices that were not rewritten, the second green from the new ones.
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    device->SetStreamSource(0, nullptr, 0, 0);
    vertices->Release();
    const TestSupport::Image image = Frame();
    EXPECT_EQ(image.At(48, 8), 0xFFFF0000u); // upper right: the first triangle
    EXPECT_EQ(image.At(8, 48), 0xFF00FF00u); // lower left: the rewritten second
}

TEST_F(GLDeviceTest, IndexPastTheVerticesStaysInsideTheBuffer)
{
    // The device checks the declared vertex range only; the indices come from files.
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(3 * sizeof(ScreenVertex), 0, kScreenFvf, D3DPOOL_MANAGED, &vertices,
                                         nullptr),
              D3D_OK);
    // Six bytes hold three 16-bit indices.
    ASSERT_EQ(device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    void* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    const ScreenVertex triangle[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                      {64, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                      {0, 64, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    std::memcpy(data, triangle, sizeof triangle);
    vertices->Unlock();
    indices->Lock(0, 0, &data, 0);
    // The last index is far beyond the three vertices in the buffer.
    const WORD values[3] = {0, 1, 60000};
    std::memcpy(data, values, sizeof values);
    indices->Unlock();
    device->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
    device->SetIndices(indices);
    device->SetFVF(kScreenFvf);
    // The call declares vertices 0 to 2, which is a valid range, so it is accepted although one
    // index does not keep to it.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3D_OK);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vertices->Release();
    indices->Release();
    // Where the stray vertex lands is not specified, so no pixel is checked; the test asks only
    // that the device still delivers a frame.
    EXPECT_EQ(Frame().width, kSize); // the frame is still readable
}

TEST_F(GLDeviceTest, PresentedFrameIsWhatGLDrew)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    DrawDiffuseRect(0, 0, 64, 32, 0xFF123456);
    // Frame() is not used here, so the scene is ended by hand before presenting.
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface9* shot = nullptr;
    ASSERT_EQ(
        device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &shot, nullptr),
        D3D_OK);
    ASSERT_EQ(device->GetFrontBufferData(0, shot), D3D_OK);
    const TestSupport::Image image = TestSupport::ReadSurface(device, shot);
    shot->Release();
    EXPECT_LE(ColorDistance(image.At(10, 10), 0xFF123456), 0);
    EXPECT_EQ(image.At(10, 40), 0xFF000000u);
    // Balances the EndScene above and leaves a scene open, as it was when the test began.
    device->BeginScene();
}

TEST_F(GLDeviceTest, LostDeviceDrawsNothing)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    Platform::SimulateDeviceLoss(device);
    DrawDiffuseRect(0, 0, 64, 64, 0xFFFFFFFF);
    // A draw on a lost device is dropped before a program is built, and unlike a skipped draw it
    // does not appear in the draw count.
    EXPECT_EQ(Platform::GetDeviceStats(device).programsCompiled, 0u);
    EXPECT_EQ(Platform::GetDeviceStats(device).drawCalls, 0u);
}

} // namespace
} // namespace RenderTest

namespace RenderTest {
namespace {

TEST_F(GLDeviceTest, RenderTargetMadeAfterAnotherWasReleasedIsDrawnInto)
{
    // GL reuses the names of deleted textures; the new target must not pass for the old.
    for (const D3DCOLOR color : {0xFFFF0000u, 0xFF00FF00u}) {
        // Both surfaces are released within each pass, so the second target is created after the
        // first is gone. That is the situation in which a GL name can come back.
        IDirect3DSurface9 *target = nullptr, *back = nullptr;
        ASSERT_EQ(device->CreateRenderTarget(kSize, kSize, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                             &target, nullptr),
                  D3D_OK);
        device->GetRenderTarget(0, &back);
        device->SetRenderTarget(0, target);
        device->SetDepthStencilSurface(nullptr);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        DrawDiffuseRect(0, 0, 64, 64, color);
        // Reads the target itself and not the back buffer. If the second pass drew into something
        // remembered from the first, the green would be missing here.
        const TestSupport::Image image = TestSupport::ReadSurface(device, target);
        EXPECT_EQ(image.At(32, 32), color);
        // The back buffer is bound again first, so that the release below really ends the target's
        // life before the next pass.
        device->SetRenderTarget(0, back);
        back->Release();
        target->Release();
    }
}

TEST_F(GLDeviceTest, MultisampledBackBufferIsResolvedAtPresent)
{
    D3DPRESENT_PARAMETERS params =
        Platform::WindowedPresentParams({.width = kSize, .height = kSize, .depthFormat = D3DFMT_D24S8});
    // The fixture's own device is created without this setting, so the test makes a second device
    // from the same Direct3D object.
    params.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    IDirect3DDevice9* sampled = nullptr;
    ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &sampled),
              D3D_OK);
    // Draw() works on the fixture's device member, so the new device is swapped in. Until the swap
    // back, sampled holds the fixture's original device.
    std::swap(device, sampled);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    const std::vector<ScreenVertex> triangle = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                                {64, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                                {0, 64, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    Draw(D3DPT_TRIANGLELIST, kScreenFvf, triangle, 1);
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface9* shot = nullptr;
    device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &shot, nullptr);
    ASSERT_EQ(device->GetFrontBufferData(0, shot), D3D_OK);
    const TestSupport::Image image = TestSupport::ReadSurface(device, shot);
    shot->Release();
    // Gives the fixture its own device back, after which sampled is the multisampled one and can
    // be released.
    std::swap(device, sampled);
    sampled->Release();
    EXPECT_EQ(image.At(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(image.At(56, 56), 0xFF000000u);
    // The diagonal edge runs through the centres of pixels (x, 64 - x): partly covered.
    int partial = 0;
    // Starts at 1 because x = 0 would ask for row 64, outside the image. That leaves 63 pixels on
    // the diagonal.
    for (UINT x = 1; x < kSize; ++x) {
        const uint32_t pixel = image.At(x, kSize - x);
        // Adds 1 for a pixel that is neither white nor black, meaning that some of its samples
        // were covered and some were not. Without a resolve of the samples the edge would be hard
        // and the count 0.
        partial += pixel != 0xFFFFFFFFu && pixel != 0xFF000000u;
    }
    EXPECT_EQ(partial, 63);
}

} // namespace
} // namespace RenderTest

namespace RenderTest {
namespace {

// Present leaves the frame in GL: the front buffer reaches CPU memory only when it is
// asked for, and then holds the frame presented, not what was drawn since.
class GLPresentedFrameTest : public GLDeviceTest {
public:
    static constexpr D3DCOLOR kTop = 0xFF123456;

    // Expects an open scene and leaves a new one open, so calls can follow each other and tests
    // can draw straight after. The top half gets the given colour and the rest stays black.
    void PresentFrame(D3DCOLOR top)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        DrawDiffuseRect(0, 0, 64, 32, top);
        device->EndScene();
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        device->BeginScene();
    }

    // What GetFrontBufferData gives in a system-memory surface of the given size.
    TestSupport::Image FrontBuffer(UINT width, UINT height, D3DPOOL pool = D3DPOOL_SYSTEMMEM)
    {
        // EXPECT is used because ASSERT needs a function returning void, and this one returns the
        // image.
        IDirect3DSurface9* shot = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, pool, &shot, nullptr),
                  D3D_OK);
        EXPECT_EQ(device->GetFrontBufferData(0, shot), D3D_OK);
        TestSupport::Image image = TestSupport::ReadSurface(device, shot);
        shot->Release();
        return image;
    }

    // The counter is a running total, so tests take its value first and compare the difference.
    uint64_t ReadBacks() { return Platform::GetDeviceStats(device).readBacks; }
};

TEST_F(GLPresentedFrameTest, SteadyFramesReadNothingBack)
{
    PresentFrame(kTop); // the first frame makes the GL copies
    // Taken after the first frame so that one-time work does not count against the steady frames.
    const uint64_t before = ReadBacks();
    for (int frame = 0; frame < 3; ++frame)
        PresentFrame(kTop);
    EXPECT_EQ(ReadBacks(), before);
}

TEST_F(GLPresentedFrameTest, FrontBufferIsTheFramePresentedNotWhatWasDrawnSince)
{
    PresentFrame(kTop);
    // Covers the whole back buffer in the new scene. If the front buffer were taken from the
    // current back buffer, both points checked below would be green.
    DrawDiffuseRect(0, 0, 64, 64, 0xFF00FF00);
    // Read after the draw, so the difference below comes from the front buffer requests alone.
    const uint64_t before = ReadBacks();
    const TestSupport::Image first = FrontBuffer(kSize, kSize);
    EXPECT_EQ(ReadBacks(), before + 1); // read once, when asked
    const TestSupport::Image second = FrontBuffer(kSize, kSize);
    EXPECT_EQ(ReadBacks(), before + 1); // and kept while no frame is presented
    for (const TestSupport::Image* image : {&first, &second}) {
        EXPECT_EQ(image->At(10, 10), kTop);
        EXPECT_EQ(image->At(10, 40), 0xFF000000u);
    }
    PresentFrame(0xFFFF0000);
    // A new Present has to discard the copy kept from the previous frame, or this would still
    // return the old colour.
    EXPECT_EQ(FrontBuffer(kSize, kSize).At(10, 10), 0xFFFF0000u);
}

// The screenshot's capture: a scratch surface of the desktop's size, the frame at its
// top left and black beyond it.
TEST_F(GLPresentedFrameTest, ScreenshotCaptureAfterPresentHoldsTheFrame)
{
    PresentFrame(kTop);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    // The surface must be wider than the frame, or there would be no area beside it to check.
    ASSERT_GT(mode.Width, kSize);
    const TestSupport::Image shot = FrontBuffer(mode.Width, mode.Height, D3DPOOL_SCRATCH);
    EXPECT_EQ(shot.At(10, 10), kTop);
    EXPECT_EQ(shot.At(10, 40), 0xFF000000u);
    // Ten pixels to the right of the frame, at a height where the frame itself has kTop, so a
    // stretched or repeated image would be noticed.
    EXPECT_EQ(shot.At(kSize + 10, 10), 0xFF000000u);
}

} // namespace
} // namespace RenderTest
