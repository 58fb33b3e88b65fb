// The particle renderer on the reference device: buffers, vertices, states and the one
// draw, and what happens without its shader.
#include "Particles/SmokeParticleRenderer.h"

#include "Engine/Utils/Storage/DiskStorage.h"
#include "Particles/Particle.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestSandbox.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

using namespace GraphicsTest;

namespace {

using TVertex = CSmokeParticleRenderer::TVertex;

// Renders particles on a device that records its calls, then reads back the buffers, the states,
// the shader constants and the draw's arguments. AddParticles fills the fixture's vector and hands
// the renderer pointers into it, and Render turns these into four corners each and one indexed
// draw. Where calls are counted, StartCallLog comes right before Render, so that the setup stays
// out of the count. The shader file tests add a folder of their own as the renderer's storage, to
// make loading or assembling fail.
class SmokeParticleRendererTest : public DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        // The scene stays open for the whole test, so Render can draw at any point in it.
        device->BeginScene();
    }
    void TearDown() override
    {
        device->EndScene();
        // Given back before the base class takes the device down.
        texture->Release();
        DeviceLayerTest::TearDown();
    }

    // Particles that live as long as the test; the renderer only points at them.
    void AddParticles(CSmokeParticleRenderer& renderer, size_t count, const TParticle& model = Visible())
    {
        // Filled completely before addresses are taken. A later change of size could move the
        // elements and leave the renderer with dead pointers, so call this once for a renderer;
        // changing an element in place is fine.
        particles.assign(count, model);
        for (const TParticle& particle : particles)
            renderer.AddParticle(&particle);
    }

    // Opacity and grey of 1 pack to plain white, and the angle is left alone.
    static TParticle Visible()
    {
        TParticle particle;
        particle.position = {1, 2, 3};
        particle.size = 2.0f;
        particle.opacity = 1.0f;
        particle.color = 1.0f;
        return particle;
    }

    static const TVertex* Vertices(const CSmokeParticleRenderer& renderer)
    {
        // Needs a Render with particles first, because the range does not exist before that.
        return reinterpret_cast<const TVertex*>(renderer.GetVertexRange()->GetData(false));
    }

    IDirect3DTexture9* texture = nullptr;
    std::vector<TParticle> particles;
};

