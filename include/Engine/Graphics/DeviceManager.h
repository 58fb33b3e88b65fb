// The process-wide wrapper of the Direct3D 9 device that every renderer draws through.
//
// State side: caches of render, texture-stage and sampler states with save levels
// (PushStates / PopStates), cached transforms with an optional near-plane adjustment
// of the projection, eight light slots and user clip plane 0. An unchanged state
// never reaches the device.
//
// Resource side: the registry of CDeviceObject instances and the device reset that
// walks it, creation wrappers that count the bytes of what they create, the device
// capabilities, and two debugging aids (state names and a self-test of the cache).
//
// Main thread only. Indices are trusted: states 0..209, stages and samplers 0..7,
// texture-stage types 0..32, sampler types 0..13, light slots 0..7.
#pragma once

#include "Engine/Graphics/StateCacheFamily.h"
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9DeviceState.h"
#include "Platform/D3DX9Tex.h"

#include <array>
#include <memory>
#include <vector>

class CDeviceObject;
class IActiveLights;

class CDeviceManager {
public:
    // The device's own counts (the reference device holds the same states).
    static constexpr uint32_t kRenderStateCount = Platform::D3D9DeviceState::kRenderStates;
    static constexpr uint32_t kStageCount = Platform::D3D9DeviceState::kTextureStages;
    static constexpr uint32_t kTextureStageTypeCount = Platform::D3D9DeviceState::kStageStates;
    static constexpr uint32_t kSamplerTypeCount = Platform::D3D9DeviceState::kSamplerStates;
    static constexpr uint32_t kLightSlotCount = 8;
    static constexpr float kEpsilon = 1.1920929e-7f;

    // The manager, constructed on first use.
    static CDeviceManager* GetInstance();
    // The manager when it exists, else null; never constructs it.
    static CDeviceManager* GetExistingInstance();
    // The application's final clean-up: every registered device object is told the device
    // is lost (it releases its resources), then the manager goes.
    static void DestroyInstance();

    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;
    ~CDeviceManager();

    // --- device and state caches ----------------------------------------------------

    // Stores the device (not reference-counted) and seeds the caches with the values
    // of a freshly created or reset device; makes no device call.
    void SetDevice(IDirect3DDevice9* device);
    IDirect3DDevice9* GetDevice() const { return m_pDevice; }

    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
    {
        if (m_RenderStates.Change(state, value))
            m_pDevice->SetRenderState(state, value);
    }
    void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
    {
        if (m_TextureStageStates.Change(stage * kTextureStageTypeCount + type, value))
            m_pDevice->SetTextureStageState(stage, type, value);
    }
    void SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
    {
        if (m_SamplerStates.Change(sampler * kSamplerTypeCount + type, value))
            m_pDevice->SetSamplerState(sampler, type, value);
    }
    DWORD GetRenderState(D3DRENDERSTATETYPE state) const { return m_RenderStates.Get(state); }
    DWORD GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
    {
        return m_TextureStageStates.Get(stage * kTextureStageTypeCount + type);
    }

    // --- bindings: stage textures, shaders and the vertex declaration ----------------

    // Cached like the states: a binding the device holds already makes no call. The
    // cache starts empty, as a fresh or reset device does. Bindings have no save levels.
    void SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
    {
        if (stage < kStageCount) {
            if (m_Textures[stage] == texture)
                return;
            m_Textures[stage] = texture;
        }
        m_pDevice->SetTexture(stage, texture);
    }
    void SetPixelShader(IDirect3DPixelShader9* shader)
    {
        if (m_pPixelShader == shader)
            return;
        m_pPixelShader = shader;
        m_pDevice->SetPixelShader(shader);
    }
    void SetVertexShader(IDirect3DVertexShader9* shader)
    {
        if (m_pVertexShader == shader)
            return;
        m_pVertexShader = shader;
        m_pDevice->SetVertexShader(shader);
    }
    void SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
    {
        if (m_bDeclarationKnown && m_pDeclaration == declaration)
            return;
        m_pDeclaration = declaration;
        m_bDeclarationKnown = true;
        m_pDevice->SetVertexDeclaration(declaration);
    }
    // Always reaches the device; the device's declaration is unknown to the cache after it.
    void SetFVF(DWORD fvf)
    {
        m_bDeclarationKnown = false;
        m_pDevice->SetFVF(fvf);
    }

