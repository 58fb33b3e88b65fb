// Shared Direct3D vertex and index buffers handed out in ranges.
//
// A user asks for a range of a size, format, usage and pool, fills the range's
// system-memory copy and asks for the Direct3D buffer and offset when it draws. Ranges
// of equal format, usage and pool are packed into one shared buffer (first fit), which
// grows in whole steps; only what changed is uploaded, and everything is created and
// written again after a device loss. A range is held by shared pointer; when the last
// holder lets go, its space is reclaimed at the next upload of its buffer.
//
// Two instances: CVertexBufferManager and CIndexBufferManager. Main thread only.
#pragma once

#include "Engine/Graphics/DeviceObject.h"
#include "Platform/D3D9.h"

#include "Engine/Utils/ComReference.h"
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
class CManagedBuffer;

template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
class CBufferManager : public CDeviceObject {
public:
    using TBufferInterface = std::remove_pointer_t<TBuffer>;
    using TManagedBuffer = CManagedBuffer<TBuffer, TFormat, ElementLimit, GrowthStep>;

    // One shared Direct3D buffer and the ranges placed in it.
    struct TBufferInfo {
        UINT bytesNeeded = 0;    // the sum of the sizes of its ranges
        UINT bytesAllocated = 0; // the size of the Direct3D buffer, 0 without one
        DWORD usage = 0;
        D3DPOOL pool = D3DPOOL_DEFAULT;
        TFormat format{};
        bool separate = false; // holds one range only
        ComReference<TBufferInterface> buffer;
        UINT elementSize = 0;
        UINT elementCount = 0;
        // In placement order: the order of their bytes in the buffer.
        std::vector<std::weak_ptr<TManagedBuffer>> ranges;

        // Creates the buffer when there is none or it is too small, and writes the
        // ranges that need it; expired ranges are dropped and the rest move down.
        void UpdateManagedBuffers();
        // Releases and uncounts the buffer; every live range is left without one.
        void ForgetBuffer();

    private:
        bool GrowBuffer();
        void Upload(bool wholeBuffer);
    };

    // The manager of this instance, created and registered on first use.
    static CBufferManager* GetInstance();
    // The final clean-up: releases every buffer.
    static void DestroyInstance();

    ~CBufferManager() override;

    // A new range of `size` bytes, zero-filled, placed in a shared buffer (or a buffer
    // of its own when separate, or when the device can't draw from stream offsets).
    std::shared_ptr<TManagedBuffer> Allocate(UINT size, TFormat format, DWORD usage, D3DPOOL pool,
                                             bool separate, const char* name);
    void AddRange(const std::shared_ptr<TManagedBuffer>& range);

    // Releases every buffer; every live range is created and written again on its next use.
    void OnLostDevice() override;

    size_t GetBufferInfoCount() const { return m_BufferInfos.size(); }
    const TBufferInfo& GetBufferInfo(size_t index) const { return *m_BufferInfos[index]; }

    // Create and count a Direct3D buffer through the device manager.
    static HRESULT CreateDeviceBuffer(UINT length, DWORD usage, TFormat format, D3DPOOL pool,
                                      TBufferInterface** buffer);
    static void UncountDeviceBuffer(UINT length);
    static UINT GetElementSize(TFormat format);
    // The function label of the instance in the log line of a failed creation.
    static const char* GetUpdateFunctionLabel();

private:
    CBufferManager() = default;
    void ReleaseBuffers();

    std::vector<std::shared_ptr<TBufferInfo>> m_BufferInfos;
};

using CVertexBufferManager = CBufferManager<IDirect3DVertexBuffer9*, DWORD, 4294967295u, 5000>;
using CIndexBufferManager = CBufferManager<IDirect3DIndexBuffer9*, D3DFORMAT, 1000000, 40000>;

// The helpers differ per instance.
template <>
HRESULT CVertexBufferManager::CreateDeviceBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer9** buffer);
template <>
HRESULT CIndexBufferManager::CreateDeviceBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DIndexBuffer9** buffer);
template <> void CVertexBufferManager::UncountDeviceBuffer(UINT length);
template <> void CIndexBufferManager::UncountDeviceBuffer(UINT length);
template <> UINT CVertexBufferManager::GetElementSize(DWORD fvf);
template <> UINT CIndexBufferManager::GetElementSize(D3DFORMAT format);
template <> const char* CVertexBufferManager::GetUpdateFunctionLabel();
template <> const char* CIndexBufferManager::GetUpdateFunctionLabel();

extern template class CBufferManager<IDirect3DVertexBuffer9*, DWORD, 4294967295u, 5000>;
extern template class CBufferManager<IDirect3DIndexBuffer9*, D3DFORMAT, 1000000, 40000>;
