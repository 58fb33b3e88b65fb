/*
 * Checks how the device judges draw calls against what is bound: vertex and index ranges, the open
 * scene, vertex declarations, instancing and user-pointer draws. The tests compare the returned
 * HRESULTs and, in several cases, the counters from GetDeviceStats. The buffers are never filled,
 * so only sizes, strides and ranges matter, not vertex data. SetUp leaves a scene open; a test
 * that ends it has to begin another before it can draw.
 */
#include "Platform/D3D9/D3D9TestDevice.h"

namespace {

using D3D9Test::Com;
using D3D9Test::DeviceTest;

// A device with 8 XYZ|DIFFUSE vertices (16 bytes each) in stream 0 and 12 16-bit
// indices bound, inside a scene.
class DrawTest : public DeviceTest {
protected:
    void SetUp() override
    {
        // The base class makes the device that the rest of this method uses, so it goes first.
        DeviceTest::SetUp();
        ASSERT_EQ(device->CreateVertexBuffer(8 * 16, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE,
                                             D3DPOOL_MANAGED, &vertices, nullptr),
                  D3D_OK);
        ASSERT_EQ(device->CreateIndexBuffer(12 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                            &indices, nullptr),
                  D3D_OK);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->SetStreamSource(0, vertices.get(), 0, 16);
        device->SetIndices(indices.get());
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }
    void TearDown() override
    {
        // Buffers hold a reference to their device, so they are released before the base class
        // takes the device down.
        vertices.Reset();
        indices.Reset();
        DeviceTest::TearDown();
    }

    Com<IDirect3DVertexBuffer9> vertices;
    Com<IDirect3DIndexBuffer9> indices;
};

TEST_F(DrawTest, DrawsWithinTheBoundRangesAreCounted)
{
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 2), D3D_OK);  // vertices 2..7
    // A strip of n triangles uses n + 2 vertices: 6 + 2 = 8, exactly the whole buffer.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 6), D3D_OK); // vertices 0..7
    // Four triangles use 4 * 3 = 12 indices, again the whole buffer.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 4), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_LINELIST, 4, 0, 4, 10, 1), D3D_OK); // indices 10, 11
    const auto stats = Platform::GetDeviceStats(device.get());
    EXPECT_EQ(stats.drawCalls, 4u);
    EXPECT_EQ(stats.indexedDrawCalls, 2u);
    // 2 + 6 + 4 + 1 primitives from the four calls above.
    EXPECT_EQ(stats.primitives, 13u);
    EXPECT_EQ(stats.rejectedDrawCalls, 0u);
}

TEST_F(DrawTest, DrawsPastTheBuffersAreRefused)
{
    // The draws run while the table is being initialized, in row order, so the loop below only
    // compares stored results. In the first row 6 + 3 = 9 vertices exceed 8; in the third 10 + 3 =
    // 13 indices exceed 12. Primitive types run from 1 to 6, so 7 is unknown.
    const struct {
        const char* what;
        HRESULT result;
    } cases[] = {
        {"vertices 6..8 of 8", device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 1)},
        {"strip of 7 primitives needs 9 vertices", device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 7)},
        {"indices 10..12 of 12", device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 10, 1)},
        {"vertex range 5..9 of 8", device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 5, 0, 4, 0, 1)},
        {"negative first vertex", device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 1)},
        {"no primitives", device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0)},
        {"unknown primitive type", device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(7), 0, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, D3DERR_INVALIDCALL) << c.what;
    // Every row counts as a rejected draw, even the one with no primitives.
    EXPECT_EQ(Platform::GetDeviceStats(device.get()).rejectedDrawCalls, std::size(cases));
}

TEST_F(DrawTest, DrawsNeedASceneAndVertexInput)
{
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    // Scenes do not nest: ending one that is not open fails, and so does beginning a second one
    // below.
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    // An FVF of 0 leaves the device without a vertex layout.
    device->SetFVF(0);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    // Position takes 12 bytes, the color 4 and the texture coordinate pair 8, against a stride of
    // 16.
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1); // 24 bytes, larger than the stride
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    // Restores a valid layout so that the missing index buffer is the only reason for the refusal
    // below.
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetIndices(nullptr);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 1), D3DERR_INVALIDCALL);
}

TEST_F(DrawTest, DeclarationStreamsAreCheckedEach)
{
    // The position comes from the fixture's buffer in stream 0; stream 1 needs 16 bytes per
    // vertex.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {1, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    Com<IDirect3DVertexDeclaration9> declaration;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    device->SetVertexDeclaration(declaration.get());
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3DERR_INVALIDCALL); // stream 1 unbound

    Com<IDirect3DVertexBuffer9> second;
    // Holds 4 elements against the 8 in stream 0, so the smaller stream sets the limit: 4 points
    // pass and 5 fail.
    ASSERT_EQ(device->CreateVertexBuffer(4 * 16, 0, 0, D3DPOOL_MANAGED, &second, nullptr), D3D_OK);
    device->SetStreamSource(1, second.get(), 0, 16);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 0, 4), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 0, 5), D3DERR_INVALIDCALL); // stream 1 holds 4
    // As instance data stream 1 is only required to be bound.
    device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 2);
    // Stream 0 is drawn as 2 instances and stream 1 advances once per instance. The draw can
    // therefore span 8 vertices although stream 1 has 4 elements.
    device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2), D3D_OK);
}

TEST_F(DrawTest, UserPointerDrawsUnbindStreamZeroAndIndices)
{
    // Four floats per vertex make the 16-byte stride passed to the draws.
    const float triangle[3][4] = {};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 16), D3D_OK);
    Com<IDirect3DVertexBuffer9> stream;
    UINT offset = 0, stride = 0;
    device->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_FALSE(stream);

    const WORD indexData[3] = {0, 1, 2};
    // The first user-pointer draw cleared stream 0, so it is bound again before the indexed
    // variant.
    device->SetStreamSource(0, vertices.get(), 0, 16);
    EXPECT_EQ(
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indexData, D3DFMT_INDEX16, triangle, 16),
        D3D_OK);
    Com<IDirect3DIndexBuffer9> boundIndices;
    device->GetIndices(&boundIndices);
    EXPECT_FALSE(boundIndices);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 16), D3DERR_INVALIDCALL);
    // The refused call with the null pointer is not included in this count.
    EXPECT_EQ(Platform::GetDeviceStats(device.get()).userPointerDrawCalls, 2u);
}

} // namespace