TEST_F(SmokeParticleRendererTest, BuffersAreMadeAtTheFirstFrameWithParticles)
{
    CSmokeParticleRenderer renderer;
    AddParticles(renderer, 1);
    renderer.Render();
    ASSERT_FALSE(renderer.HasFailed());

    const auto& vertices = renderer.GetVertexRange();
    ASSERT_TRUE(vertices);
    // 20,000 particles x 4 corners x 32 bytes a vertex.
    EXPECT_EQ(vertices->GetSize(), 2'560'000u);
    EXPECT_EQ(vertices->GetFormat(), 578u);
    EXPECT_EQ(vertices->GetUsage(), 520u);
    EXPECT_EQ(vertices->GetPool(), D3DPOOL_DEFAULT);
    EXPECT_FALSE(vertices->IsSeparate());
    EXPECT_EQ(vertices->GetName(), "Particles");

    const auto& indices = renderer.GetIndexRange();
    ASSERT_TRUE(indices);
    // 20,000 particles x 6 indices x 2 bytes.
    EXPECT_EQ(indices->GetSize(), 240'000u);
    EXPECT_EQ(indices->GetFormat(), D3DFMT_INDEX16);
    EXPECT_EQ(indices->GetUsage(), 520u);
    EXPECT_EQ(indices->GetName(), "Particles");

    const auto* index = reinterpret_cast<const WORD*>(indices->GetData(false));
    for (const UINT quad : {0u, 1u, 19'999u}) {
        const std::vector<WORD> actual(index + quad * 6, index + quad * 6 + 6);
        const WORD i = static_cast<WORD>(quad * 4);
        // Two triangles a quad, 0-1-3 and 1-2-3, sharing the edge between corners 1 and 3.
        EXPECT_EQ(actual,
                  (std::vector<WORD>{i, WORD(i + 1), WORD(i + 3), WORD(i + 1), WORD(i + 2), WORD(i + 3)}))
            << quad;
    }

    // Kept: a second frame allocates no further ranges.
    const CManagedVertexBuffer* first = vertices.get();
    renderer.Render();
    EXPECT_EQ(renderer.GetVertexRange().get(), first);
}

TEST_F(SmokeParticleRendererTest, CornersSpreadTheParticleInViewSpaceAroundItsPosition)
{
    CSmokeParticleRenderer renderer;
    TParticle turned = Visible();
    turned.angle = 0.5f;
    turned.opacity = 0.5f;
    turned.color = 0.25f;
    AddParticles(renderer, 2);
    // Replaced in place after it was added: the renderer follows its pointer at Render and so sees
    // the turned particle.
    particles[1] = turned;
    renderer.Render();

    const TVertex* vertex = Vertices(renderer);
    // Angle 0: corner 0 at (+size, 0), corner 1 at (0, +size), then round.
    const float expected[4][2] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(vertex[k].offsetX, expected[k][0], 1e-5f) << k;
        EXPECT_NEAR(vertex[k].offsetY, expected[k][1], 1e-5f) << k;
        EXPECT_EQ(vertex[k].u, uv[k][0]) << k;
        EXPECT_EQ(vertex[k].v, uv[k][1]) << k;
        EXPECT_EQ(vertex[k].position, D3DXVECTOR3(1, 2, 3)) << k;
        EXPECT_EQ(vertex[k].color, 0xFFFFFFFFu) << k;
    }
    for (int k = 0; k < 4; ++k) {
        // Corner k lies k quarter turns beyond the particle's angle, at a distance of its size.
        const float angle = 0.5f + static_cast<float>(k) * 1.5707964f;
        EXPECT_NEAR(vertex[4 + k].offsetX, 2.0f * std::cos(angle), 1e-5f) << k;
        EXPECT_NEAR(vertex[4 + k].offsetY, 2.0f * std::sin(angle), 1e-5f) << k;
        // Opacity goes to alpha and the grey to the three colour channels. Fractions are cut off:
        // 0.5 x 255 = 127.5 gives 7F and 0.25 x 255 = 63.75 gives 3F.
        EXPECT_EQ(vertex[4 + k].color, 0x7F3F3F3Fu) << k;
    }
    // Only the two particles' vertices count as used, 256 bytes, however large the range is.
    EXPECT_EQ(renderer.GetVertexRange()->GetBytesInUse(), 2u * 4u * 32u);
}

TEST(SmokeParticleColorTest, OpacityAndGreyAreHeldToTheChannelRange)
{
    // Each value is held to 0 to 1, multiplied by 255 and cut off: 0.0042 gives 1.07 and so 01,
    // 0.999 gives 254.7 and so FE. A grey that is not a number ends as 0.
    const struct {
        float opacity, grey;
        D3DCOLOR expected;
    } cases[] = {
        {1.0f, 1.0f, 0xFFFFFFFF},
        {1.0f, 1.3f, 0xFFFFFFFF}, // the brightest sparks are brighter than 1
        {1.0f, -0.5f, 0xFF000000},
        {0.5f, 0.5f, 0x7F7F7F7F},
        {0.0042f, 0.999f, 0x01FEFEFE},
        {2.0f, 0.0f, 0xFF000000},
        {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0x00000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSmokeParticleRenderer::PackColor(c.opacity, c.grey), c.expected)
            << c.opacity << ", " << c.grey;
}

TEST_F(SmokeParticleRendererTest, AnEmptyListSetsNothingOnTheDevice)
{
    CSmokeParticleRenderer renderer;
    renderer.SetTexture(texture);
    StartCallLog();
    renderer.Render();
    EXPECT_EQ(AllCalls(), 0u);
    // The buffers are not made either; they wait for a frame that has particles.
    EXPECT_FALSE(renderer.GetVertexRange());
}

TEST_F(SmokeParticleRendererTest, OneDrawOfTheStatesAndShaderConstants)
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    const D3DXVECTOR3 eye(0, -5, 2), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.33f, 1.0f, 100.0f);
    // The renderer is handed no matrices; it has to find these through the manager.
    manager->SetTransform(D3DTS_VIEW, &view);
    manager->SetTransform(D3DTS_PROJECTION, &projection);
    // Render states are integers, so the float is passed as its bit pattern.
    manager->SetRenderState(D3DRS_FOGDENSITY, Bits(0.5f));

    CSmokeParticleRenderer renderer;
    renderer.SetTexture(texture);
    AddParticles(renderer, 3);
    StartCallLog();
    renderer.Render();

    ASSERT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
    const auto draw = CallArgs(D3D9Call::DrawIndexedPrimitive).front();
    // Three particles: 12 vertices and 6 triangles. The start index comes from the range, which
    // may lie anywhere in a shared buffer.
    EXPECT_EQ(draw, (std::vector<uint64_t>{D3DPT_TRIANGLELIST, 0, 0, 12,
                                           renderer.GetIndexRange()->GetStartIndex(), 6}));
    EXPECT_EQ(Platform::GetDeviceStats(device).rejectedDrawCalls, 0u);
    IDirect3DVertexShader9* shader = nullptr;
    // The getter adds a reference, which the Release below gives back; the texture further down
    // works the same way.
    device->GetVertexShader(&shader);
    EXPECT_NE(shader, nullptr);
    if (shader != nullptr)
        shader->Release();

    // Each state is searched for in the log, so their order is free and further states do no harm.
    const std::vector<std::string> states = CallTexts(D3D9Call::SetRenderState);
    for (const char* expected :
         {"SetRenderState(14, 0)", "SetRenderState(139, 4294967295)", "SetRenderState(22, 1)",
          "SetRenderState(27, 1)", "SetRenderState(19, 5)", "SetRenderState(20, 2)"})
        EXPECT_NE(std::find(states.begin(), states.end(), expected), states.end()) << expected;
    // Put back afterwards.
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), FALSE);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), TRUE);

    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture);
    if (bound != nullptr)
        bound->Release();

    // c0-c3 the view and c4-c7 the projection, one column a register; c8 from the fog density.
    float constants[9][4]{};
    device->GetVertexShaderConstantF(0, &constants[0][0], 9);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Row and column are swapped between the two sides: the registers hold the transposed
            // matrix. The view and the projection are not symmetric, so a missing transpose would
            // show.
            EXPECT_EQ(constants[column][row], view.m[row][column]) << row << column;
            EXPECT_EQ(constants[4 + column][row], projection.m[row][column]) << row << column;
        }
    }
    EXPECT_EQ(std::vector<float>(constants[8], constants[8] + 4),
              (std::vector<float>{0.25f, 1.0f, 0.0f, 0.5f}));
}

