// The gl backend on Mesa's llvmpipe: draws per second of a 1,000-triangle mesh with
// a state change between draws, the frame time of a 1280x720 textured quad
// (clear, draw, present), and the heap allocations of a draw whose states did not
// change (must be 0); and the layer's cost per small draw against the same draws
// issued straight to GL. Run with LP_NUM_THREADS set as in CI for comparable figures.
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3DX9Math.h"
#include "Platform/GL/GLApi.h"
#include "Platform/GL/GLContext.h"

#include "support/AllocationCounter.h"
#include "support/GLBenchDevice.h"
#include "support/ReportAllocations.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Four benchmarks issue draws through the Direct3D 9 device of a GLBenchDevice, and the last of
// them also issues the same draws straight to GL on a second context. Each one binds its buffers,
// textures and fixed states before the loop, so the loop times little more than the draws
// themselves. The helpers that own Direct3D objects need their device alive until they have
// released them, which the order of declaration ensures. In the comparison the two contexts take
// turns on one thread: the straight side must be entered before its GL calls and left before the
// layer draws again.
struct MeshVertex {
    float x, y, z;
    D3DCOLOR color;
};
// Must describe MeshVertex exactly: three floats and a 4-byte colour, 16 bytes, which is also the
// stride passed to SetStreamSource.
constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// A vertex already in screen space: x and y are pixels and rhw is 1, so the world, view and
// projection matrices play no part.
struct QuadVertex {
    float x, y, z, rhw;
    float u, v;
};
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

using BenchSupport::GLBenchDevice;

// A 1,000-triangle grid in a vertex and an index buffer, bound with its FVF.
struct Mesh {
    // Both buffers are owned here: the constructor creates them and the destructor releases them.
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;

    // Fills the buffers and leaves them bound with the states the draws need, so a caller only has
    // to open a scene and draw. The view matrix is not set here.
    explicit Mesh(IDirect3DDevice9* device)
    {
        constexpr UINT kColumns = 25, kRows = 20; // 25 x 20 cells x 2 = 1,000 triangles
        std::vector<MeshVertex> grid;
        // The bounds are inclusive because 25 x 20 cells need 26 x 21 corners, 546 vertices.
        // Positions run from -1 to 1: x = 25 gives 25 / 25 * 2 - 1 = 1. The colour factors keep
        // each channel within its byte, at most 25 * 10 = 250 and 20 * 12 = 240.
        for (UINT y = 0; y <= kRows; ++y)
            for (UINT x = 0; x <= kColumns; ++x)
                grid.push_back({x / static_cast<float>(kColumns) * 2 - 1,
                                y / static_cast<float>(kRows) * 2 - 1, 2.0f,
                                0xFF000000u | (x * 10) << 16 | (y * 12) << 8});
        std::vector<WORD> list;
        for (UINT y = 0; y < kRows; ++y)
            for (UINT x = 0; x < kColumns; ++x) {
                // A row holds kColumns + 1 = 26 vertices, so the last corner is 20 * 26 + 25 =
                // 545, well within a 16-bit index.
                const auto at = [](UINT cx, UINT cy) { return static_cast<WORD>(cy * (kColumns + 1) + cx); };
                // Two triangles share the diagonal of the cell. Cell (0, 0) gives 0, 26, 27 and 0,
                // 27, 1.
                list.insert(list.end(), {at(x, y), at(x, y + 1), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1),
                                         at(x + 1, y)});
            }
        void* data = nullptr;
        device->CreateVertexBuffer(static_cast<UINT>(grid.size() * sizeof(MeshVertex)), D3DUSAGE_WRITEONLY,
                                   kMeshFvf, D3DPOOL_MANAGED, &vertices, nullptr);
        // Offset 0 and size 0 lock the whole buffer.
        vertices->Lock(0, 0, &data, 0);
        std::memcpy(data, grid.data(), grid.size() * sizeof(MeshVertex));
        vertices->Unlock();
        device->CreateIndexBuffer(static_cast<UINT>(list.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_MANAGED, &indices, nullptr);
        indices->Lock(0, 0, &data, 0);
        std::memcpy(data, list.data(), list.size() * 2);
        indices->Unlock();
        device->SetFVF(kMeshFvf);
        device->SetStreamSource(0, vertices, 0, sizeof(MeshVertex));
        device->SetIndices(indices);
        // Direct3D 9 starts with lighting on. The mesh has no normals and no light is set up, so
        // its vertex colours show only with lighting off.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Without culling, the winding of the triangles does not matter.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        D3DXMATRIX projection;
        // The grid lies at z = 2, between the near plane at 0.5 and the far plane at 100. With a
        // 90 degree field of view its edges fall at 1 / 2 = 0.5 of the half screen, so the small
        // shifts of the world matrix do not push it out of view.
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 0.5f, 100.0f);
        device->SetTransform(D3DTS_PROJECTION, &projection);
    }
    ~Mesh()
    {
        vertices->Release();
        indices->Release();
    }
    // A copy would release the same two buffers a second time.
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // These repeat the constructor's grid size, (25 + 1) * (20 + 1) vertices and 25 * 20 * 2
    // triangles, and have to change together with kColumns and kRows.
    static constexpr UINT kVertices = 26 * 21;
    static constexpr UINT kTriangles = 1000;
};