    // Open and close a save level of all three families at once. At most 10 levels
    // may be open; a further push and a pop without an open level are refused with
    // a log line and change nothing.
    void PushStates();
    void PopStates();
    uint32_t GetOpenSaveLevels() const { return m_RenderStates.GetOpenLevels(); }

    // --- transforms -----------------------------------------------------------------

    // The cached matrix of the type; the scratch matrix for types not cached.
    D3DMATRIX* GetTransform(D3DTRANSFORMSTATETYPE type);
    // Caches the matrix and sets it on the device (the projection possibly with its
    // near plane pushed out by the near-plane factor; the cache keeps the given one).
    void SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix);
    void SetNearPlaneFactor(float factor);

    // --- lights ---------------------------------------------------------------------

    // 0 without a device call when the slot has that enable value already.
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
    // Copies the slot out; 0 when it is enabled, E_FAIL otherwise.
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) const;
    BOOL IsLightEnabled(DWORD index) const { return m_Lights[index].enabled; }
    uint32_t GetEnabledLightCount() const { return m_EnabledLightCount; }

    // The scene's light manager stores itself here every frame; materials read it.
    void SetLightManager(IActiveLights* lightManager) { m_pLightManager = lightManager; }
    IActiveLights* GetLightManager() const { return m_pLightManager; }

    // --- user clip plane 0 ----------------------------------------------------------

    // Stores the world-space plane (a, b, c, d) and sets it on the device.
    void SetClipPlane(const float* plane);
    bool IsClipPlaneEnabled() const;
    // Computes the clip-space plane when the view or projection changed since.
    bool TransformClipPlane();
    // Called before each draw: gives the device the plane in the form the bound
    // vertex shader (clip space) or the fixed pipeline (world space) needs. True
    // when the device has just switched from the world form to the clip form.
    bool UpdateClipPlane();
    bool ApplyClipSpacePlane();
    bool ApplyWorldClipPlane();
    void MarkWorldClipPlane() { m_bWorldClipPlane = true; }

    // --- device objects and reset ---------------------------------------------------

    void RegisterDeviceObject(CDeviceObject* object);
    // Removes every entry equal to the object.
    void UnregisterDeviceObject(CDeviceObject* object);
    // OnLostDevice of every object, then IDirect3DDevice9::Reset; on success the
    // caches are seeded again. False (after a logged line and a 500 ms pause) when
    // the reset failed.
    bool ResetDevice(D3DPRESENT_PARAMETERS* parameters);
    void NotifyDeviceObjectsLost();
    // The device's capabilities, read again on every call into one process-wide record.
    const D3DCAPS9* GetCaps();

    // --- memory accounting ----------------------------------------------------------

    static DWORD GetSurfaceSize(UINT width, UINT height, D3DFORMAT format);
    static DWORD GetTextureMemorySize(IDirect3DTexture9* texture);
    static DWORD GetCubeTextureMemorySize(IDirect3DCubeTexture9* texture);
    static DWORD GetSurfaceMemorySize(IDirect3DSurface9* surface);

    DWORD GetTotalMemory() const { return m_TotalMemory; }
    DWORD GetVertexBufferMemory() const { return m_VertexBufferMemory; }
    DWORD GetIndexBufferMemory() const { return m_IndexBufferMemory; }
    DWORD GetLoadedTextureMemory() const { return m_LoadedTextureMemory; }
    DWORD GetCreatedTextureMemory() const { return m_CreatedTextureMemory; }
    // For creators outside the wrappers below (loaded maps, render targets).
    void AddLoadedTextureMemory(DWORD bytes);
    void AddCreatedTextureMemory(DWORD bytes);

    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer);
    void ReleasedVertexBuffer(UINT length);
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer);
    void ReleasedIndexBuffer(UINT length);

    // Creation wrappers: the result of the call they make; on success the size of what
    // they created is added to the created-texture counter.
    HRESULT CreateRenderTargetTexture(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** texture);
    HRESULT CreateRenderTargetTextureD3DX(UINT width, UINT height, D3DFORMAT format,
                                          IDirect3DTexture9** texture);
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture);
    HRESULT CreateCubeTextureD3DX(UINT size, D3DFORMAT format, IDirect3DCubeTexture9** texture);
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface9** surface);

    // Loading wrappers: the result of the D3DX loader they call; on success the size of
    // what they loaded is added to the loaded-texture counter. The Ex forms load into
    // the managed pool without usage, colour key or palette.
    HRESULT CreateTextureFromFileInMemoryEx(LPCVOID data, UINT dataSize, UINT width, UINT height,
                                            UINT mipLevels, D3DFORMAT format, DWORD filter, DWORD mipFilter,
                                            D3DXIMAGE_INFO* sourceInfo, IDirect3DTexture9** texture);
    HRESULT CreateTextureFromFileInMemory(LPCVOID data, UINT dataSize, IDirect3DTexture9** texture);
    // The file's size and format, one level.
    HRESULT CreateTextureFromFileEx(LPCSTR file, D3DXIMAGE_INFO* sourceInfo, IDirect3DTexture9** texture);
    HRESULT CreateTextureFromFile(LPCSTR file, IDirect3DTexture9** texture);
    // A resource of the running program, otherwise as CreateTextureFromFileEx.
    HRESULT CreateTextureFromResourceEx(LPCSTR resource, D3DXIMAGE_INFO* sourceInfo,
                                        IDirect3DTexture9** texture);
    HRESULT CreateTextureFromResource(HMODULE module, LPCSTR resource, IDirect3DTexture9** texture);
    HRESULT CreateCubeTextureFromFileInMemory(LPCVOID data, UINT dataSize, IDirect3DCubeTexture9** texture);

    // --- debugging aids -------------------------------------------------------------

    // Empty for a number not in the tables.
    static const char* GetRenderStateName(DWORD state);
    static const char* GetTextureStageStateName(DWORD type);
    // Makes random state changes through the cache, reads each back from the device
    // and logs every difference.
    void SelfTestStateCache();

