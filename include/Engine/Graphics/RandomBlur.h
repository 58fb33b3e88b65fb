// A texture smoothed by many copies of itself, each shifted by a small offset from a
// shared Gaussian table and added with equal weights; several passes run in turn
// between two render-target textures. The water keeps one for its reflection and one
// for its specular texture. Main thread only.
#pragma once

#include "Engine/Graphics/SavedRenderTarget.h"
#include "Engine/Utils/ComReference.h"
#include "Platform/D3D9.h"

#include <array>
#include <vector>

class CManagedTexture;

class CRandomBlur {
public:
    // Width and height 0 mean the source's top-level size. The int is not consulted.
    CRandomBlur(IDirect3DDevice9* device, IDirect3DTexture9* source, int height, int width, int unused,
                bool modulate);
    CRandomBlur(IDirect3DDevice9* device, IDirect3DTexture9* source, int size, int unused, bool modulate);
    ~CRandomBlur();
    CRandomBlur(const CRandomBlur&) = delete;
    CRandomBlur& operator=(const CRandomBlur&) = delete;

    // One number for iterations, steps and displacement through the shared limits.
    void SetTotalBlur(int amount);
    // Negative counts become 0; any change makes the last result stale.
    void SetParams(int iterations, int steps, float displacement);
    // The shared limits of SetTotalBlur.
    static void SetLimits(int maxIterations, int maxSteps, float displacementFactor, int threshold);
    // The quad's right and bottom edges.
    void SetSize(int right, int bottom);
    // The texture that holds the result: the source itself while blurring is off, null
    // on failure (and for good once the blur is unusable).
    IDirect3DTexture9* Render();
    // D3DFVF_XYZRHW with n texture coordinate sets (n 0..8).
    static DWORD GetTextureFVF(int count);

    int GetIterations() const { return m_Iterations; }
    int GetSteps() const { return m_Steps; }
    float GetDisplacement() const { return m_Displacement; }
    bool IsUsable() const { return m_bUsable; }
    int GetStride() const { return m_Stride; }
    IDirect3DTexture9* GetTarget(int index) const;

    // Written by the owner directly.
    IDirect3DTexture9* m_pSource = nullptr;
    bool m_bSourceChanged = false;
    float m_ModulateFactor = 1.0f;

private:
    struct TOffset {
        float x, y;
    };

    void FillOffsetTable();
    bool SaveTarget();
    HRESULT RestoreTarget();
    HRESULT RenderIteration(IDirect3DTexture9* input, CManagedTexture* output, int iteration);
    TOffset CopyOffset(int copy, int iteration, const TOffset& mean) const;
    TOffset MeanOffset(int iteration) const;
    void DrawCopy(const TOffset& offset, float weight, IDirect3DTexture9* texture);
    HRESULT DrawCopies(int first, int count, int iteration, IDirect3DTexture9* texture, float weight,
                       const TOffset& mean);

    RECT m_Rect{};
    bool m_bUsable = true;
    int m_Iterations = 1;
    int m_Steps = 1;
    float m_Displacement = 0.0f;
    IDirect3DDevice9* m_pDevice;
    std::array<ComReference<CManagedTexture>, 2> m_Targets;
    CSavedRenderTarget m_Saved;
    D3DVIEWPORT9 m_Viewport{};
    bool m_bReuse = false;
    bool m_bResultValid = false;
    int m_LastBlurAmount = 0;
    bool m_bModulate;
    int m_MaxSimultaneousTextures = 1;
    std::vector<float> m_Vertices;
    int m_Stride = 0;
    int m_StrideFloats = 0;
    int m_Width = 0;
    int m_Height = 0;
};