// One iteration is a batch of 100 draws with a single Finish, which spreads the cost of waiting
// over the batch.
void MeshDrawsWithStateChange(benchmark::State& state)
{
    GLBenchDevice bench(256, 256);
    IDirect3DDevice9* device = bench.Device();
    Mesh mesh(device);
    device->BeginScene();
    constexpr int kDrawsPerIteration = 100;
    int frame = 0;
    for (auto _ : state) {
        for (int draw = 0; draw < kDrawsPerIteration; ++draw) {
            D3DXMATRIX world;
            // The counter runs on across iterations and the shift cycles from 0 to 0.099, so two
            // draws in a row never get the same matrix, not even at the wrap from 0.099 back to 0.
            D3DXMatrixTranslation(&world, 0.001f * static_cast<float>(++frame % 100), 0, 0);
            device->SetTransform(D3DTS_WORLD, &world); // a changed value between the draws
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, Mesh::kVertices, 0, Mesh::kTriangles);
        }
        bench.Finish();
    }
    device->EndScene();
    // Items are draws, not iterations, so the reported item rate reads as draws per second.
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(MeshDrawsWithStateChange)->Unit(benchmark::kMillisecond);

void TexturedQuadFrame1280x720(benchmark::State& state)
{
    GLBenchDevice bench(1280, 720);
    IDirect3DDevice9* device = bench.Device();
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    // Pitch is in bytes and the pointer steps in 4-byte colours, hence the division by 4. x goes
    // to red and y to green; both stay below 256 and so do not spill into the next channel.
    for (UINT y = 0; y < 256; ++y)
        for (UINT x = 0; x < 256; ++x)
            static_cast<D3DCOLOR*>(locked.pBits)[y * locked.Pitch / 4 + x] = 0xFF000000u | x << 16 | y << 8;
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    // Takes the texture colour alone; the quad's vertices carry no colour to combine it with.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetFVF(kQuadFvf);
    // Direct3D 9 puts pixel centres at whole coordinates, so the corners move by half a pixel to
    // cover exactly 1280 x 720 and line up with pixel edges: 1280 - 0.5 = 1279.5. The order, top
    // left, top right, bottom left, bottom right, is that of a triangle strip.
    const QuadVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0},
                                {1279.5f, -0.5f, 0.5f, 1, 1, 0},
                                {-0.5f, 719.5f, 0.5f, 1, 0, 1},
                                {1279.5f, 719.5f, 0.5f, 1, 1, 1}};
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // The device lets go of the texture before the last reference held here is released.
    device->SetTexture(0, nullptr);
    texture->Release();
}
BENCHMARK(TexturedQuadFrame1280x720)->Unit(benchmark::kMillisecond);

