// DXUtil::DrwaRect: the screen rectangle drawn from shared buffer ranges.
#include "Engine/Graphics/DXUtil.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/FixedFunctionStates.h"
#include "Engine/Graphics/ManagedBuffer.h"

#include "OverlayStates.h"
#include <array>
#include <cstring>
#include <memory>

namespace DXUtil {

namespace {

constexpr const char* kRangeLabel = "DXUtil::DrwaRect";
// Corners are numbered top left, top right, bottom left, bottom right, as WriteQuad stores them,
// so these triangles share the edge from 1 to 2.
constexpr std::array<WORD, 6> kQuadIndices = {0, 1, 2, 1, 3, 2};

// The ranges live for the rest of the process; a range whose buffer manager has been
// destroyed (the final clean-up) has no buffer any more and is made again.
struct TQuadRanges {
    std::shared_ptr<CManagedVertexBuffer> vertices;
    std::shared_ptr<CManagedIndexBuffer> indices;

    // The index pattern is fixed and written once per allocation, while the vertices depend on the
    // size and are left to WriteQuad.
    void Allocate()
    {
        vertices = CVertexBufferManager::GetInstance()->Allocate(
            4 * sizeof(TScreenTexVertex), kScreenTexVertexFVF, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
            D3DPOOL_DEFAULT, true, kRangeLabel);
        indices = CIndexBufferManager::GetInstance()->Allocate(
            sizeof(kQuadIndices), D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, kRangeLabel);
        std::memcpy(indices->GetData(), kQuadIndices.data(), sizeof(kQuadIndices));
    }

    bool HasBuffers() { return vertices->GetBuffer() != nullptr && indices->GetBuffer() != nullptr; }
};

// The ranges are created at the first use. A later loss of their buffers is not seen here, since
// the pointers stay set; DrwaRect checks for it.
TQuadRanges& QuadRanges()
{
    static TQuadRanges ranges;
    if (!ranges.vertices)
        ranges.Allocate();
    return ranges;
}

void WriteQuad(CManagedVertexBuffer& range, UINT width, UINT height)
{
    // A width of 640 runs from -0.5 to 639.5, the half-pixel shift that puts texels on pixel
    // centres when the texture has the same size.
    const float right = static_cast<float>(width) - 0.5f;
    const float bottom = static_cast<float>(height) - 0.5f;
    const std::array<TScreenTexVertex, 4> quad = {{
        {-0.5f, -0.5f, 0.0f, 1.0f, 0.0f, 0.0f},
        {right, -0.5f, 0.0f, 1.0f, 1.0f, 0.0f},
        {-0.5f, bottom, 0.0f, 1.0f, 0.0f, 1.0f},
        {right, bottom, 0.0f, 1.0f, 1.0f, 1.0f},
    }};
    std::memcpy(range.GetData(), quad.data(), sizeof(quad));
}

void SetQuadStates(CDeviceManager& states)
{
    // The texture as it is, blended over the screen.
    static constexpr FixedFunctionState kTextureStage[] = {
        StageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), StageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
        StageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), StageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
        StageState(0, D3DTSS_TEXCOORDINDEX, 0),
    };
    static constexpr FixedFunctionState kWhiteAmbient[] = {
        RenderState(D3DRS_COLORVERTEX, FALSE),
        RenderState(D3DRS_AMBIENT, 0xFFFFFFFF),
    };
    ApplyFixedFunctionStates(states, kTextureStage);
    OverlayStates::ApplyRectangleStates(states);
    // Applied last, so these two values hold whatever the rectangle states set before.
    ApplyFixedFunctionStates(states, kWhiteAmbient);
}

} // namespace

// No states are pushed or popped here, so what this call sets stays in the device manager
// afterwards.
void DrwaRect(IDirect3DDevice9* device, UINT width, UINT height, IDirect3DBaseTexture9* texture)
{
    if (device == nullptr)
        return;
    TQuadRanges& ranges = QuadRanges();
    WriteQuad(*ranges.vertices, width, height);
    if (!ranges.HasBuffers()) {
        // New ranges start without the quad, so it is written a second time; if they have no
        // buffers either, the draw is skipped.
        ranges.Allocate();
        WriteQuad(*ranges.vertices, width, height);
        if (!ranges.HasBuffers())
            return;
    }

    device->SetStreamSource(0, ranges.vertices->GetBuffer(), ranges.vertices->GetOffset(),
                            sizeof(TScreenTexVertex));
    device->SetIndices(ranges.indices->GetBuffer());
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    manager.SetFVF(kScreenTexVertexFVF);
    manager.SetVertexShader(nullptr);
    manager.SetTexture(0, texture);
    manager.SetTexture(1, nullptr);
    manager.SetTexture(2, nullptr);
    SetQuadStates(manager);
    // The base vertex is 0 because SetStreamSource already received the range's offset.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, ranges.indices->GetStartIndex(), 2);
}

} // namespace DXUtil
