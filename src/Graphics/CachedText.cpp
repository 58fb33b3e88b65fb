/*
 * Queues strings with a position, colour and scale, and turns them into textured screen quads
 * drawn in one indexed call. Adding text records an entry and counts its characters; the first
 * draw after a clear sizes the buffer ranges, lays the glyphs out through the font and marks the
 * result as built, so later draws reuse the vertices. Quads outside the clip rectangle are dropped
 * during layout, which means a changed rectangle takes effect at the next rebuild. Clearing keeps
 * the strings' storage for the following round of text.
 */
#include "Engine/Graphics/CachedText.h"

#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/FixedFunctionStates.h"

#include "OverlayStates.h"
#include <algorithm>
#include <cmath>
#include <cstring>

CachedText::CachedText() = default;

CachedText::~CachedText() = default;

// The start is snapped to a whole pixel plus one half, so x = 10.7 becomes 10.5, which at scale 1
// suits Direct3D 9's half-pixel rule. The result is the scaled text width, cut to a whole number.
int32_t CachedText::AddText(std::string_view text, float x, float y, const D3DXCOLOR& color, float scale)
{
    std::string stored;
    if (!m_SpareTexts.empty()) {
        stored = std::move(m_SpareTexts.back());
        m_SpareTexts.pop_back();
    }
    stored.assign(text);
    m_Texts.push_back({std::move(stored), std::floor(x) + 0.5f, std::floor(y) + 0.5f, color, scale});
    // Bytes without a glyph count too, so the total is an upper bound on the quads LayOut can
    // produce.
    m_TotalCharacters += static_cast<int32_t>(text.size());
    return static_cast<int32_t>(MeasureText(text, scale));
}

// Alignment is the share of the text's size that lies before the given point: with x = 100, a
// width of 40 and alignX 0.5 the text starts at 80, and alignX 1 starts it at 60.
int32_t CachedText::AddTextAligned(std::string_view text, float x, float y, float alignX, float alignY,
                                   const D3DXCOLOR& color, float scale)
{
    const float lineHeight = m_pFont != nullptr ? static_cast<float>(m_pFont->GetLineHeight()) : 0.0f;
    return AddText(text, x - MeasureText(text, scale) * alignX, y - lineHeight * scale * alignY, color,
                   scale);
}

float CachedText::MeasureText(std::string_view text, float scale) const
{
    if (m_pFont == nullptr)
        return 0.0f;
    float width = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        const BinaryFont::TGlyph& glyph = m_pFont->GetGlyph(static_cast<uint8_t>(text[i]));
        if (!glyph.defined)
            continue;
        // Kerning belongs to the left glyph and is looked up by the next character. Two glyphs
        // advancing 8 with a pair value of -1, at scale 2, measure (8 - 1) * 2 + 8 * 2 = 30.
        float kern = 0.0f;
        if (i + 1 < text.size()) {
            const auto pair = glyph.kerning.find(static_cast<uint8_t>(text[i + 1]));
            if (pair != glyph.kerning.end())
                kern = static_cast<float>(pair->second);
        }
        width += (glyph.advance + kern) * scale;
    }
    return width;
}

void CachedText::Clear()
{
    // Last entry first, so that the first entry's string ends up on top.
    for (auto entry = m_Texts.rbegin(); entry != m_Texts.rend(); ++entry)
        m_SpareTexts.push_back(std::move(entry->text));
    m_Texts.clear();
    m_TotalCharacters = 0;
    m_bBuilt = false;
}

void CachedText::Build()
{
    // The cap matches the one in CreateBuffers; without it, text longer than kMaxQuads would ask
    // for new buffers at each rebuild.
    const int32_t needed = std::min(m_TotalCharacters, kMaxQuads);
    if (m_pVertexRange == nullptr || m_Capacity < needed)
        SetCapacity(m_TotalCharacters + kCapacityHeadroom);
    Rebuild();
    m_bBuilt = true;
}