void UnchangedStateDraw(benchmark::State& state)
{
    GLBenchDevice bench(64, 64);
    IDirect3DDevice9* device = bench.Device();
    Mesh mesh(device);
    device->BeginScene();
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, Mesh::kVertices, 0, Mesh::kTriangles); // first use
    // Counting starts after the first draw, so whatever is set up on first use stays out of the
    // figure.
    const uint64_t before = BenchSupport::AllocationCount();
    // Ten triangles instead of 1,000 keep the rendering small beside the cost of the call; buffers
    // and states stay those of the first draw.
    for (auto _ : state)
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, Mesh::kVertices, 0, 10);
    BenchSupport::ReportAllocations(state, before);
    // Waits only after the count is taken, so neither the loop's time nor the allocation figure
    // includes it.
    bench.Finish();
    device->EndScene();
}
BENCHMARK(UnchangedStateDraw);

} // namespace

namespace {

// The small draw both sides repeat: a textured two-triangle quad from a vertex and an
// index buffer, with the world matrix changed before each draw.
struct TexturedVertex {
    float x, y, z;
    float u, v;
};
// Position and one pair of texture coordinates, 20 bytes. The straight side describes the same
// layout with vertex attributes.
constexpr DWORD kTexturedFvf = D3DFVF_XYZ | D3DFVF_TEX1;
// At z = 2 under the 90 degree projection the quad spans 0.1 of the half screen each way, about
// 6.4 pixels of the 64, so filling costs little and the cost per call stands out.
constexpr std::array<TexturedVertex, 4> kSmallQuad{
    {{-0.2f, -0.2f, 2, 0, 1}, {-0.2f, 0.2f, 2, 0, 0}, {0.2f, 0.2f, 2, 1, 0}, {0.2f, -0.2f, 2, 1, 1}}};
constexpr std::array<WORD, 6> kSmallQuadIndices{0, 1, 2, 0, 2, 3};
constexpr UINT kSmallTarget = 64;
// Both the size of a timed batch and the divisor that turns its time into a time per draw.
constexpr int kSmallDraws = 1000;

// Shared by both sides so that they upload identical matrices. Draw 250 gives a shift of 0.05.
// Neighbouring draws always differ, and so do the last draw of a batch (0.099) and the first of
// the next (0).
D3DXMATRIX SmallDrawWorld(int draw)
{
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.001f * static_cast<float>(draw % 100), 0, 0);
    return world;
}

D3DXMATRIX SmallDrawProjection()
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 0.5f, 100.0f);
    return projection;
}

