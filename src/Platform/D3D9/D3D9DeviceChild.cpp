/*
 * Keeps two reference counts for an object of the device: external ones for the application and
 * internal ones for the layer itself. While the external count is above zero, the object holds one
 * reference on its device and, if it blocks Reset, one default-pool count. A release that leaves
 * both counts at zero deletes the object. A contained object passes its counting on to its
 * container.
 */
#include "Platform/D3D9/D3D9DeviceChild.h"

#include "Platform/D3D9/D3D9Device.h"

namespace Platform {

DeviceChildBase::DeviceChildBase(ReferenceDevice* device, Kind kind, bool blocksReset,
                                 DeviceChildBase* container)
    : m_device(device), m_container(kind == Kind::Contained ? container : nullptr), m_blocksReset(blocksReset)
{
    // A created object starts with its caller's reference; other kinds start at zero.
    if (kind == Kind::Created) {
        m_external = 1;
        if (m_device != nullptr) {
            m_device->AddRef();
            if (m_blocksReset)
                m_device->TrackDefaultPoolObject(+1);
        }
    }
}

DeviceChildBase::~DeviceChildBase() = default;

ULONG DeviceChildBase::ExternalCount() const
{
    return m_container != nullptr ? m_container->ExternalCount() : m_external;
}

ULONG DeviceChildBase::AddExternalRef()
{
    if (m_container != nullptr)
        return m_container->AddExternalRef();
    // Going from 0 to 1 also covers an object that only a binding kept alive.
    if (m_external++ == 0 && m_device != nullptr) {
        m_device->AddRef();
        if (m_blocksReset)
            m_device->TrackDefaultPoolObject(+1);
    }
    return m_external;
}

ULONG DeviceChildBase::ReleaseExternalRef()
{
    if (m_container != nullptr)
        return m_container->ReleaseExternalRef();
    if (m_external == 0)
        return 0;
    const ULONG remaining = --m_external;
    if (remaining > 0)
        return remaining;
    // Copied first, because members are gone after delete this.
    ReferenceDevice* device = m_device;
    if (device != nullptr && m_blocksReset)
        device->TrackDefaultPoolObject(-1);
    if (m_internal == 0)
        delete this;
    // Last: dropping the device may destroy it, and with it the objects it binds.
    if (device != nullptr)
        device->Release();
    return 0;
}

void DeviceChildBase::AddInternalRef()
{
    if (m_container != nullptr)
        m_container->AddInternalRef();
    else
        ++m_internal;
}

void DeviceChildBase::ReleaseInternalRef()
{
    if (m_container != nullptr) {
        m_container->ReleaseInternalRef();
        return;
    }
    if (m_internal > 0 && --m_internal == 0 && m_external == 0)
        delete this;
}

HRESULT DeviceChildBase::GetDeviceInterface(IDirect3DDevice9** ppDevice) const
{
    if (ppDevice == nullptr)
        return D3DERR_INVALIDCALL;
    *ppDevice = m_device;
    if (m_device == nullptr)
        return D3DERR_INVALIDCALL;
    m_device->AddRef();
    return D3D_OK;
}

} // namespace Platform
