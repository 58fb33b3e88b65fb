// The gl backend on Mesa's llvmpipe: draws per second of a 1,000-triangle mesh with
// a state change between draws, the frame time of a 1280x720 textured quad
// (clear, draw, present), and the heap allocations of a draw whose states did not
// change (must be 0). Run with LP_NUM_THREADS set as in CI for comparable figures.
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3DX9Math.h"

#include "support/AllocationCounter.h"
#include "support/GLBenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct MeshVertex {
    float x, y, z;
    D3DCOLOR color;
};
constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct QuadVertex {
    float x, y, z, rhw;
    float u, v;
};
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

using BenchSupport::GLBenchDevice;

// A 1,000-triangle grid in a vertex and an index buffer, bound with its FVF.
struct Mesh {
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;

    explicit Mesh(IDirect3DDevice9* device)
    {
        constexpr UINT kColumns = 25, kRows = 20; // 25 x 20 cells x 2 = 1,000 triangles
        std::vector<MeshVertex> grid;
        for (UINT y = 0; y <= kRows; ++y)
            for (UINT x = 0; x <= kColumns; ++x)
                grid.push_back({x / static_cast<float>(kColumns) * 2 - 1,
                                y / static_cast<float>(kRows) * 2 - 1, 2.0f,
                                0xFF000000u | (x * 10) << 16 | (y * 12) << 8});
        std::vector<WORD> list;
        for (UINT y = 0; y < kRows; ++y)
            for (UINT x = 0; x < kColumns; ++x) {
                const auto at = [](UINT cx, UINT cy) { return static_cast<WORD>(cy * (kColumns + 1) + cx); };
                list.insert(list.end(), {at(x, y), at(x, y + 1), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1),
                                         at(x + 1, y)});
            }
        void* data = nullptr;
        device->CreateVertexBuffer(static_cast<UINT>(grid.size() * sizeof(MeshVertex)), D3DUSAGE_WRITEONLY,
                                   kMeshFvf, D3DPOOL_MANAGED, &vertices, nullptr);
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
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        D3DXMATRIX projection;
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 0.5f, 100.0f);
        device->SetTransform(D3DTS_PROJECTION, &projection);
    }
    ~Mesh()
    {
        vertices->Release();
        indices->Release();
    }
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    static constexpr UINT kVertices = 26 * 21;
    static constexpr UINT kTriangles = 1000;
};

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
            D3DXMatrixTranslation(&world, 0.001f * static_cast<float>(++frame % 100), 0, 0);
            device->SetTransform(D3DTS_WORLD, &world); // a changed value between the draws
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, Mesh::kVertices, 0, Mesh::kTriangles);
        }
        bench.Finish();
    }
    device->EndScene();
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
    for (UINT y = 0; y < 256; ++y)
        for (UINT x = 0; x < 256; ++x)
            static_cast<D3DCOLOR*>(locked.pBits)[y * locked.Pitch / 4 + x] = 0xFF000000u | x << 16 | y << 8;
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetFVF(kQuadFvf);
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
    const uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state)
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, Mesh::kVertices, 0, 10);
    BenchSupport::ReportAllocations(state, before);
    bench.Finish();
    device->EndScene();
}
BENCHMARK(UnchangedStateDraw);

} // namespace
