/*
 * Draws single-line text with Direct3D 9 as one textured quad per character. An Init call reserves
 * vertex and index ranges, loads the glyph texture and its text description, and fills the fixed
 * index pattern; the setters then adjust colour, height and background. DrawText turns the
 * characters into screen-space quads using the glyph table and draws them in one call between
 * PushStates and PopStates. The glyph table is shared by measuring and drawing, so both agree on
 * how far a character advances. Initialise before calling SetHeight, because the scale depends on
 * the loaded base height.
 */
#include "Engine/Graphics/Font.h"

#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/FixedFunctionStates.h"
#include "Platform/D3DX9Tex.h"
#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Modules.h"

#include "OverlayStates.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// An 8-bit alpha of 1 becomes about 0.0039 and passes this threshold, so in practice it separates
// a fully transparent background from a visible one.
constexpr float kBackgroundAlphaThreshold = 0.000001f;
constexpr D3DCOLOR kNoColorKey = 0;

// The position carries rhw, so Direct3D takes x and y as screen pixels and skips the transform.
// The field order is the one a vertex format with position, diffuse colour and one texture
// coordinate pair needs. The struct takes 28 bytes, and kVertexSize and kVertexFvf must agree with
// it.
struct TextVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

// Appends to the string without clearing it, so callers pass an empty one. Text mode turns CR LF
// into a single newline on Windows. An empty file still counts as success.
bool ReadTextFile(const std::string& path, std::string& text)
{
    FILE* file = crt::fopen(path.c_str(), "rt");
    if (file == nullptr)
        return false;
    char chunk[4096];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        text.append(chunk, read);
    std::fclose(file);
    return true;
}

} // namespace

Font::Font() = default;

Font::~Font() = default;

// The device is stored first because the texture is created through it. A failed step returns its
// code at once and leaves the buffers unfilled.
HRESULT Font::InitFromFile(IDirect3DDevice9* device, const char* name)
{
    m_pDevice = device;
    HRESULT hr = CreateBuffers();
    if (SUCCEEDED(hr))
        hr = LoadFiles(name);
    if (FAILED(hr))
        return hr;
    FillBuffers();
    return 0;
}

HRESULT Font::InitFromResource(IDirect3DDevice9* device, WORD descriptionId, WORD textureId)
{
    m_pDevice = device;
    HRESULT hr = CreateBuffers();
    if (SUCCEEDED(hr))
        hr = LoadResources(descriptionId, textureId);
    if (FAILED(hr))
        return hr;
    FillBuffers();
    return 0;
}

// The counts must fit what FillBuffers and DrawText write: four vertices and six indices for each
// character of m_Capacity.
HRESULT Font::CreateBuffers()
{
    // The vertices are dynamic because DrawText rewrites them on each call; the indices below are
    // written once, in FillBuffers, and are not.
    m_pVertexRange = CVertexBufferManager::GetInstance()->Allocate(
        static_cast<UINT>(m_VertexCount) * kVertexSize, kVertexFvf, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
        D3DPOOL_DEFAULT, true, "Font");
    m_pIndexRange =
        CIndexBufferManager::GetInstance()->Allocate(static_cast<UINT>(m_IndexCount) * 2, D3DFMT_INDEX16,
                                                     D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "Font");
    return 0;
}

// Needs a texture that was created successfully, so both loaders call it after their check of the
// result.
void Font::CountTexture()
{
    CDeviceManager::GetInstance()->AddLoadedTextureMemory(
        CDeviceManager::GetTextureMemorySize(m_pTexture.Get()));
}

// The name is a path without extension: "small" loads small.tga and small.fnt.
HRESULT Font::LoadFiles(const char* name)
{
    const std::string base = name;
    // One mip level is enough because glyphs are drawn flat on the screen. The managed pool lets
    // Direct3D restore the texture after a device reset, and a colour key of 0 turns colour keying
    // off.
    const HRESULT hr = D3DXCreateTextureFromFileExA(
        m_pDevice, (base + ".tga").c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
        D3DX_DEFAULT, D3DX_DEFAULT, kNoColorKey, nullptr, nullptr, m_pTexture.Receive());
    if (FAILED(hr))
        return hr;
    CountTexture();
    std::string description;
    if (!ReadTextFile(base + ".fnt", description))
        return E_FAIL;
    ParseDescription(description);
    return 0;
}

