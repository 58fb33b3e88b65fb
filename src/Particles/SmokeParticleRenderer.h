// Draws the live particles of one particle system as textured squares facing the camera,
// blended additively: four vertices a particle at its world position, spread in view
// space by the vertex shader "particle.vsh" by its size, turned by its angle, coloured
// by its grey level and opacity. One draw a frame for at most kMaxParticles particles
// (the first ones of the draw list).
//
// Buffers are made at the first frame with particles; the index data is written once and
// the vertices every frame. The shader and its declaration survive a device reset, the
// buffer ranges are made again by their managers. When the shader cannot be made the
// renderer fails for good and draws nothing from the next frame on.
#pragma once

#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Utils/ComReference.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <array>
#include <memory>
#include <vector>

class CDeviceManager;
struct TParticle;

namespace Storage {
class IStorage;
}

class CSmokeParticleRenderer {
public:
    struct TVertex {
        D3DXVECTOR3 position;
        D3DCOLOR color;
        // The corner's offset in view space.
        float offsetX, offsetY;
        float u, v;
    };
    static_assert(sizeof(TVertex) == 32);
    // The buffer range's vertex format: position, colour and two coordinate pairs.
    static constexpr DWORD kVertexFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
    static constexpr UINT kMaxParticles = 20000;
    static constexpr UINT kCornersPerParticle = 4;
    static constexpr UINT kIndicesPerParticle = 6;
    static constexpr UINT kVertexBufferBytes = kMaxParticles * kCornersPerParticle * sizeof(TVertex);
    static constexpr UINT kIndexBufferBytes = kMaxParticles * kIndicesPerParticle * sizeof(WORD);
    static constexpr DWORD kBufferUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    static constexpr const char* kBufferLabel = "Particles";
    static constexpr const char* kShaderFileName = "particle.vsh";
    // Triangles 0-1-3 and 1-2-3 of each quad.
    static constexpr std::array<WORD, kIndicesPerParticle> kQuadIndices{0, 1, 3, 1, 2, 3};

    CSmokeParticleRenderer();
    ~CSmokeParticleRenderer();
    CSmokeParticleRenderer(const CSmokeParticleRenderer&) = delete;
    CSmokeParticleRenderer& operator=(const CSmokeParticleRenderer&) = delete;

    // Holds a reference of its own to the texture drawn on every particle.
    void SetTexture(IDirect3DBaseTexture9* texture);
    IDirect3DBaseTexture9* GetTexture() const { return m_Texture.Get(); }
    // The storage "particle.vsh" is read from; the main storage unless set.
    void SetShaderStorage(Storage::IStorage* storage) { m_pShaderStorage = storage; }

    // The draw list: particles of the system, in order of addition, not owned.
    void AddParticle(const TParticle* particle);
    // Takes every dead particle out of the draw list, keeping the order of the others.
    void RemoveDeadParticles();
    void ClearParticles() { m_DrawList.clear(); }
    size_t GetParticleCount() const { return m_DrawList.size(); }

    // Once a frame, after the particles moved.
    void Render();

    // The steps of Render.
    void Prepare();
    void CreateBuffers();
    void FillIndices();
    void FillVertices();
    bool CreateVertexShader();

    bool HasFailed() const { return m_bFailed; }
    const std::shared_ptr<CManagedVertexBuffer>& GetVertexRange() const { return m_VertexRange; }
    const std::shared_ptr<CManagedIndexBuffer>& GetIndexRange() const { return m_IndexRange; }
    // How many particles the next draw takes.
    UINT GetDrawnCount() const;

    // A8R8G8B8 with A = opacity and R = G = B = grey, each x 255 truncated and held to 0..255.
    static D3DCOLOR PackColor(float opacity, float grey);
    // Channel value 0..255 of a 0..1 value; beyond the ends (and NaN) held at the nearer end.
    static BYTE ToChannel(float value);

    void SetBlend(D3DBLEND source, D3DBLEND destination)
    {
        m_SourceBlend = source;
        m_DestinationBlend = destination;
    }
    void SetFogEnable(DWORD enable) { m_FogEnable = enable; }

private:
    bool UseDevice();
    void SetStates();
    void SetShaderConstants();
    void BindStreams();
    void Draw();
    bool ReadShaderText(std::vector<char>& text);

    std::vector<const TParticle*> m_DrawList;
    std::shared_ptr<CManagedVertexBuffer> m_VertexRange;
    std::shared_ptr<CManagedIndexBuffer> m_IndexRange;
    IDirect3DDevice9* m_pDevice = nullptr;
    CDeviceManager* m_pDeviceManager = nullptr;
    bool m_bFailed = false;
    ComReference<IDirect3DVertexShader9> m_VertexShader;
    ComReference<IDirect3DVertexDeclaration9> m_Declaration;
    ComReference<IDirect3DBaseTexture9> m_Texture;
    D3DBLEND m_SourceBlend = D3DBLEND_SRCALPHA;
    D3DBLEND m_DestinationBlend = D3DBLEND_ONE;
    DWORD m_FogEnable = FALSE;
    Storage::IStorage* m_pShaderStorage = nullptr;
};