// The layer's side: the quad through the device with a texture on stage 0.
class LayerSmallDraws {
public:
    // Does the whole setup once and leaves the scene open, so Draw has only the world matrix and
    // the draw call left to issue.
    LayerSmallDraws() : m_bench(kSmallTarget, kSmallTarget)
    {
        IDirect3DDevice9* device = m_bench.Device();
        void* data = nullptr;
        device->CreateVertexBuffer(sizeof(kSmallQuad), D3DUSAGE_WRITEONLY, kTexturedFvf, D3DPOOL_MANAGED,
                                   &m_vertices, nullptr);
        m_vertices->Lock(0, 0, &data, 0);
        std::memcpy(data, kSmallQuad.data(), sizeof(kSmallQuad));
        m_vertices->Unlock();
        device->CreateIndexBuffer(sizeof(kSmallQuadIndices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_MANAGED, &m_indices, nullptr);
        m_indices->Lock(0, 0, &data, 0);
        std::memcpy(data, kSmallQuadIndices.data(), sizeof(kSmallQuadIndices));
        m_indices->Unlock();
        device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture, nullptr);
        D3DLOCKED_RECT locked{};
        m_texture->LockRect(0, &locked, nullptr, 0);
        // With x and y at most 15, the shifts by 20 and 12 put them in the upper four bits of red
        // and green.
        for (UINT y = 0; y < 16; ++y)
            for (UINT x = 0; x < 16; ++x)
                static_cast<D3DCOLOR*>(locked.pBits)[y * locked.Pitch / 4 + x] =
                    0xFF000000u | x << 20 | y << 12;
        m_texture->UnlockRect(0);
        device->SetTexture(0, m_texture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetFVF(kTexturedFvf);
        device->SetStreamSource(0, m_vertices, 0, sizeof(TexturedVertex));
        device->SetIndices(m_indices);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE); // the straight side has no depth test either
        const D3DXMATRIX projection = SmallDrawProjection();
        device->SetTransform(D3DTS_PROJECTION, &projection);
        // Stays open across all Draw calls until the destructor ends it.
        device->BeginScene();
    }
    // Closes the scene and unbinds everything before releasing it. The device is still there at
    // this point, because m_bench is destroyed only after this body has run.
    ~LayerSmallDraws()
    {
        IDirect3DDevice9* device = m_bench.Device();
        device->EndScene();
        device->SetTexture(0, nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        m_texture->Release();
        m_vertices->Release();
        m_indices->Release();
    }
    LayerSmallDraws(const LayerSmallDraws&) = delete;
    LayerSmallDraws& operator=(const LayerSmallDraws&) = delete;

    // The closing Finish belongs to the batch, as the read-back does on the straight side, so both
    // timings end at a comparable point.
    void Draw(int draws)
    {
        IDirect3DDevice9* device = m_bench.Device();
        for (int draw = 0; draw < draws; ++draw) {
            const D3DXMATRIX world = SmallDrawWorld(draw);
            device->SetTransform(D3DTS_WORLD, &world);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        }
        m_bench.Finish();
    }

private:
    GLBenchDevice m_bench;
    IDirect3DVertexBuffer9* m_vertices = nullptr;
    IDirect3DIndexBuffer9* m_indices = nullptr;
    IDirect3DTexture9* m_texture = nullptr;
};

// The uniform locations 0 and 1 are the numbers passed to glProgramUniformMatrix4fv, and the input
// locations 0 and 1 are the attributes set up in the vertex array.
constexpr const char* kStraightVertexShader = R"(#version 450 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 0) uniform mat4 world;
layout(location = 1) uniform mat4 projection;
out vec2 uv;
void main() { gl_Position = projection * world * vec4(position, 1.0); uv = texCoord; })";

constexpr const char* kStraightFragmentShader = R"(#version 450 core
layout(binding = 0) uniform sampler2D image;
in vec2 uv;
out vec4 color;
void main() { color = texture(image, uv); })";