HRESULT Font::LoadResources(WORD descriptionId, WORD textureId)
{
    // A null name means the executable itself, so both resources must be linked into it and not
    // into a DLL.
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRESULT hr = D3DXCreateTextureFromResourceExA(
        m_pDevice, module, MAKEINTRESOURCEA(textureId), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, kNoColorKey, nullptr, nullptr, m_pTexture.Receive());
    if (FAILED(hr))
        return hr;
    CountTexture();
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(descriptionId), RT_RCDATA);
    // Each step runs only if the one before gave a handle, so a missing resource ends as null data
    // and E_FAIL.
    const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const auto* data = loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (data == nullptr)
        return E_FAIL;
    // Resource data has no terminating zero, so its length comes from SizeofResource. Any CR
    // before a newline stays in the line, where it merely ends the last number.
    ParseDescription(std::string(data, SizeofResource(module, found)));
    return 0;
}

void Font::ParseDescription(const std::string& text)
{
    size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline runs to the end of the text; the next start then lies past
        // the end and stops the loop.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Lines are read into a buffer of 1024 bytes: longer ones are cut.
        const std::string line = text.substr(start, std::min(end - start, kMaxLineLength));
        ParseLine(line.c_str());
        // Moves past the whole line, so the cut part of a long line is dropped and not parsed as a
        // line of its own.
        start = end + 1;
    }
}

// Takes the "common" and "char" lines and ignores the rest. Fields are stored only if each one was
// read, so a partly matching line changes nothing. A "chars count=" line also passes the
// four-letter test, but fails at the "id" that the format expects.
void Font::ParseLine(const char* line)
{
    if (std::strncmp(line, "comm", 4) == 0) {
        unsigned lineHeight = 0, base = 0, scaleW = 0, scaleH = 0;
        int pages = 0;
        if (std::sscanf(line, "common lineHeight=%u base=%u scaleW=%u scaleH=%u pages=%i", &lineHeight, &base,
                        &scaleW, &scaleH, &pages) == 5) {
            m_LineHeight = lineHeight;
            // The stored base is 6 less than the one in the description: base=26 gives 20, which
            // also becomes the starting text height.
            m_Base = base - 6;
            m_TextureWidth = scaleW;
            m_TextureHeight = scaleH;
            m_Height = static_cast<float>(m_Base);
        }
    } else if (std::strncmp(line, "char", 4) == 0) {
        int id = 0, x = 0, y = 0, width = 0, height = 0, xOffset = 0, yOffset = 0, advance = 0, page = 0;
        if (std::sscanf(line,
                        "char id=%i x=%i y=%i width=%i height=%i xoffset=%i yoffset=%i xadvance=%i page=%i",
                        &id, &x, &y, &width, &height, &xOffset, &yOffset, &advance, &page) == 9 &&
            id >= 0 && id <= 255) {
            // The texture size comes from the "common" line, so that line must stand before the
            // "char" lines.
            const auto scaleW = static_cast<float>(m_TextureWidth);
            const auto scaleH = static_cast<float>(m_TextureHeight);
            // Texture positions and sizes become fractions of the texture, while the other fields
            // stay in pixels. With scaleW=256, x=64 and width=16 give u=0.25 and du=0.0625. A
            // yoffset of 9 is stored as 2. A repeated id replaces the earlier glyph.
            m_Glyphs[static_cast<size_t>(id)] = {
                static_cast<float>(x) / scaleW,     static_cast<float>(y) / scaleH,
                static_cast<float>(width) / scaleW, static_cast<float>(height) / scaleH,
                static_cast<float>(width),          static_cast<float>(height),
                static_cast<float>(xOffset),        static_cast<float>(yOffset - 7),
                static_cast<float>(advance)};
        }
    }
}

