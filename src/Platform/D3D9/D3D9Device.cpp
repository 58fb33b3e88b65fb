/*
 * Creates and destroys the simulated Direct3D 9 device and answers its general queries, cursor
 * calls and device-loss controls. Create checks the behavior flags, constructs the device with its
 * render backend, builds the swap chains and hands out the pointer only when all of that
 * succeeded. The device holds a reference on its Direct3D object throughout its life, because the
 * configuration, display modes and format support are read through it. Many calls first pass
 * through the test hooks, which can end them early with a result of their own. The free functions
 * at the end let tests reach the concrete device behind an interface pointer.
 */
#include "Platform/D3D9/D3D9Device.h"

#include "Platform/D3D9/D3D9Direct3D.h"

#include <algorithm>

namespace Platform {

namespace {

constexpr DWORD kVertexProcessingFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                         D3DCREATE_MIXED_VERTEXPROCESSING;

// Software vertex processing runs vertex shaders up to 3.0 with this many constants.
constexpr UINT kSoftwareVertexShaderConsts = 8192;

HRESULT CheckBehaviorFlags(DWORD flags, const D3DCAPS9& caps)
{
    const DWORD processing = flags & kVertexProcessingFlags;
    // Comparing the masked bits with each single flag demands exactly one of them: none set, or
    // software together with hardware, matches nothing and is refused.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_HARDWARE_VERTEXPROCESSING && processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    // Mixed processing counts as hardware here, since it needs the transform capability as well.
    const bool hardware = processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (hardware && (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) == 0)
        return D3DERR_INVALIDCALL;
    // A pure device requires hardware processing proper; mixed is not enough.
    if ((flags & D3DCREATE_PUREDEVICE) != 0 && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

} // namespace

HRESULT ReferenceDevice::Create(const CreateInfo& info, D3DPRESENT_PARAMETERS* params,
                                IDirect3DDevice9** device)
{
    if (const HRESULT hr = CheckBehaviorFlags(info.behaviorFlags, info.caps); FAILED(hr))
        return hr;
    if ((info.behaviorFlags & D3DCREATE_ADAPTERGROUP_DEVICE) != 0 && info.caps.AdapterOrdinalInGroup != 0)
        return D3DERR_INVALIDCALL;
    auto* created = new ReferenceDevice(info);
    // A constructor cannot return an HRESULT, so a backend that could not be made shows up as a
    // null pointer. Past this point a device has a backend, which GetDeviceStats relies on.
    if (created->m_backend == nullptr) {
        created->Release();
        return D3DERR_NOTAVAILABLE;
    }
    // Failure is undone through Release, so cleanup takes the same destructor path as an ordinary
    // last release, and *device is left unwritten.
    if (const HRESULT hr = created->BuildSwapChains(params); FAILED(hr)) {
        created->Release();
        return hr;
    }
    *device = created;
    return D3D_OK;
}

ReferenceDevice::ReferenceDevice(const CreateInfo& info)
    : m_direct3D(info.direct3D), m_creation{info.adapter, info.deviceType, info.focusWindow,
                                            info.behaviorFlags},
      m_caps(info.caps)
{
    m_direct3D->AddRef();
    const DWORD processing = info.behaviorFlags & kVertexProcessingFlags;
    // False for mixed processing, which therefore starts out in hardware mode.
    m_state.softwareVertexProcessing = processing == D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // Mixed devices also get the larger software limit. With the default caps that is 8192
    // registers against 256 for hardware.
    const UINT floatConsts = processing == D3DCREATE_HARDWARE_VERTEXPROCESSING
                                 ? m_caps.MaxVertexShaderConst
                                 : std::max(m_caps.MaxVertexShaderConst, kSoftwareVertexShaderConsts);
    // Four floats per register: 32768 floats for software or mixed, 1024 for hardware.
    m_state.vertexShaderFloats.assign(static_cast<size_t>(floatConsts) * 4, 0.0f);
    m_backend = CreateRenderBackend(m_direct3D->Config().renderBackend, info.deviceType);
}

ReferenceDevice::~ReferenceDevice()
{
    // The order matters: bindings go before the chains and surfaces they may refer to,
    // LeaveFullScreen still needs the chain list, and m_direct3D is released last because the
    // steps before it use it.
    ReleaseBindings();
    LeaveFullScreen();
    m_swapChains.clear();
    m_autoDepthStencil.Reset();
    m_direct3D->Release();
}

void ReferenceDevice::ReleaseBindings()
{
    for (auto& target : m_renderTargets)
        target.Reset();
    m_depthStencil.Reset();
    for (auto& texture : m_textureRefs)
        texture.Reset();
    // Cleared along with the references above, so no pointer is left to a texture that may just
    // have been destroyed.
    m_textures.fill(nullptr);
    for (auto& stream : m_streams)
        stream = StreamBinding{};
    m_indices.Reset();
    m_declaration.Reset();
    m_vertexShader.Reset();
    m_pixelShader.Reset();
}

HRESULT ReferenceDevice::QueryInterface(REFIID riid, void** ppvObject)
{
    // Checked before anything is written through it. For an unsupported interface the output is
    // set to null, as COM expects.
    if (ppvObject == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown) {
        *ppvObject = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG ReferenceDevice::AddRef()
{
    return ++m_refCount;
}

ULONG ReferenceDevice::Release()
{
    // Kept in a local because the member is gone once the object has deleted itself.
    const ULONG remaining = --m_refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

UINT ReferenceDevice::GetAvailableTextureMem()
{
    // The return type is a byte count, so a hook's error code cannot be passed on and becomes 0.
    if (GetD3D9TestHooks().Enter(D3D9Call::GetAvailableTextureMem, this) != S_OK)
        return 0;
    const ReferenceAdapterConfig* adapter = m_direct3D->Adapter(m_creation.AdapterOrdinal);
    // Reported in whole megabytes, as the runtime rounds it.
    const UINT megabyte = 1024u * 1024u;
    // Dividing before multiplying drops the remainder: 1500000 bytes are reported as 1048576. An
    // unknown adapter reports 0.
    return adapter != nullptr ? adapter->availableTextureMemory / megabyte * megabyte : 0;
}

HRESULT ReferenceDevice::EvictManagedResources()
{
    return GetD3D9TestHooks().Enter(D3D9Call::EvictManagedResources, this);
}

HRESULT ReferenceDevice::GetDirect3D(IDirect3D9** ppD3D9)
{
    // Any nonzero result from the hook ends the call, success codes such as S_FALSE included. The
    // hook runs before the argument check, so it also sees calls with a null pointer.
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetDirect3D, this))
        return hr;
    if (ppD3D9 == nullptr)
        return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and has to release it.
    m_direct3D->AddRef();
    *ppD3D9 = m_direct3D;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetDeviceCaps(D3DCAPS9* pCaps)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetDeviceCaps, this))
        return hr;
    if (pCaps == nullptr)
        return D3DERR_INVALIDCALL;
    *pCaps = m_caps;
    return D3D_OK;
}

HRESULT ReferenceDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters)
{
    if (pParameters == nullptr)
        return D3DERR_INVALIDCALL;
    *pParameters = m_creation;
    return D3D_OK;
}

D3DDISPLAYMODE ReferenceDevice::AdapterDisplayMode(UINT adapter) const
{
    return m_direct3D->CurrentMode(adapter);
}

UINT ReferenceDevice::RowAlignment(D3DPOOL pool) const
{
    // Other pools get 0, which means packed rows.
    return pool == D3DPOOL_SYSTEMMEM ? m_direct3D->Config().systemMemoryRowAlignment : 0;
}

bool ReferenceDevice::FormatSupported(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) const
{
    return m_direct3D->FormatSupported(m_creation.AdapterOrdinal, usage, type, format);
}

HRESULT ReferenceDevice::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::SetCursorProperties, this, XHotSpot, YHotSpot, pCursorBitmap))
        return hr;
    // The cast gives null for a null pointer and for a surface of another implementation, so the
    // next test refuses both.
    auto* surface = dynamic_cast<Surface*>(pCursorBitmap);
    if (surface == nullptr || surface->Desc().Format != D3DFMT_A8R8G8B8)
        return D3DERR_INVALIDCALL;
    // A cursor image has power-of-two sides no larger than the display, with the
    // hot spot inside it.
    const D3DSURFACE_DESC& desc = surface->Desc();
    const D3DDISPLAYMODE mode = AdapterDisplayMode(m_creation.AdapterOrdinal);
    // Clearing the lowest set bit leaves 0 for a power of two: 32 & 31 is 0, but 48 & 47 is 32.
    // Zero would pass that test and is excluded separately.
    const auto powerOfTwo = [](UINT value) { return value != 0 && (value & (value - 1)) == 0; };
    if (!powerOfTwo(desc.Width) || !powerOfTwo(desc.Height) || desc.Width > mode.Width ||
        desc.Height > mode.Height || XHotSpot >= desc.Width || YHotSpot >= desc.Height)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