// The same draws issued straight to GL, on a context of the kind the layer makes
// (surfaceless EGL, 4.5 core, robust access), into a 64 x 64 target read back the same way.
class StraightSmallDraws {
public:
    // Objects are made between Enter and Leave because they belong to the current context;
    // afterwards the thread is free for the layer again.
    StraightSmallDraws()
    {
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        eglInitialize(m_display, nullptr, nullptr);
        // EGL creates OpenGL ES contexts unless desktop OpenGL is bound first, so this has to
        // precede eglCreateContext.
        eglBindAPI(EGL_OPENGL_API);
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     4,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     5,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_CONTEXT_OPENGL_ROBUST_ACCESS,
                                     EGL_TRUE,
                                     EGL_NONE};
        // No config is needed without a surface, and no share context is given, so the objects
        // made here are separate from the layer's.
        m_context = eglCreateContext(m_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (m_context == EGL_NO_CONTEXT)
            std::abort();
        Enter();
        CreateObjects();
        Leave();
    }
    // The GL objects can be deleted only while their context is current, and the context goes
    // last, once it has been released from the thread.
    ~StraightSmallDraws()
    {
        Enter();
        glDeleteProgram(m_program);
        glDeleteVertexArrays(1, &m_vertexArray);
        glDeleteBuffers(static_cast<GLsizei>(m_buffers.size()), m_buffers.data());
        glDeleteTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data());
        glDeleteFramebuffers(1, &m_framebuffer);
        Leave();
        eglDestroyContext(m_display, m_context);
    }
    StraightSmallDraws(const StraightSmallDraws&) = delete;
    StraightSmallDraws& operator=(const StraightSmallDraws&) = delete;

    // Makes this context current; Leave hands the thread back to the layer's.
    void Enter() { eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context); }
    void Leave()
    {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        // The current context was changed here by direct EGL calls, not through GLContext, so the
        // layer must not go on relying on what it last made current.
        Platform::GLContext::ForgetCurrent();
    }

    // Needs Enter first. The bindings hold for the whole batch, leaving one matrix upload and one
    // draw call per quad.
    void Draw(int draws)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glViewport(0, 0, kSmallTarget, kSmallTarget);
        glUseProgram(m_program);
        glBindVertexArray(m_vertexArray);
        glBindTextureUnit(0, m_textures[0]);
        for (int draw = 0; draw < draws; ++draw) {
            const D3DXMATRIX world = SmallDrawWorld(draw);
            // D3DX matrices are stored by rows for row vectors. GL reads the same 16 floats as
            // columns, which transposes them, and that suits the shader's matrix * vector order
            // without asking for a transpose.
            glProgramUniformMatrix4fv(m_program, 0, 1, GL_FALSE, &world._11);
            // The null pointer is offset 0 in the index buffer attached to the vertex array.
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        // Reading into client memory waits until the draws are done, so the measured time covers
        // the rendering and not only the submission.
        glReadPixels(0, 0, kSmallTarget, kSmallTarget, GL_BGRA, GL_UNSIGNED_BYTE, m_readBack.data());
    }