// Gives the vertices a defined start; DrawText later overwrites those it uses. The indices are
// final and serve any text, since quad n always uses vertices 4n to 4n+3.
void Font::FillBuffers()
{
    const D3DCOLOR color = BinaryFont::ToVertexColor(m_TextColor);
    auto* vertices = reinterpret_cast<TextVertex*>(m_pVertexRange->GetData());
    for (int32_t i = 0; i < m_VertexCount; ++i)
        vertices[i] = {0.0f, 0.0f, 0.0f, 1.0f, color, 0.0f, 0.0f};
    auto* indices = reinterpret_cast<uint16_t*>(m_pIndexRange->GetData());
    for (int32_t quad = 0; quad < m_Capacity; ++quad) {
        // Quad 1 gets 4, 5, 6 and 5, 7, 6: two triangles over corners stored as top left, top
        // right, bottom left, bottom right. Indices have 16 bits, so m_Capacity must not exceed
        // 16384.
        const auto first = static_cast<uint16_t>(4 * quad);
        const uint16_t pattern[6] = {first,
                                     static_cast<uint16_t>(first + 1),
                                     static_cast<uint16_t>(first + 2),
                                     static_cast<uint16_t>(first + 1),
                                     static_cast<uint16_t>(first + 3),
                                     static_cast<uint16_t>(first + 2)};
        std::memcpy(indices + 6 * quad, pattern, sizeof(pattern));
    }
}

// Takes effect with the next DrawText, which reads the colour afresh.
void Font::SetColor(float red, float green, float blue, float alpha)
{
    m_TextColor = D3DXCOLOR(red, green, blue, alpha);
}

// With a stored base of 20, a height of 30 gives a scale of 1.5. Loading a description resets
// m_Height but not m_Scale, so call this after Init.
void Font::SetHeight(float height)
{
    m_Height = height;
    m_Scale = height / static_cast<float>(m_Base);
}

// Splits an ARGB value into fractions: 0x80FF0000 becomes red 1.0 with an alpha of about 0.502.
void Font::SetBackgroundColor(D3DCOLOR color)
{
    m_BackgroundColor = D3DXCOLOR(
        static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
        static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>((color >> 24) & 0xFF) / 255.0f);
}

// Adds the unscaled advances and scales once at the end, cutting the fraction: advances 10, 7 and
// 8 at scale 1.5 give 37. The text must not be null; an empty one gives 0.
UINT Font::GetTextWidth(const char* text) const
{
    float width = 0.0f;
    // The cast to uint8_t keeps characters above 127 from becoming negative indices. Advances are
    // parsed as whole numbers, so the cut to an integer loses nothing.
    for (const char* c = text; *c != '\0'; ++c)
        width = static_cast<float>(static_cast<int64_t>(width + m_Glyphs[static_cast<uint8_t>(*c)].advance));
    return static_cast<UINT>(width * m_Scale);
}

// The alignments are fractions of the text size: 0 starts at the point, 0.5 centres on it and 1
// ends there. At x=400, a text 100 wide with alignX 0.5 starts at 350.
void Font::DrawTextAligned(UINT x, UINT y, float alignX, float alignY, const char* text)
{
    DrawText(static_cast<UINT>(static_cast<float>(x) - static_cast<float>(GetTextWidth(text)) * alignX),
             static_cast<UINT>(static_cast<float>(y) - m_Height * alignY), text);
}