private:
    CDeviceManager();

    void SeedStates();
    void AddMemory(DWORD& counter, DWORD bytes);
    HRESULT CountLoaded(HRESULT hr, IDirect3DTexture9* texture);
    void SubtractMemory(DWORD& counter, DWORD bytes);
    void SetClipSpacePlaneOnDevice();
    void SetWorldPlaneOnDevice();
    void SelfTestTextureStageChange(uint32_t choice, uint32_t valueBits);
    void SelfTestRenderStateChange(uint32_t choice, uint32_t valueBits);

    struct LightSlot {
        BOOL enabled = FALSE;
        D3DLIGHT9 light{};
    };
    static constexpr size_t kTransformCount = 15;

    IDirect3DDevice9* m_pDevice = nullptr;
    CStateCacheFamily<kStageCount * kTextureStageTypeCount> m_TextureStageStates;
    CStateCacheFamily<kStageCount * kSamplerTypeCount> m_SamplerStates;
    CStateCacheFamily<kRenderStateCount> m_RenderStates;
    std::array<IDirect3DBaseTexture9*, kStageCount> m_Textures{};
    IDirect3DPixelShader9* m_pPixelShader = nullptr;
    IDirect3DVertexShader9* m_pVertexShader = nullptr;
    IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
    bool m_bDeclarationKnown = true;
    std::array<D3DMATRIX, kTransformCount> m_Transforms{};
    float m_NearPlaneFactor = 0.0f;
    DWORD m_TotalMemory = 0;
    DWORD m_VertexBufferMemory = 0;
    DWORD m_IndexBufferMemory = 0;
    DWORD m_LoadedTextureMemory = 0;
    DWORD m_CreatedTextureMemory = 0;
    std::array<LightSlot, kLightSlotCount> m_Lights{};
    uint32_t m_EnabledLightCount = 0;
    std::vector<CDeviceObject*> m_DeviceObjects;
    IActiveLights* m_pLightManager = nullptr;
    std::array<float, 4> m_ClipSpacePlane{};
    std::array<float, 4> m_WorldClipPlane{};
    bool m_bRetransformClipPlane = true;
    bool m_bWorldClipPlane = true;
};