TEST_F(SmokeParticleRendererTest, BeyondTwentyThousandOnlyTheFirstAreDrawn)
{
    CSmokeParticleRenderer renderer;
    // One more than the buffers hold.
    AddParticles(renderer, 20'001);
    StartCallLog();
    renderer.Render();
    ASSERT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
    const auto draw = CallArgs(D3D9Call::DrawIndexedPrimitive).front();
    // 20,000 x 4 vertices and, below, 20,000 x 2 triangles: the last particle is left out and gets
    // no second draw.
    EXPECT_EQ(draw[3], 80'000u);
    EXPECT_EQ(draw[5], 40'000u);
    EXPECT_EQ(Platform::GetDeviceStats(device).rejectedDrawCalls, 0u);
}

// Gives the renderer a disk storage rooted in an empty temporary folder, so that each test decides
// what the shader file contains, if there is one.
class SmokeParticleShaderFileTest : public SmokeParticleRendererTest {
protected:
    void SetUp() override
    {
        SmokeParticleRendererTest::SetUp();
        storage.SetRoot(folder.Path().string().c_str());
    }

    TestSupport::TempDir folder;
    Storage::CDiskStorage storage;
};

TEST_F(SmokeParticleShaderFileTest, AMissingShaderFileIsLoggedAndTheNextFrameDrawsNothing)
{
    CSmokeParticleRenderer renderer;
    renderer.SetShaderStorage(&storage);
    AddParticles(renderer, 2);
    StartCallLog();
    renderer.Render();
    EXPECT_TRUE(renderer.HasFailed());
    EXPECT_NE(NewLogText().find("FAILED to load particle vertex shader file: particle.vsh\n"),
              std::string::npos);
    // That frame still draws, without a shader: each particle's corners coincide.
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);

    // The log starts again, so that only the second frame counts: after the failure it neither
    // draws nor tries to load once more.
    StartCallLog();
    renderer.Render();
    EXPECT_EQ(AllCalls(), 0u);
}

TEST_F(SmokeParticleShaderFileTest, AShaderThatDoesNotAssembleIsLoggedWithTheAssemblersText)
{
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before Render reads it. It can be found and read, but its second line is no instruction, so
    // the failure comes at assembly.
    std::ofstream(folder / "particle.vsh") << "vs.1.1\nfrobnicate r0, v0\n";
    CSmokeParticleRenderer renderer;
    renderer.SetShaderStorage(&storage);
    AddParticles(renderer, 1);
    renderer.Render();
    EXPECT_TRUE(renderer.HasFailed());
    // Only the prefix is compared, since the wording after it is the assembler's own.
    EXPECT_NE(NewLogText().find("CSmokeParticleRenderer::CreateVertexShader (SmokeParticleShader.cpp): "),
              std::string::npos)
        << NewLogText();
}

} // namespace
