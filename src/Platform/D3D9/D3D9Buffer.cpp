/*
 * Implements lockable byte storage and the two Direct3D buffer classes built on it. VertexBuffer
 * and IndexBuffer first report each Lock and Unlock to the test hooks, where a nonzero result ends
 * the call, and then hand over to BufferMemory. Open locks form a stack, so Unlock closes the
 * latest one. Closing a writable lock raises the change count and widens the written range, from
 * which a backend learns what to refresh.
 */
#include "Platform/D3D9/D3D9Buffer.h"

#include "Platform/D3D9/D3D9TestHooks.h"

#include <algorithm>
#include <cstring>

namespace Platform {

// The array form of make_unique zeroes the bytes.
BufferMemory::BufferMemory(UINT length) : m_length(length), m_bytes(std::make_unique<BYTE[]>(length)) {}

HRESULT BufferMemory::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (data == nullptr)
        return D3DERR_INVALIDCALL;
    // With length 100 and offset 40 this gives 60. An offset at or past the end gives 0, which is
    // refused below.
    if (size == 0)
        size = offset <= m_length ? m_length - offset : 0;
    // Compares by subtraction because offset + size could wrap: 40 + 0xFFFFFFFF is 39 in 32 bits.
    if (offset > m_length || size > m_length - offset || size == 0) {
        *data = nullptr;
        return D3DERR_INVALIDCALL;
    }
    ActiveLock lock;
    lock.offset = offset;
    lock.size = size;
    lock.readOnly = (flags & D3DLOCK_READONLY) != 0;
    if (offset == 0 && size == m_length) {
        *data = m_bytes.get();
    } else {
        // The null test matters because the spare's size stays set after the copy is moved out.
        if (m_spareCopy != nullptr && m_spareCopySize == size)
            lock.copy = std::move(m_spareCopy);
        else
            lock.copy = std::make_unique<BYTE[]>(size);
        // Filled even if the caller only writes: Unlock copies the full range back, so untouched
        // bytes must hold their old values.
        std::memcpy(lock.copy.get(), m_bytes.get() + offset, size);
        *data = lock.copy.get();
    }
    m_locks.push_back(std::move(lock));
    return D3D_OK;
}

HRESULT BufferMemory::Unlock()
{
    if (m_locks.empty())
        return D3DERR_INVALIDCALL;
    ActiveLock& lock = m_locks.back();
    if (lock.copy && !lock.readOnly)
        std::memcpy(m_bytes.get() + lock.offset, lock.copy.get(), lock.size);
    // Not tied to the copy, since a lock of the whole buffer writes in place and has none.
    if (!lock.readOnly) {
        ++m_changeCount;
        const bool none = m_written.begin >= m_written.end;
        m_written.begin = none ? lock.offset : std::min(m_written.begin, lock.offset);
        // One range covers all writes: 0-16 and then 64-80 give 0-80.
        m_written.end = none ? lock.offset + lock.size : std::max(m_written.end, lock.offset + lock.size);
    }
    if (lock.copy != nullptr) {
        m_spareCopy = std::move(lock.copy);
        m_spareCopySize = lock.size;
    }
    // Comes last, as it destroys the entry that lock refers to.
    m_locks.pop_back();
    return D3D_OK;
}

// --- VertexBuffer ------------------------------------------------------------------------

VertexBuffer::VertexBuffer(ReferenceDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : DeviceResource(device, Kind::Created, pool == D3DPOOL_DEFAULT),
      m_desc{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf}, m_memory(length)
{
}

HRESULT VertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags)
{
    // A failure from the hooks leaves ppbData untouched and opens no lock.
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::Lock, this, OffsetToLock, SizeToLock, Flags))
        return hr;
    return m_memory.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
}

HRESULT VertexBuffer::Unlock()
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::Unlock, this))
        return hr;
    return m_memory.Unlock();
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc)
{
    if (pDesc == nullptr)
        return D3DERR_INVALIDCALL;
    *pDesc = m_desc;
    return D3D_OK;
}

// --- IndexBuffer -------------------------------------------------------------------------

IndexBuffer::IndexBuffer(ReferenceDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : DeviceResource(device, Kind::Created, pool == D3DPOOL_DEFAULT), m_desc{format, D3DRTYPE_INDEXBUFFER,
                                                                             usage, pool, length},
      m_memory(length)
{
}

// Offset and size are in bytes, not indices: index 10 of a 32-bit buffer starts at 40.
HRESULT IndexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::Lock, this, OffsetToLock, SizeToLock, Flags))
        return hr;
    return m_memory.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
}

HRESULT IndexBuffer::Unlock()
{
    // If the hooks fail the call, the lock stays open and its copy is not written back.
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::Unlock, this))
        return hr;
    return m_memory.Unlock();
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* pDesc)
{
    if (pDesc == nullptr)
        return D3DERR_INVALIDCALL;
    *pDesc = m_desc;
    return D3D_OK;
}

} // namespace Platform
