// Reference counting of the objects a reference device creates.
//
// Like the real runtime, an object has two counts: the application's (AddRef and
// Release) and the device's own (the object is bound as a texture, stream, render
// target...). The object lives while either count is above zero, so a texture the
// application released stays usable while it is bound. While the application
// holds an object, the object holds a reference on its device; a default-pool
// object the application holds blocks IDirect3DDevice9::Reset.
//
// Surfaces of a texture and the back buffers of a swap chain share the count of
// their container.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9RenderBackend.h"

#include <memory>

namespace Platform {

class ReferenceDevice;

class DeviceChildBase {
public:
    DeviceChildBase(const DeviceChildBase&) = delete;
    DeviceChildBase& operator=(const DeviceChildBase&) = delete;

    void AddInternalRef();
    void ReleaseInternalRef();
    ReferenceDevice* OwningDevice() const { return m_device; }
    // The application's count (of the container for a contained object).
    ULONG ExternalCount() const;
    // The rendering backend's copy of this object (null until it first uses it).
    BackendMirror* Mirror() const { return m_mirror.get(); }
    void SetMirror(std::unique_ptr<BackendMirror> mirror) { m_mirror = std::move(mirror); }

protected:
    enum class Kind {
        Created,  // made by a Create call: the application holds the first reference
        Implicit, // made by the device for itself (back buffer, automatic depth surface)
        Contained // part of `container`, whose counts it shares
    };
    DeviceChildBase(ReferenceDevice* device, Kind kind, bool blocksReset,
                    DeviceChildBase* container = nullptr);
    virtual ~DeviceChildBase();

    ULONG AddExternalRef();
    ULONG ReleaseExternalRef();
    HRESULT GetDeviceInterface(IDirect3DDevice9** ppDevice) const;
    DeviceChildBase* Container() const { return m_container; }

private:
    ReferenceDevice* m_device;
    DeviceChildBase* m_container;
    ULONG m_external = 0;
    ULONG m_internal = 0;
    bool m_blocksReset;
    std::unique_ptr<BackendMirror> m_mirror;
};

// Implements IUnknown for one interface of the device's objects.
template <typename Interface> class DeviceChild : public Interface, public DeviceChildBase {
public:
    using DeviceChildBase::DeviceChildBase;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        if (ppvObject == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown) {
            *ppvObject = static_cast<IUnknown*>(static_cast<Interface*>(this));
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return AddExternalRef(); }
    ULONG Release() override { return ReleaseExternalRef(); }
};

// Implements the IDirect3DResource9 calls that every resource of the reference device
// answers alike: no private data, no priority (textures override it), nothing to preload.
template <typename Interface, D3DRESOURCETYPE Type> class DeviceResource : public DeviceChild<Interface> {
public:
    using DeviceChild<Interface>::DeviceChild;

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return this->GetDeviceInterface(ppDevice); }
    HRESULT SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return D3D_OK; }
    HRESULT GetPrivateData(REFGUID, void*, DWORD*) override { return D3DERR_NOTFOUND; }
    HRESULT FreePrivateData(REFGUID) override { return D3DERR_NOTFOUND; }
    DWORD SetPriority(DWORD) override { return 0; }
    DWORD GetPriority() override { return 0; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return Type; }
};

// A device's own reference to a bound object: keeps the object alive while bound.
template <typename T> class InternalRef {
public:
    InternalRef() = default;
    InternalRef(const InternalRef&) = delete;
    InternalRef& operator=(const InternalRef&) = delete;
    InternalRef(InternalRef&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    InternalRef& operator=(InternalRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_object = other.m_object;
            other.m_object = nullptr;
        }
        return *this;
    }
    ~InternalRef() { Reset(); }

    void Reset(T* object = nullptr)
    {
        if (object == m_object)
            return;
        if (object != nullptr)
            object->AddInternalRef();
        T* old = m_object;
        m_object = object;
        if (old != nullptr)
            old->ReleaseInternalRef();
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// Hands an object to the application: adds a reference and stores it, or null.
template <typename Interface, typename T> HRESULT HandOut(T* object, Interface** out)
{
    if (out == nullptr)
        return D3DERR_INVALIDCALL;
    *out = object;
    if (object != nullptr)
        object->AddRef();
    return D3D_OK;
}

} // namespace Platform
