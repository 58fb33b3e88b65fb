// One range of a shared vertex or index buffer (see BufferManager.h), always held by
// std::shared_ptr.
//
// Its data is a system-memory copy; GetData with the mark hands it out for writing and
// marks the range for upload. GetBuffer, GetOffset and GetStartIndex upload first, so
// a draw always sees current data.
#pragma once

#include "Engine/Graphics/BufferManager.h"

#include <string>
#include <vector>

template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
class CManagedBuffer {
public:
    using TManager = CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>;
    using TBufferInfo = typename TManager::TBufferInfo;
    using TBufferInterface = typename TManager::TBufferInterface;

    CManagedBuffer(TManager* manager, UINT size, TFormat format, DWORD usage, D3DPOOL pool, bool separate,
                   const char* name);
    CManagedBuffer(const CManagedBuffer&) = delete;
    CManagedBuffer& operator=(const CManagedBuffer&) = delete;

    // Uploads the record of the range when the range is not uploaded.
    void Update();
    // The system-memory copy for writing. With the mark the range is uploaded again on
    // next use and its bytes in use return to 0 (all bytes).
    BYTE* GetData(bool markForUpload = true);

    TBufferInterface* GetBuffer()
    {
        Update();
        return m_pBuffer;
    }
    // Byte offset in the buffer, for SetStreamSource.
    UINT GetOffset()
    {
        Update();
        return m_Offset;
    }
    // Offset in elements, for DrawIndexedPrimitive.
    UINT GetStartIndex()
    {
        Update();
        return m_ElementSize != 0 ? m_Offset / m_ElementSize : 0;
    }

    UINT GetSize() const { return static_cast<UINT>(m_Data.size()); }
    UINT GetElementCount() const { return m_ElementCount; }
    UINT GetElementSize() const { return m_ElementSize; }
    // When non-zero only that many leading bytes are uploaded; the range keeps its size.
    UINT GetBytesInUse() const { return m_BytesInUse; }
    void SetBytesInUse(UINT bytes) { m_BytesInUse = bytes; }
    bool IsUploaded() const { return m_bUploaded; }
    bool IsSeparate() const { return m_bSeparate; }
    TFormat GetFormat() const { return m_Format; }
    DWORD GetUsage() const { return m_Usage; }
    D3DPOOL GetPool() const { return m_Pool; }
    const std::string& GetName() const { return m_Name; }

private:
    friend TManager;
    friend TBufferInfo;

    // The bytes an upload copies.
    UINT GetUploadSize() const;
    void MarkLost()
    {
        m_pBuffer = nullptr;
        m_bUploaded = false;
    }

    std::vector<BYTE> m_Data;
    TManager* m_pManager;
    std::weak_ptr<TBufferInfo> m_BufferInfo;
    TBufferInterface* m_pBuffer = nullptr;
    UINT m_Offset = 0;
    bool m_bUploaded = false;
    UINT m_BytesInUse = 0;
    bool m_bSeparate;
    TFormat m_Format;
    DWORD m_Usage;
    D3DPOOL m_Pool;
    UINT m_ElementSize;
    UINT m_ElementCount;
    std::string m_Name;
};

using CManagedVertexBuffer = CVertexBufferManager::TManagedBuffer;
using CManagedIndexBuffer = CIndexBufferManager::TManagedBuffer;

extern template class CManagedBuffer<IDirect3DVertexBuffer9*, DWORD, 4294967295u, 5000>;
extern template class CManagedBuffer<IDirect3DIndexBuffer9*, D3DFORMAT, 1000000, 40000>;
