// A self-contained bitmap font read from a text description ("common" and "char"
// lines) and a separate page image. It draws one line per DrawText call from its own
// buffers, with an optional background rectangle; DrawRect fills a screen rectangle
// with one colour. Main thread only.
#pragma once

#include "Engine/Graphics/ManagedBuffer.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include "Engine/Utils/ComReference.h"
#include <array>
#include <memory>
#include <string>

class Font {
public:
    static constexpr DWORD kVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1; // 0x144
    static constexpr UINT kVertexSize = 28;
    static constexpr DWORD kRectVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE; // 0x44
    static constexpr UINT kRectVertexSize = 20;
    static constexpr size_t kMaxLineLength = 1023;

    struct TGlyph {
        float u, v, du, dv;
        float width, height;
        float xOffset, yOffset;
        float advance;
    };

    Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    // Stores the device, creates the buffers, loads name + ".tga" and name + ".fnt" and
    // fills the buffers; the first failure or 0.
    HRESULT InitFromFile(IDirect3DDevice9* device, const char* name);
    // The same from a texture resource and an RT_RCDATA description resource.
    HRESULT InitFromResource(IDirect3DDevice9* device, WORD descriptionId, WORD textureId);
    HRESULT CreateBuffers();
    HRESULT LoadFiles(const char* name);
    HRESULT LoadResources(WORD descriptionId, WORD textureId);
    // Reads "common" and "char" lines; lines that do not match are skipped.
    void ParseDescription(const std::string& text);
    void FillBuffers();

    void SetColor(float red, float green, float blue, float alpha);
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetBackgroundColor(D3DCOLOR color);
    UINT GetTextWidth(const char* text) const;
    // One line at (x, y); at most kCapacity characters are drawn.
    void DrawText(UINT x, UINT y, const char* text);
    void DrawTextAligned(UINT x, UINT y, float alignX, float alignY, const char* text);

    // Fills the rectangle with one colour on the device, or on the device manager's
    // device when null; nothing without a device.
    static void DrawRect(IDirect3DDevice9* device, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         float red, float green, float blue, float alpha);

    const TGlyph& GetGlyph(uint8_t code) const { return m_Glyphs[code]; }
    UINT GetBase() const { return m_Base; }
    UINT GetLineHeight() const { return m_LineHeight; }
    UINT GetTextureWidth() const { return m_TextureWidth; }
    UINT GetTextureHeight() const { return m_TextureHeight; }
    float GetScale() const { return m_Scale; }
    IDirect3DTexture9* GetTexture() const { return m_pTexture.Get(); }

    static constexpr int32_t kCapacity = 200;

private:
    void ParseLine(const char* line);
    void SetTextStates();
    void CountTexture();

    D3DXCOLOR m_TextColor{1.0f, 1.0f, 1.0f, 1.0f};
    D3DXCOLOR m_BackgroundColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_Scale = 1.0f;
    UINT m_TextureWidth = 0;
    UINT m_TextureHeight = 0;
    UINT m_Base = 0;
    UINT m_LineHeight = 0;
    IDirect3DDevice9* m_pDevice = nullptr;
    ComReference<IDirect3DTexture9> m_pTexture;
    int32_t m_VertexCount = 4 * kCapacity;
    int32_t m_IndexCount = 6 * kCapacity;
    int32_t m_Capacity = kCapacity;
    std::shared_ptr<CManagedVertexBuffer> m_pVertexRange;
    std::shared_ptr<CManagedIndexBuffer> m_pIndexRange;
    std::array<TGlyph, 256> m_Glyphs{};
    float m_Height = 0.0f;
};
