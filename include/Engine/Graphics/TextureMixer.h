// Two scrolling textures mixed into a render-target texture with one full-target quad
// and the fixed-function stages; the water uses the target as its diffuse texture. Five
// ways of mixing (techniques 1 to 5); the mix mode chooses among them and the choice
// must pass ValidateDevice. Main thread only. The textures belong to the caller.
#pragma once

#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <vector>

class TextureMixer {
public:
    // The quad's vertex: transformed position, colours and two coordinate pairs.
    struct TVertex {
        float x, y, z, rhw;
        D3DCOLOR diffuse, specular;
        float tu1, tv1, tu2, tv2;
    };
    static constexpr DWORD kVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;

    TextureMixer(IDirect3DTexture9* texture1, IDirect3DTexture9* texture2, IDirect3DTexture9* target);
    ~TextureMixer() = default;

    // Returns the vertex count; the quad is rebuilt (scrolling restarts) when the size changed.
    int SetTarget(IDirect3DTexture9* target);
    // Chooses the technique again at the next Render.
    void SetMixMode(unsigned mode);
    void SetMoveSpeed1(const D3DXVECTOR2& speed) { m_Speed1 = speed; }
    void SetMoveSpeed2(const D3DXVECTOR2& speed) { m_Speed2 = speed; }
    void SetOffset1(float a, float b);
    void SetOffset2(float a, float b);
    // S_OK when the target was drawn, E_FAIL otherwise.
    HRESULT Render(IDirect3DDevice9* device);
    // The target on the screen at (600, 0), twice its size.
    void DebugDraw(IDirect3DDevice9* device);

    int GetTechnique() const { return m_Technique; }
    const std::vector<TVertex>& GetVertices() const { return m_Vertices; }
    void SetAlpha(BYTE alpha) { m_Alpha = alpha; }
    void SetBlendByTextureAlpha(bool blend) { m_bBlendByTextureAlpha = blend; }

private:
    void BuildQuad(UINT width, UINT height);
    bool SelectTechnique();
    bool Validate(int technique);
    HRESULT ValidateStages(IDirect3DDevice9* device, int technique);
    void Scroll();
    HRESULT DrawTechnique(IDirect3DDevice9* device);
    void DrawQuad(IDirect3DDevice9* device);

    CLocalTimer m_Timer;
    IDirect3DTexture9* m_pTexture1;
    IDirect3DTexture9* m_pTexture2;
    IDirect3DTexture9* m_pTarget = nullptr;
    D3DVIEWPORT9 m_Viewport{0, 0, 0, 0, 0.0f, 1.0f};
    std::vector<TVertex> m_Vertices;
    int m_VertexCount = 0;
    std::vector<WORD> m_Indices{0, 1, 2, 2, 3, 0};
    int m_IndexCount = 6;
    D3DXVECTOR2 m_Speed1{0.0f, 0.0f};
    D3DXVECTOR2 m_Speed2{0.0f, 0.0f};
    float m_Tiling1 = 1.0f;
    float m_Tiling2 = 1.0f;
    BYTE m_Alpha = 128;
    bool m_bBlendByTextureAlpha = false;
    bool m_bSelectionPending = true;
    int m_Technique = 0;
    int m_MixMode = 0;
};