void Font::DrawText(UINT x, UINT y, const char* text)
{
    if (m_pDevice == nullptr || m_pVertexRange == nullptr)
        return;
    // The background goes first so that the text lies over it, and before PushStates because
    // DrawRect saves and restores states itself. Text at 100, 50 that is 80 wide and 20 high gets
    // the rectangle 98, 49 to 182, 71.
    if (m_BackgroundColor.a > kBackgroundAlphaThreshold)
        DrawRect(m_pDevice, static_cast<int32_t>(x) - 2, static_cast<int32_t>(y) - 1,
                 static_cast<int32_t>(x + GetTextWidth(text)) + 2,
                 static_cast<int32_t>(static_cast<float>(y) + m_Height + 1.0f), m_BackgroundColor.r,
                 m_BackgroundColor.g, m_BackgroundColor.b, m_BackgroundColor.a);
    // The range holds m_Capacity characters; the rest of a longer text is not drawn.
    const auto length =
        static_cast<UINT>(std::min<size_t>(std::strlen(text), static_cast<size_t>(m_Capacity)));
    if (length == 0)
        return;
    const D3DCOLOR color = BinaryFont::ToVertexColor(m_TextColor);
    auto* vertices = reinterpret_cast<TextVertex*>(m_pVertexRange->GetData());
    float pen = static_cast<float>(x);
    const auto top0 = static_cast<float>(y);
    for (UINT i = 0; i < length; ++i) {
        const TGlyph& g = m_Glyphs[static_cast<uint8_t>(text[i])];
        // Offsets and sizes scale together and the pen keeps its fraction. With the pen at 100,
        // scale 1.5, xOffset 2 and width 10, the quad runs from 103 to 118.
        const float left = pen + g.xOffset * m_Scale;
        const float right = pen + (g.xOffset + g.width) * m_Scale;
        const float top = top0 + g.yOffset * m_Scale;
        const float bottom = top0 + (g.yOffset + g.height) * m_Scale;
        // The corner order must match the index pattern from FillBuffers.
        TextVertex* quad = vertices + 4 * i;
        quad[0] = {left, top, 0.0f, 1.0f, color, g.u, g.v};
        quad[1] = {right, top, 0.0f, 1.0f, color, g.u + g.du, g.v};
        quad[2] = {left, bottom, 0.0f, 1.0f, color, g.u, g.v + g.dv};
        quad[3] = {right, bottom, 0.0f, 1.0f, color, g.u + g.du, g.v + g.dv};
        pen += g.advance * m_Scale;
    }
    CDeviceManager* manager = CDeviceManager::GetInstance();
    // Must be paired with the PopStates at the end, so nothing in between may return early.
    manager->PushStates();
    // The byte offset places this range's first vertex at index 0, which is why the indices can
    // count from 0 in a shared buffer.
    m_pDevice->SetStreamSource(0, m_pVertexRange->GetBuffer(), m_pVertexRange->GetOffset(), kVertexSize);
    m_pDevice->SetIndices(m_pIndexRange->GetBuffer());
    manager->SetVertexShader(nullptr);
    manager->SetFVF(kVertexFvf);
    manager->SetTexture(0, m_pTexture.Get());
    manager->SetTexture(1, nullptr);
    manager->SetTexture(2, nullptr);
    SetTextStates();
    // Five characters use 20 vertices and 10 triangles; the rest of the range is not drawn.
    m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * length, m_pIndexRange->GetStartIndex(),
                                    2 * length);
    manager->PopStates();
}

// Overwrites device states without saving them, so it belongs between PushStates and PopStates.
void Font::SetTextStates()
{
    // Texture x vertex colour, alpha-tested and blended, without depth or fog.
    static constexpr FixedFunctionState kModulatedStage[] = {
        StageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), StageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
        StageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), StageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
        StageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), StageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
    };
    // Passes alpha above 0 only, so fully transparent pixels of a glyph quad are discarded before
    // blending.
    static constexpr FixedFunctionState kAlphaTest[] = {
        RenderState(D3DRS_ALPHATESTENABLE, TRUE),
        RenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER),
        RenderState(D3DRS_ALPHAREF, 0),
    };
    static constexpr FixedFunctionState kNoFogVertexColour[] = {
        RenderState(D3DRS_FOGENABLE, FALSE),
        RenderState(D3DRS_COLORVERTEX, TRUE),
    };
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    ApplyFixedFunctionStates(manager, kModulatedStage);
    ApplyFixedFunctionStates(manager, OverlayStates::kUpperStagesOff);
    ApplyFixedFunctionStates(manager, kAlphaTest);
    ApplyFixedFunctionStates(manager, OverlayStates::kAlphaBlending);
    ApplyFixedFunctionStates(manager, OverlayStates::kNoCullNoDepthTest);
    ApplyFixedFunctionStates(manager, kNoFogVertexColour);
}