void CachedText::Draw()
{
    if (m_TotalCharacters == 0)
        return;
    // CreateBuffers, reached through Build, fills in the device pointers and ranges used below, so
    // this comes before them.
    if (!m_bBuilt)
        Build();
    m_pDeviceManager->PushStates();
    SetStates();
    m_pDeviceManager->SetTexture(0, m_pFont != nullptr ? m_pFont->GetTexture() : nullptr);
    m_pDeviceManager->SetTexture(1, nullptr);
    m_pDeviceManager->SetTexture(2, nullptr);
    // The range's offset is applied to the stream, so the indices count from the range's first
    // vertex and the base vertex stays 0.
    m_pDevice->SetStreamSource(0, m_pVertexRange->GetBuffer(), m_pVertexRange->GetOffset(), kVertexSize);
    m_pDevice->SetIndices(m_pIndexRange->GetBuffer());
    m_pDeviceManager->SetFVF(kVertexFvf);
    m_pDeviceManager->SetVertexShader(nullptr);
    m_pDeviceManager->SetPixelShader(nullptr);
    m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(m_QuadCount) * 4,
                                    m_pIndexRange->GetStartIndex(), static_cast<UINT>(m_QuadCount) * 2);
    m_pDeviceManager->PopStates();
}

void CachedText::SetStates()
{
    // Vertex colour x font texture on stage 0, blended over the scene.
    static constexpr FixedFunctionState kTextStates[] = {
        StageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE),
        StageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE),
        StageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
        StageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
        StageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
        StageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
        StageState(0, D3DTSS_TEXCOORDINDEX, 0),
        StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE),
    };
    static constexpr FixedFunctionState kBlendedText[] = {
        RenderState(D3DRS_LIGHTING, FALSE),
        RenderState(D3DRS_ALPHABLENDENABLE, TRUE),
        RenderState(D3DRS_ALPHATESTENABLE, TRUE),
        RenderState(D3DRS_FOGENABLE, FALSE),
        RenderState(D3DRS_COLORVERTEX, TRUE),
        RenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
        RenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
    };
    CDeviceManager& manager = *m_pDeviceManager;
    ApplyFixedFunctionStates(manager, kTextStates);
    ApplyFixedFunctionStates(manager, OverlayStates::kUpperStagesOff);
    ApplyFixedFunctionStates(manager, kBlendedText);
    const DWORD filter = m_bLinearFiltering ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    manager.SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    manager.SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    manager.SetSamplerState(0, D3DSAMP_MIPFILTER, filter);
}

void CachedText::SetCapacity(int32_t characters)
{
    CreateBuffers(characters);
}

void CachedText::CreateBuffers(int32_t characters)
{
    // 16-bit indices reach 65536 vertices, or 16384 quads of four, which limits how high kMaxQuads
    // can go.
    const int32_t capacity = std::min(characters, kMaxQuads);
    m_pDeviceManager = CDeviceManager::GetInstance();
    m_pDevice = m_pDeviceManager->GetDevice();
    m_Capacity = capacity;
    m_VertexCapacity = 4 * capacity;
    m_IndexCount = 6 * capacity;
    if (capacity <= 0)
        return;
    m_pVertexRange = CVertexBufferManager::GetInstance()->Allocate(
        static_cast<UINT>(capacity) * 4 * kVertexSize, kVertexFvf, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
        D3DPOOL_DEFAULT, true, "CachedText");
    m_pIndexRange =
        CIndexBufferManager::GetInstance()->Allocate(static_cast<UINT>(capacity) * 12, D3DFMT_INDEX16,
                                                     D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "CachedText");
    FillIndices();
}

void CachedText::FillIndices()
{
    if (m_pIndexRange == nullptr)
        return;
    auto* indices = reinterpret_cast<uint16_t*>(m_pIndexRange->GetData());
    for (int32_t quad = 0; quad < m_Capacity; ++quad) {
        // Quad 2 starts at vertex 8 and gets 8, 9, 10, 10, 11, 8: two triangles sharing a
        // diagonal. The pattern depends on position alone, so it stays valid for whatever text is
        // laid out later.
        const auto first = static_cast<uint16_t>(4 * quad);
        const uint16_t pattern[6] = {first,
                                     static_cast<uint16_t>(first + 1),
                                     static_cast<uint16_t>(first + 2),
                                     static_cast<uint16_t>(first + 2),
                                     static_cast<uint16_t>(first + 3),
                                     first};
        std::memcpy(indices + 6 * quad, pattern, sizeof(pattern));
    }
}