void ReferenceDevice::SetCursorPosition(int X, int Y, DWORD)
{
    m_cursorPosition = {X, Y};
}

BOOL ReferenceDevice::ShowCursor(BOOL bShow)
{
    // The hook's result is ignored, because this call returns the previous visibility and not an
    // HRESULT.
    GetD3D9TestHooks().Enter(D3D9Call::ShowCursor, this, bShow);
    const BOOL previous = m_cursorVisible;
    m_cursorVisible = bShow ? TRUE : FALSE;
    return previous;
}

void ReferenceDevice::LeaveFullScreen()
{
    // Chains may sit on different adapters, so each full-screen one releases its own.
    for (const auto& chain : m_swapChains)
        if (!chain->Params().Windowed)
            m_direct3D->LeaveFullScreen(chain->Adapter());
}

void ReferenceDevice::LoseDevice(UINT lostChecks)
{
    // Applies in any state, so a repeated call starts the count again.
    m_cooperation = Cooperation::Lost;
    m_lostChecksLeft = lostChecks;
}

void ReferenceDevice::AllowReset()
{
    // Moves on from Lost alone; a device that was not lost stays as it is.
    if (m_cooperation == Cooperation::Lost)
        m_cooperation = Cooperation::NotReset;
}

ReferenceDevice* ToReferenceDevice(IDirect3DDevice9* device)
{
    // Gives null for a null or foreign device, which the functions below turn into no action or an
    // empty result.
    return dynamic_cast<ReferenceDevice*>(device);
}

void SimulateDeviceLoss(IDirect3DDevice9* device, UINT lostChecks)
{
    if (ReferenceDevice* reference = ToReferenceDevice(device))
        reference->LoseDevice(lostChecks);
}

void AllowDeviceReset(IDirect3DDevice9* device)
{
    if (ReferenceDevice* reference = ToReferenceDevice(device))
        reference->AllowReset();
}

D3D9DeviceStats GetDeviceStats(IDirect3DDevice9* device)
{
    const ReferenceDevice* reference = ToReferenceDevice(device);
    if (reference == nullptr)
        return {};
    D3D9DeviceStats stats = reference->Stats();
    // The backend keeps this count, so it is filled into the copy and the device's own statistics
    // stay unchanged.
    stats.readBacks = reference->Backend().ReadBackCount();
    return stats;
}

std::vector<uint8_t> GetLastUserPointerVertices(IDirect3DDevice9* device)
{
    const ReferenceDevice* reference = ToReferenceDevice(device);
    return reference != nullptr ? reference->LastUserPointerVertices() : std::vector<uint8_t>{};
}

} // namespace Platform
