// The reference IDirect3DDevice9: keeps every state, binding and resource in CPU
// memory, validates and counts draws, and clears, copies and presents real pixels.
//
// The implementation is split by subject: D3D9Device.cpp (life cycle, caps,
// cursor), D3D9DeviceStates.cpp (state setters and getters), D3D9DeviceBindings.cpp
// (textures, streams, shaders, targets), D3D9DeviceResources.cpp (Create*),
// D3D9DeviceDraw.cpp, D3D9DeviceSurfaceOps.cpp (Clear, StretchRect, ColorFill...)
// and D3D9DevicePresent.cpp (swap chains, Present, loss and Reset).
#pragma once

#include "Platform/D3D9/D3D9Buffer.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9DeviceState.h"
#include "Platform/D3D9/D3D9RenderBackend.h"
#include "Platform/D3D9/D3D9Shader.h"
#include "Platform/D3D9/D3D9Surface.h"
#include "Platform/D3D9/D3D9SwapChain.h"
#include "Platform/D3D9/D3D9TestHooks.h"
#include "Platform/D3D9/D3D9Texture.h"

#include <array>
#include <memory>
#include <vector>

namespace Platform {

// Only pointers to it are declared here, so a forward declaration is enough.
class ReferenceDirect3D;

// One vertex stream as SetStreamSource leaves it, with offset and stride in bytes. Vertex n starts
// at offset + n * stride: with offset 64 and stride 32, vertex 3 starts at byte 160. A null buffer
// means nothing is bound, though the offset and stride passed with it are still kept.
struct StreamBinding {
    InternalRef<VertexBuffer> buffer;
    UINT offset = 0;
    UINT stride = 0;
};

// Setters keep plain values in m_state and objects in the binding members; a rendering backend
// reads both back through the accessors further down. Bindings use InternalRef because an object
// the application holds keeps a reference on the device: if bindings counted the same way, the
// device would keep itself alive through them. Constructor and destructor are private, so Create
// is the way in and reference counting the way out.
class ReferenceDevice final : public IDirect3DDevice9 {
public:
    // What Create needs besides the presentation parameters. The defaults describe a HAL device on
    // adapter 0 with no focus window; zeroed caps mean no streams and no render targets, so the
    // creator has to fill them in.
    struct CreateInfo {
        ReferenceDirect3D* direct3D = nullptr;
        UINT adapter = 0;
        D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
        HWND focusWindow = nullptr;
        DWORD behaviorFlags = 0;
        D3DCAPS9 caps{};
    };
    // Checks the presentation parameters (one set per head for an adapter-group
    // device), fills in their defaults and makes the device.
    static HRESULT Create(const CreateInfo& info, D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    // Also called by the device's own objects: DeviceChildBase takes one reference when its
    // external count leaves zero, not one per application reference. A texture with five
    // application references therefore accounts for one here.
    ULONG AddRef() override;
    // DeviceChildBase calls this as its very last step, since dropping the last reference may
    // destroy the device and the objects bound to it.
    ULONG Release() override;

    // Device, swap chains and presentation
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override;
    HRESULT GetDirect3D(IDirect3D9** ppD3D9) override;
    HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
    HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override;
    void SetCursorPosition(int X, int Y, DWORD Flags) override;
    BOOL ShowCursor(BOOL bShow) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                      IDirect3DSwapChain9** pSwapChain) override;
    HRESULT GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) override;
    UINT GetNumberOfSwapChains() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const void* pDirtyRegion) override;
    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override;
    HRESULT GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override;
    void SetGammaRamp(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp) override;
    void GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override;

    // Resources
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                               DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                               HANDLE* pSharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                      D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, BOOL Discard,
                                      IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    HRESULT UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                          IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                          IDirect3DBaseTexture9* pDestinationTexture) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
    HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                        IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                        D3DTEXTUREFILTERTYPE Filter) override;
    HRESULT ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) override;
    HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;

    // Render targets, scenes and clearing
    HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    // An empty slot gives D3DERR_NOTFOUND and a null pointer, whereas GetTexture passes even an
    // empty slot on to HandOut.
    HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    // Null is accepted and leaves no depth surface bound. Viewport and scissor rectangle stay as
    // they are; only render target 0 resets them.
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
    // Scenes do not nest: a second BeginScene before EndScene fails with D3DERR_INVALIDCALL, and
    // so does an EndScene with no scene open.
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                  DWORD Stencil) override;

    // Fixed-function state
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
    HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override;
    HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
    HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) override;
    HRESULT LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override;
    HRESULT SetClipPlane(DWORD Index, const float* pPlane) override;
    HRESULT GetClipPlane(DWORD Index, float* pPlane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT SetClipStatus(const D3DCLIPSTATUS9* pClipStatus) override;
    HRESULT GetClipStatus(D3DCLIPSTATUS9* pClipStatus) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    // Refuses textures of another device and those in the system-memory or scratch pool. A refused
    // call leaves the previous texture bound.
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT ValidateDevice(DWORD* pNumPasses) override;
    HRESULT SetScissorRect(const RECT* pRect) override;
    HRESULT GetScissorRect(RECT* pRect) override;
    HRESULT SetSoftwareVertexProcessing(BOOL bSoftware) override;
    BOOL GetSoftwareVertexProcessing() override;
    HRESULT SetNPatchMode(float nSegments) override;
    float GetNPatchMode() override;

    // Drawing
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                 UINT NumVertices, UINT startIndex, UINT primCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                            const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                   UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;

    // Vertex input
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                    IDirect3DVertexDeclaration9** ppDecl) override;
    // Declaration and FVF code exclude each other: a successful call here zeroes the FVF code,
    // even when pDecl is null.
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
    // A nonzero code drops the bound declaration. SetFVF(0) clears the code but leaves a
    // declaration in place.
    HRESULT SetFVF(DWORD FVF) override;
    HRESULT GetFVF(DWORD* pFVF) override;
    // The limits come from the device's caps as well as from kMaxStreams, so a stream number that
    // fits the array can still be refused.
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override;
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                            UINT* pStride) override;
    HRESULT SetStreamSourceFreq(UINT StreamNumber, UINT Setting) override;
    HRESULT GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;

    // Shaders
    HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader) override;
    HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData,
                                     UINT Vector4fCount) override;
    HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    HRESULT SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData,
                                     UINT Vector4iCount) override;
    HRESULT GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
    HRESULT SetVertexShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) override;
    HRESULT GetVertexShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) override;
    HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) override;
    HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData,
                                    UINT Vector4fCount) override;
    HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    HRESULT SetPixelShaderConstantI(UINT StartRegister, const int* pConstantData,
                                    UINT Vector4iCount) override;
    HRESULT GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
    HRESULT SetPixelShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) override;
    HRESULT GetPixelShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) override;

    // --- For the layer's own objects and tests ---------------------------------------------
    enum class Cooperation { Operational, Lost, NotReset };

    // What a rendering backend reads to execute a draw: the values and the bindings.
    const D3D9DeviceState& State() const { return m_state; }
    // Null both for an empty slot and for an index past the array, so callers can loop without
    // knowing the number of slots. The pointer is borrowed and gains no reference.
    Surface* RenderTarget(UINT index) const
    {
        return index < m_renderTargets.size() ? m_renderTargets[index].Get() : nullptr;
    }
    // Null when no depth surface is bound; borrowed like the render targets.
    Surface* DepthStencil() const { return m_depthStencil.Get(); }
    // The texture of a sampler slot (SamplerSlot numbering).
    IDirect3DBaseTexture9* BoundTexture(UINT slot) const
    {
        // An out-of-range slot reads as no texture. The result is the very interface pointer given
        // to SetTexture.
        return slot < m_textures.size() ? m_textures[slot] : nullptr;
    }
    // Unlike RenderTarget and BoundTexture this does not check the index, which must be below
    // kMaxStreams.
    const StreamBinding& Stream(UINT index) const { return m_streams[index]; }
    // Null until SetIndices binds a buffer. No reference is added, so the pointer must not be kept
    // past the next SetIndices.
    IndexBuffer* Indices() const { return m_indices.Get(); }
    // Null after SetFVF with a nonzero code; the vertex layout is then given by State().fvf.
    VertexDeclaration* Declaration() const { return m_declaration.Get(); }
    VertexShader* BoundVertexShader() const { return m_vertexShader.Get(); }
    // Null means no pixel shader is set, the case in which ValidateDevice checks the texture
    // stages instead.
    PixelShader* BoundPixelShader() const { return m_pixelShader.Get(); }
    // True from a successful BeginScene to the matching EndScene.
    bool InScene() const { return m_inScene; }
    // The limits the setters check against, such as MaxStreams, MaxStreamStride and
    // NumSimultaneousRTs.
    const D3DCAPS9& Caps() const { return m_caps; }
    // Gives a modifiable backend from a const device, since constness does not pass through the
    // unique_ptr. m_backend must be set before this is called.
    RenderBackend& Backend() const { return *m_backend; }
    // Zero while a declaration is in use. After SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE) it is 16:
    // three floats and one DWORD.
    UINT FvfVertexBytes() const { return m_fvfVertexBytes; }
    const D3D9DeviceStats& Stats() const { return m_stats; }
    const std::vector<uint8_t>& LastUserPointerVertices() const { return m_lastUserPointerVertices; }
    Cooperation CooperativeState() const { return m_cooperation; }
    // Default-pool objects the application holds; Reset needs none.
    void TrackDefaultPoolObject(int delta) { m_liveDefaultPoolObjects += delta; }
    // Counts objects, not references: an object adds one when its external count goes from 0 to 1
    // and takes it away when the count returns to 0. Objects kept only by a binding are not
    // included.
    int LiveDefaultPoolObjects() const { return m_liveDefaultPoolObjects; }
    void LoseDevice(UINT lostChecks);
    void AllowReset();
    // Whether the format is usable for that usage and resource type on this device.
    bool FormatSupported(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) const;
    HRESULT PresentSwapChain(SwapChain& chain);
    HRESULT CopyFrontBuffer(const SwapChain& chain, IDirect3DSurface9* destination);
    // The window a chain's frames are shown in: its device window, else the focus window.
    HWND PresentWindow(const SwapChain& chain) const;
    D3DDISPLAYMODE AdapterDisplayMode(UINT adapter) const;
    // The row alignment of a surface of that pool, in bytes; 0: rows packed.
    UINT RowAlignment(D3DPOOL pool) const;