void CachedText::Rebuild()
{
    m_QuadCount = 0;
    if (m_pVertexRange == nullptr)
        return;
    auto* vertices = reinterpret_cast<TVertex*>(m_pVertexRange->GetData());
    for (const TTextEntry& entry : m_Texts)
        LayOut(entry, vertices);
}

void CachedText::LayOut(const TTextEntry& entry, TVertex* vertices)
{
    if (m_pFont == nullptr)
        return;
    const D3DCOLOR color = BinaryFont::ToVertexColor(entry.color);
    const float scale = entry.scale;
    // The pen runs in unscaled font units and scale is applied on output: with x = 10.5, pen 8,
    // offset 1, kerning -1 and scale 2, the glyph's left edge is 10.5 + 8 * 2 = 26.5.
    float pen = 0.0f;
    const BinaryFont::TGlyph* previous = nullptr;
    for (const char c : entry.text) {
        const auto code = static_cast<uint8_t>(c);
        const BinaryFont::TGlyph& glyph = m_pFont->GetGlyph(code);
        if (!glyph.defined)
            continue;
        float kern = 0.0f;
        if (previous != nullptr) {
            const auto pair = previous->kerning.find(code);
            if (pair != previous->kerning.end())
                kern = static_cast<float>(pair->second);
        }
        const float left = entry.x + (pen + glyph.xOffset + kern) * scale;
        const float top = entry.y + glyph.yOffset * scale;
        const float right = left + glyph.width * scale;
        const float bottom = top + glyph.height * scale;
        pen += kern + glyph.advance;
        // Skipped characters leave this unchanged, so kerning is taken between the defined glyphs
        // on either side.
        previous = &glyph;
        // Full lists keep their first quads: the indices reach no further.
        if (m_QuadCount >= m_Capacity)
            continue;
        const D3DXVECTOR2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        TVertex* quad = vertices + 4 * m_QuadCount;
        for (int k = 0; k < 4; ++k) {
            const D3DXVECTOR2 uv = glyph.texCoords[k];
            quad[k] = {corners[k].x, corners[k].y, 0.0f, 1.0f, color, uv.x, uv.y};
        }
        // An invisible quad has been written but is not counted, so the next glyph overwrites it.
        if (IsQuadVisible(corners))
            ++m_QuadCount;
    }
}

const CachedText::TVertex* CachedText::GetVertices() const
{
    return m_pVertexRange != nullptr ? reinterpret_cast<const TVertex*>(m_pVertexRange->GetData(false))
                                     : nullptr;
}

void CachedText::SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // TRect stores left, right, top, bottom, unlike the parameter order.
    m_ClipRect = {left, right, top, bottom};
}

void CachedText::SetInnerClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_InnerClipRect = {left, right, top, bottom};
}

// Bits 8 and 4 mean left and right, 2 and 1 above and below; 0 is inside, edges included. For a
// rectangle from 0 to 100 both ways, point (120, -5) gives 4 | 2 = 6.
int CachedText::ClipCode(const TRect& rect, const D3DXVECTOR2& point)
{
    int code = 0;
    if (point.x < static_cast<float>(rect.left))
        code |= 8;
    else if (point.x > static_cast<float>(rect.right))
        code |= 4;
    if (point.y < static_cast<float>(rect.top))
        code |= 2;
    else if (point.y > static_cast<float>(rect.bottom))
        code |= 1;
    return code;
}

int CachedText::GetClipCode(const D3DXVECTOR2& point) const
{
    return ClipCode(m_ClipRect, point);
}

int CachedText::GetInnerClipCode(const D3DXVECTOR2& point) const
{
    return ClipCode(m_InnerClipRect, point);
}

bool CachedText::IsQuadVisible(const D3DXVECTOR2* corners) const
{
    if (m_ClipRect.left == kNoClip)
        return true;
    const int first = GetClipCode(corners[0]);
    bool allEqual = true;
    for (int k = 1; k < 4; ++k)
        allEqual = allEqual && GetClipCode(corners[k]) == first;
    // Four equal codes decide at once: 0 is wholly inside, another value wholly beyond the same
    // side. With mixed codes the quad is kept whole if its four corners lie within the inner
    // rectangle and dropped otherwise, since glyphs are not cut.
    if (allEqual)
        return first == 0;
    for (int k = 0; k < 4; ++k)
        if (GetInnerClipCode(corners[k]) != 0)
            return false;
    return true;
}