private:
    void CreateObjects()
    {
        m_program = glCreateProgram();
        for (const auto& [kind, text] : {std::pair{GL_VERTEX_SHADER, kStraightVertexShader},
                                         std::pair{GL_FRAGMENT_SHADER, kStraightFragmentShader}}) {
            // Deleting an attached shader only marks it; it lives on until the program is deleted.
            const GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(m_program, shader);
            glDeleteShader(shader);
        }
        // Uniforms can be set only after a successful link, so the projection follows it. It never
        // changes, so it is uploaded just once.
        glLinkProgram(m_program);
        const D3DXMATRIX projection = SmallDrawProjection();
        glProgramUniformMatrix4fv(m_program, 1, 1, GL_FALSE, &projection._11);

        glCreateBuffers(static_cast<GLsizei>(m_buffers.size()), m_buffers.data());
        glNamedBufferStorage(m_buffers[0], sizeof(kSmallQuad), kSmallQuad.data(), 0);
        glNamedBufferStorage(m_buffers[1], sizeof(kSmallQuadIndices), kSmallQuadIndices.data(), 0);
        glCreateVertexArrays(1, &m_vertexArray);
        glVertexArrayVertexBuffer(m_vertexArray, 0, m_buffers[0], 0, sizeof(TexturedVertex));
        // The index buffer is part of the vertex array's state, so Draw has to bind only the
        // vertex array.
        glVertexArrayElementBuffer(m_vertexArray, m_buffers[1]);
        glVertexArrayAttribFormat(m_vertexArray, 0, 3, GL_FLOAT, GL_FALSE, offsetof(TexturedVertex, x));
        glVertexArrayAttribFormat(m_vertexArray, 1, 2, GL_FLOAT, GL_FALSE, offsetof(TexturedVertex, u));
        // Both attributes read from binding point 0, where the vertex buffer sits with its 20-byte
        // stride; position starts at byte 0 and the texture coordinates at byte 12.
        glVertexArrayAttribBinding(m_vertexArray, 0, 0);
        glVertexArrayAttribBinding(m_vertexArray, 1, 0);
        glEnableVertexArrayAttrib(m_vertexArray, 0);
        glEnableVertexArrayAttrib(m_vertexArray, 1);

        glCreateTextures(GL_TEXTURE_2D, static_cast<GLsizei>(m_textures.size()), m_textures.data());
        std::vector<uint32_t> image(16 * 16, 0xFF808080u);
        // Immutable storage with a single level counts as complete even under GL's default
        // mipmapping filter, so no sampler state has to be set.
        glTextureStorage2D(m_textures[0], 1, GL_RGBA8, 16, 16);
        glTextureSubImage2D(m_textures[0], 0, 0, 0, 16, 16, GL_BGRA, GL_UNSIGNED_BYTE, image.data());
        glTextureStorage2D(m_textures[1], 1, GL_RGBA8, kSmallTarget, kSmallTarget);
        // Attached but not tested against: depth testing is off by default in GL and nothing here
        // enables it.
        glTextureStorage2D(m_textures[2], 1, GL_DEPTH24_STENCIL8, kSmallTarget, kSmallTarget);
        glCreateFramebuffers(1, &m_framebuffer);
        glNamedFramebufferTexture(m_framebuffer, GL_COLOR_ATTACHMENT0, m_textures[1], 0);
        glNamedFramebufferTexture(m_framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, m_textures[2], 0);
        // One 32-bit BGRA value per pixel, 64 * 64 = 4,096, exactly what glReadPixels in Draw
        // writes.
        m_readBack.resize(kSmallTarget * kSmallTarget);
    }

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    GLuint m_program = 0;
    GLuint m_vertexArray = 0;
    std::array<GLuint, 2> m_buffers{};  // vertices, indices
    std::array<GLuint, 3> m_textures{}; // image, colour target, depth target
    GLuint m_framebuffer = 0;
    std::vector<uint32_t> m_readBack;
};

// Relies on Draw waiting for its own rendering. A batch that takes 5,000 microseconds gives 5 per
// draw.
template <typename Draws> double MicrosecondsPerDraw(Draws& draws)
{
    const auto start = std::chrono::steady_clock::now();
    draws.Draw(kSmallDraws);
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kSmallDraws;
}

// Each iteration times 1,000 draws through the layer, then the same 1,000 straight to
// GL, and reports both per draw, their ratio and the layer's extra microseconds.
void SmallDrawsLayerVersusStraightGL(benchmark::State& state)
{
    LayerSmallDraws layer;
    // Created after the layer and therefore destroyed before it, so its last Leave runs while the
    // layer still exists.
    StraightSmallDraws straight;
    double layerTotal = 0, straightTotal = 0;
    for (auto _ : state) {
        layerTotal += MicrosecondsPerDraw(layer);
        // Enter and Leave stay outside the timed call, so switching contexts is not charged to the
        // straight side.
        straight.Enter();
        straightTotal += MicrosecondsPerDraw(straight);
        straight.Leave();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["layer_us_per_draw"] = layerTotal / iterations;
    state.counters["gl_us_per_draw"] = straightTotal / iterations;
    // The iteration count cancels out, so the totals serve directly. At 3 microseconds against 2
    // the ratio is 1.5 and the extra cost is 1.
    state.counters["layer_over_gl"] = layerTotal / straightTotal;
    state.counters["extra_us_per_draw"] = (layerTotal - straightTotal) / iterations;
    // Doubled because an iteration draws the batch on both sides, 2,000 draws in all.
    state.SetItemsProcessed(state.iterations() * kSmallDraws * 2);
}
BENCHMARK(SmallDrawsLayerVersusStraightGL)->Unit(benchmark::kMillisecond);

} // namespace
