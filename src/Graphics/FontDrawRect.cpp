// Font::DrawRect: one-colour screen rectangles from ranges kept for the process.
#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/FixedFunctionStates.h"
#include "Engine/Graphics/Font.h"
#include "OverlayStates.h"

namespace {

// Screen pixels with rhw as in the text vertices, but without texture coordinates, since the
// rectangle is coloured by its vertices alone. It takes 20 bytes, which kRectVertexSize must
// match.
struct RectVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};

// Both ranges are made together, so a non-null vertex range means the index range can be read too.
struct RectRanges {
    std::shared_ptr<CManagedVertexBuffer> vertices;
    std::shared_ptr<CManagedIndexBuffer> indices;
};

// Made on first use; made again only when the buffer managers were replaced (their
// ranges then have no buffer to draw from).
RectRanges& GetRectRanges()
{
    // One pair serves all callers; each DrawRect overwrites the same four vertices.
    static RectRanges ranges;
    if (ranges.vertices == nullptr || ranges.vertices->GetBuffer() == nullptr ||
        ranges.indices->GetBuffer() == nullptr) {
        ranges.vertices = CVertexBufferManager::GetInstance()->Allocate(
            4 * Font::kRectVertexSize, Font::kRectVertexFvf, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
            D3DPOOL_DEFAULT, false, "Font::DrawRect");
        // 12 bytes hold six 16-bit indices. They are the same for any rectangle, so they are
        // written only here, when the range is made.
        ranges.indices = CIndexBufferManager::GetInstance()->Allocate(
            12, D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "Font::DrawRect");
        const uint16_t pattern[6] = {0, 1, 2, 1, 3, 2};
        std::copy(pattern, pattern + 6, reinterpret_cast<uint16_t*>(ranges.indices->GetData()));
    }
    return ranges;
}

// Needs saved states around it, like the text states. The lists run in order, so a later one wins
// where two set the same state.
void SetRectStates(CDeviceManager& manager)
{
    // Vertex colour only, blended over the screen.
    static constexpr FixedFunctionState kDiffuseStage[] = {
        StageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1),
        StageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE),
        StageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
        StageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),
    };
    static constexpr FixedFunctionState kVertexColour[] = {RenderState(D3DRS_COLORVERTEX, TRUE)};
    ApplyFixedFunctionStates(manager, kDiffuseStage);
    OverlayStates::ApplyRectangleStates(manager);
    ApplyFixedFunctionStates(manager, kVertexColour);
}

} // namespace

// Corners are in pixels and colours are fractions from 0 to 1. A null device falls back to the
// manager's own.
void Font::DrawRect(IDirect3DDevice9* device, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    float red, float green, float blue, float alpha)
{
    CDeviceManager* manager = CDeviceManager::GetExistingInstance();
    if (device == nullptr && manager != nullptr)
        device = manager->GetDevice();
    // This check comes before GetInstance and the ranges, so without a device nothing is created
    // or changed.
    if (device == nullptr)
        return;
    manager = CDeviceManager::GetInstance();
    RectRanges& ranges = GetRectRanges();
    const D3DCOLOR color = BinaryFont::ToVertexColor(D3DXCOLOR(red, green, blue, alpha));
    const auto l = static_cast<float>(left), t = static_cast<float>(top);
    const auto r = static_cast<float>(right), b = static_cast<float>(bottom);
    auto* vertices = reinterpret_cast<RectVertex*>(ranges.vertices->GetData());
    // Top left, top right, bottom left, bottom right: the order the index pattern expects.
    vertices[0] = {l, t, 0.0f, 1.0f, color};
    vertices[1] = {r, t, 0.0f, 1.0f, color};
    vertices[2] = {l, b, 0.0f, 1.0f, color};
    vertices[3] = {r, b, 0.0f, 1.0f, color};

    // States are saved only after the ranges exist and the vertices are written; the PopStates
    // below must always follow.
    manager->PushStates();
    device->SetStreamSource(0, ranges.vertices->GetBuffer(), ranges.vertices->GetOffset(), kRectVertexSize);
    device->SetIndices(ranges.indices->GetBuffer());
    manager->SetVertexShader(nullptr);
    manager->SetFVF(kRectVertexFvf);
    // Unbinds the three texture stages that DrawText also sets, so no earlier texture stays bound
    // there.
    for (DWORD stage = 0; stage <= 2; ++stage)
        manager->SetTexture(stage, nullptr);
    SetRectStates(*manager);
    // Four vertices and two triangles make the rectangle; the start index finds this range inside
    // its index buffer.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, ranges.indices->GetStartIndex(), 2);
    manager->PopStates();
}
