// Small Direct3D helpers that belong to no object: textured screen rectangles, the
// gamma ramp, fog states, texture loading from the main storage, projection of a
// world point to the screen and a cube-against-frustum test.
//
// States go through the CDeviceManager cache, which each helper creates when it does
// not exist yet. The results of the drawing helpers' device calls are not checked.
// Main thread only.
#pragma once

#include "Engine/Graphics/FrustumPlanes.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"
#include "Platform/D3DX9Tex.h"
#include "Platform/Win32/Geometry.h"

#include <array>

namespace DXUtil {

// Vertex of the rectangle helpers: a transformed position, a colour and one texture
// coordinate pair.
struct TScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
inline constexpr DWORD kScreenVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(TScreenVertex) == 28);

// Vertex of DrwaRect: no colour.
struct TScreenTexVertex {
    float x, y, z, rhw;
    float u, v;
};
inline constexpr DWORD kScreenTexVertexFVF = D3DFVF_XYZRHW | D3DFVF_TEX1;
static_assert(sizeof(TScreenTexVertex) == 24);

// The two triangles DrawRect draws, (top-left, top-right, bottom-right) and (top-left,
// bottom-right, bottom-left), at the pixel edges minus half a pixel, z 0, rhw 1,
// texture coordinates (0, 0) to (1, 1).
std::array<TScreenVertex, 6> MakeRectVertices(const RECT& rect, D3DCOLOR color);

// Draws the texture stretched over the rectangle (pixel edges, shifted by half a pixel
// onto pixel centres) inside a push and pop of the cached states. alpha (0..255) scales
// the texture's alpha. With the blend pair DESTCOLOR / SRCCOLOR (the multiplying mode)
// the texture is modulated by the vertex colour and faded towards mid grey by its
// alpha; in every other mode the vertex colour has no effect.
void DrawRect(IDirect3DDevice9* device, const RECT& rect, IDirect3DBaseTexture9* texture, DWORD alpha,
              D3DBLEND srcBlend, D3DBLEND destBlend, bool alphaBlend = true, D3DCOLOR color = 0xFFFFFFFF);

// DrawRect blending with SRCALPHA and ONE (additive) or INVSRCALPHA.
void DrawRectAlpha(IDirect3DDevice9* device, const RECT& rect, IDirect3DBaseTexture9* texture, DWORD alpha,
                   bool additive = false, bool alphaBlend = true, D3DCOLOR color = 0xFFFFFFFF);

// Draws the texture over (0, 0)-(width, height) from buffer ranges of its own, with
// alpha blending. The states it sets through the cache stay set after the call, so a
// caller may bind its own pixel shader around it. Nothing with a null device.
void DrwaRect(IDirect3DDevice9* device, UINT width, UINT height, IDirect3DBaseTexture9* texture);

// --- gamma ----------------------------------------------------------------------------

using TGammaCallback = DWORD (*)(DWORD entry, double parameter);

// Sets the gamma ramp callback(saved entry, parameter) for the entries 2..255 of each
// channel; entries 0 and 1 keep the saved values. The saved ramp is the device's ramp
// at the first call, brought to a 16-bit scale, and is kept for the whole process.
void ApplyGammaRamp(IDirect3DDevice9* device, TGammaCallback callback, double parameter);
// Integer part of entry x factor.
DWORD GammaScale(DWORD entry, double factor);
// Integer part of 65535 x (entry / 65535) ^ (1 / gamma).
DWORD GammaPower(DWORD entry, double gamma);
// Forgets the saved ramp: the next ApplyGammaRamp reads the device's ramp again.
void ForgetSavedGammaRamp();

// --- fog ------------------------------------------------------------------------------

struct TFogParams {
    D3DCOLOR Color = 0;
    D3DFOGMODE FogMode = D3DFOG_NONE;
    BOOL RangeFog = FALSE;
    float Density = 0.0f;
    float Start = 0.0f;
    float End = 0.0f;

    // Pixel (table) fog with this description.
    void ApplyTableFog() const;
    // Vertex fog with this description; range fog is switched on when asked for and
    // otherwise left as it is.
    void ApplyVertexFog() const;
};

// --- queries and loading --------------------------------------------------------------

// The description of render target 0; false when the device cannot give it.
bool GetRenderTargetDesc(IDirect3DDevice9* device, D3DSURFACE_DESC* desc);

// A texture made from the main storage's file of that name on the device manager's
// device, counted as loaded; null when the file is missing or cannot be decoded.
IDirect3DTexture9* LoadTexture(const char* name);
// As LoadTexture, scaled to 512 x 256 with one level in the managed pool; info
// receives what the file holds.
IDirect3DTexture9* LoadTextureEx(const char* name, D3DXIMAGE_INFO* info);
// The cube texture of "Environment.dds", counted as loaded; null on failure.
IDirect3DCubeTexture9* LoadEnvironmentCubeTexture();

// --- geometry -------------------------------------------------------------------------

// The point through the cached VIEW and PROJECTION onto the device viewport: x and y
// in pixels from the viewport's corner (its own X and Y are not added), z the
// transformed depth before the division by w (above 0: in front of the camera).
D3DXVECTOR3 ProjectToScreen(const D3DXVECTOR3& point);

// True when a corner of the cube (centre, half size s) lies inside all six frustum
// planes (a camera's UpdateFrustumPlanes). A cube that encloses the frustum without a
// corner inside it counts as not visible.
bool IsCubeVisible(const FrustumPlaneSet& planes, const D3DXVECTOR3& centre, float halfSize);

} // namespace DXUtil
