// Picks the bright parts of a texture: one fixed-function pass that adds a colour,
// subtracts a threshold colour and sharpens the result into a mask that multiplies the
// source. Used by the brilliance glow. Main thread only.
#pragma once

#include "Engine/Graphics/SavedRenderTarget.h"
#include "Engine/Utils/ComReference.h"
#include "Platform/D3D9.h"

class CManagedTexture;

class CBrillianceSelector {
public:
    CBrillianceSelector(IDirect3DDevice9* device, IDirect3DTexture9* source, IDirect3DTexture9* target);
    ~CBrillianceSelector();
    CBrillianceSelector(const CBrillianceSelector&) = delete;
    CBrillianceSelector& operator=(const CBrillianceSelector&) = delete;

    // Colours as r, g, b, a. The subtract texture holds max(subtract - 0.5, 0).
    void SetColors(const float add[4], const float subtract[4]);
    // Draws the selection of the source into the target; the device's target and depth
    // surface are put back.
    HRESULT Render();
    // Whether the device takes the selection's stages; asked once, then remembered.
    bool CanValidate();

    void SetSource(IDirect3DTexture9* source) { m_pSource = source; }
    void SetTarget(IDirect3DTexture9* target) { m_pTarget = target; }
    bool IsUsable() const { return m_bUsable; }
    IDirect3DTexture9* GetSubtractTexture() const;

private:
    void SetStages(IDirect3DTexture9* source, IDirect3DTexture9* subtract);
    HRESULT SwitchTarget(IDirect3DSurface9* target, IDirect3DSurface9* depth);
    void DrawSelection(const D3DSURFACE_DESC& desc);

    bool m_bUsable = true;
    IDirect3DDevice9* m_pDevice;
    IDirect3DTexture9* m_pSource;
    IDirect3DTexture9* m_pTarget;
    CSavedRenderTarget m_Saved;
    float m_AddColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ComReference<CManagedTexture> m_pSubtractTexture;
    int m_Validation = -1; // -1 not asked yet, else 0 or 1
};