private:
    explicit ReferenceDevice(const CreateInfo& info);
    ~ReferenceDevice();

    HRESULT BuildSwapChains(D3DPRESENT_PARAMETERS* params);
    HRESULT CheckPresentParameters(D3DPRESENT_PARAMETERS& params, UINT adapter) const;
    void FillWindowedDefaults(D3DPRESENT_PARAMETERS& params, const D3DDISPLAYMODE& desktop) const;
    HRESULT CheckSamplingAndDepth(const D3DPRESENT_PARAMETERS& params, UINT adapter,
                                  D3DFORMAT displayFormat) const;
    // The loss state's answer to a Present (counting down a simulated loss).
    HRESULT CheckPresent();
    void ReleaseBindings();
    // Gives the adapters of full-screen swap chains back their desktop modes.
    void LeaveFullScreen();
    void BindDefaultTargets();
    // Whether count registers from start fit below limit. An empty range at the very end (start ==
    // limit, count 0) is accepted.
    bool ShaderConstantRange(UINT start, UINT count, UINT limit) const
    {
        // Written without start + count, which could wrap around. With limit 256, start 250 allows
        // a count of 6 but not 7; a start of 0xFFFFFFF0 fails the first test, so limit - start
        // cannot underflow.
        return start <= limit && count <= limit - start;
    }
    // A register is four floats, so an array of 1024 floats gives a limit of 256 registers.
    UINT VertexShaderFloatLimit() const { return static_cast<UINT>(m_state.vertexShaderFloats.size() / 4); }
    DWORD MaxVertexShaderVersion() const;
    HRESULT CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT& vertexCount) const;
    HRESULT CheckStreams(INT baseVertex, UINT firstVertex, UINT vertexCount) const;
    void CountDraw(UINT primitiveCount);
    void ExecuteDraw(const DrawCall& call);
    // False for both Lost and NotReset, so callers that need the difference must look at
    // m_cooperation itself.
    bool Operational() const { return m_cooperation == Cooperation::Operational; }

    // Starts at 1 for the reference that belongs to whoever creates the device.
    ULONG m_refCount = 1;
    // A raw pointer with no initializer: the constructor has to set it, and the member by itself
    // keeps nothing alive.
    ReferenceDirect3D* m_direct3D;
    D3DDEVICE_CREATION_PARAMETERS m_creation;
    D3DCAPS9 m_caps;
    // Values only; bound objects live in the members below. Some setters touch both, as
    // SetRenderTarget does when it rewrites the viewport and scissor rectangle.
    D3D9DeviceState m_state;
    D3D9DeviceStats m_stats;
    // Copy of the vertices of the last user-pointer draw accepted while the call log
    // was on (capacity reused); drawing without the log copies nothing.
    std::vector<uint8_t> m_lastUserPointerVertices;

    std::vector<InternalRef<SwapChain>> m_swapChains; // implicit chains, one per head
    // Held apart from m_depthStencil, so binding another depth surface, or none, does not drop
    // this one.
    InternalRef<Surface> m_autoDepthStencil;
    // SetRenderTarget refuses null for slot 0, so once set that slot cannot be emptied through the
    // interface call; the other slots can.
    std::array<InternalRef<Surface>, 4> m_renderTargets;
    // The depth surface bound now, which may be null.
    InternalRef<Surface> m_depthStencil;
    // Keeps the bound textures alive. It runs parallel to m_textures, and both entries of a slot
    // must change together.
    std::array<InternalRef<DeviceChildBase>, D3D9DeviceState::kSamplers> m_textureRefs;
    // The interface pointers as the application passed them, for SetTexture's comparison and for
    // GetTexture. They own nothing; m_textureRefs does.
    std::array<IDirect3DBaseTexture9*, D3D9DeviceState::kSamplers> m_textures{};
    std::array<StreamBinding, kMaxStreams> m_streams;
    InternalRef<IndexBuffer> m_indices;
    // Set only while m_state.fvf is 0, because SetFVF with a nonzero code resets it and
    // SetVertexDeclaration zeroes the code.
    InternalRef<VertexDeclaration> m_declaration;
    InternalRef<VertexShader> m_vertexShader;
    InternalRef<PixelShader> m_pixelShader;

    // Changes together with m_state.fvf: SetFVF recomputes it and SetVertexDeclaration zeroes it.
    UINT m_fvfVertexBytes = 0; // D3DXGetFVFVertexSize of the current FVF code
    bool m_inScene = false;
    Cooperation m_cooperation = Cooperation::Operational;
    UINT m_lostChecksLeft = 0;
    // Signed because TrackDefaultPoolObject adds deltas of +1 and -1.
    int m_liveDefaultPoolObjects = 0;
    BOOL m_cursorVisible = FALSE;
    POINT m_cursorPosition{};
    std::vector<D3DGAMMARAMP> m_gammaRamps;
    // Declared last and so destroyed first, while the state and bindings above still exist.
    std::unique_ptr<RenderBackend> m_backend;
};

// The layer's device behind an interface pointer; null for anything else.
ReferenceDevice* ToReferenceDevice(IDirect3DDevice9* device);

} // namespace Platform
