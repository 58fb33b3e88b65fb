// A list of strings drawn with a BinaryFont: each string has a screen position, colour
// and scale; the list is laid out once into glyph quads in a shared dynamic vertex
// range and drawn with one indexed call, until it is cleared.
//
// Quads use pre-transformed vertices (screen pixels) and 16-bit indices, so one list
// draws at most kMaxQuads glyphs; glyphs beyond are not drawn. Main thread only.
#pragma once

#include "Engine/Graphics/ManagedBuffer.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BinaryFont;
class CDeviceManager;

class CachedText {
public:
    static constexpr DWORD kVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1; // 0x144
    static constexpr UINT kVertexSize = 28;
    static constexpr int32_t kMaxQuads = 16384; // 65,536 vertices: the reach of 16-bit indices
    static constexpr int32_t kCapacityHeadroom = 1000;
    static constexpr int32_t kNoClip = INT_MIN;

    struct TTextEntry {
        std::string text;
        float x;
        float y;
        D3DXCOLOR color;
        float scale;
    };

    // One pre-transformed, textured vertex.
    struct TVertex {
        float x, y, z, rhw;
        D3DCOLOR color;
        float u, v;
    };

    CachedText();
    CachedText(const CachedText&) = delete;
    CachedText& operator=(const CachedText&) = delete;
    ~CachedText();

    void SetFont(BinaryFont* font) { m_pFont = font; }
    BinaryFont* GetFont() const { return m_pFont; }

    // Appends the text at (floor(x) + 0.5, floor(y) + 0.5); returns its width,
    // truncated. Texts added after a build wait for the next Clear and build. The text
    // is copied into storage kept from earlier lists: a list refilled every frame with
    // texts no longer than before allocates nothing.
    int32_t AddText(std::string_view text, float x, float y, const D3DXCOLOR& color, float scale);
    // AddText moved by the text's width x alignX and line height x scale x alignY:
    // (0, 0) puts the top-left corner at (x, y), (1, 1) the bottom-right one.
    int32_t AddTextAligned(std::string_view text, float x, float y, float alignX, float alignY,
                           const D3DXCOLOR& color, float scale);
    // The width of the text at the scale, kerning included.
    float MeasureText(std::string_view text, float scale) const;
    // Removes every text; buffers and capacity stay, and so does the texts' storage.
    void Clear();
    // Builds the quads when needed and draws them with one indexed call.
    void Draw();
    // The build step of Draw without the drawing.
    void Build();

    void SetCapacity(int32_t characters);
    void CreateBuffers(int32_t characters);
    void FillIndices();

    void SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetInnerClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void DisableLinearFiltering() { m_bLinearFiltering = false; }

    // Outcode of a point: 8 left of, 4 right of, plus 2 above, 1 below the rectangle.
    int GetClipCode(const D3DXVECTOR2& point) const;
    int GetInnerClipCode(const D3DXVECTOR2& point) const;
    bool IsQuadVisible(const D3DXVECTOR2* corners) const;

    const std::vector<TTextEntry>& GetTexts() const { return m_Texts; }
    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetTotalCharacters() const { return m_TotalCharacters; }
    int32_t GetQuadCount() const { return m_QuadCount; }
    bool IsBuilt() const { return m_bBuilt; }
    bool IsLinearFiltering() const { return m_bLinearFiltering; }
    // The vertices of the last build, m_QuadCount x 4; empty before buffers exist.
    const TVertex* GetVertices() const;

private:
    struct TRect {
        int32_t left;
        int32_t right;
        int32_t top;
        int32_t bottom;
    };

    void Rebuild();
    // Writes the quads of one entry from the slot m_QuadCount on.
    void LayOut(const TTextEntry& entry, TVertex* vertices);
    void SetStates();
    static int ClipCode(const TRect& rect, const D3DXVECTOR2& point);

    std::vector<TTextEntry> m_Texts;
    // The strings of cleared entries, kept with their capacity for the next AddTexts;
    // the last one is the first entry's of the cleared list, so a list refilled alike
    // gets each text back in the string it had.
    std::vector<std::string> m_SpareTexts;
    std::shared_ptr<CManagedVertexBuffer> m_pVertexRange;
    std::shared_ptr<CManagedIndexBuffer> m_pIndexRange;
    IDirect3DDevice9* m_pDevice = nullptr;
    CDeviceManager* m_pDeviceManager = nullptr;
    int32_t m_VertexCapacity = 0;
    int32_t m_IndexCount = 0;
    int32_t m_Capacity = 0;
    BinaryFont* m_pFont = nullptr;
    int32_t m_TotalCharacters = 0;
    bool m_bBuilt = false;
    int32_t m_QuadCount = 0;
    TRect m_ClipRect{kNoClip, kNoClip, kNoClip, kNoClip};
    TRect m_InnerClipRect{kNoClip, kNoClip, kNoClip, kNoClip};
    bool m_bLinearFiltering = true;
};
