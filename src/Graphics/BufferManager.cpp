// CBufferManager: placing ranges, uploading shared buffers, device loss, and the
// helpers through which the two instances create and count their Direct3D buffers.
#include "Engine/Graphics/BufferManager.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/D3D9/D3D9Fvf.h"
#include "Platform/Win32/ErrorNames.h"

#include <algorithm>
#include <cstring>

// --- the two instances' device buffer helpers -----------------------------------------

template <>
HRESULT CVertexBufferManager::CreateDeviceBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer9** buffer)
{
    // Creation goes through the device manager, and UncountDeviceBuffer later reports the same
    // length back to it; the two must stay paired for its count to balance.
    return CDeviceManager::GetInstance()->CreateVertexBuffer(length, usage, fvf, pool, buffer);
}

template <>
HRESULT CIndexBufferManager::CreateDeviceBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DIndexBuffer9** buffer)
{
    return CDeviceManager::GetInstance()->CreateIndexBuffer(length, usage, format, pool, buffer);
}

// Called from ForgetBuffer with the allocated size, which is rounded up and so larger than the
// bytes the ranges asked for.
template <> void CVertexBufferManager::UncountDeviceBuffer(UINT length)
{
    CDeviceManager::GetInstance()->ReleasedVertexBuffer(length);
}

template <> void CIndexBufferManager::UncountDeviceBuffer(UINT length)
{
    CDeviceManager::GetInstance()->ReleasedIndexBuffer(length);
}

template <> UINT CVertexBufferManager::GetElementSize(DWORD fvf)
{
    return D3DXGetFVFVertexSize(fvf);
}

// Any format other than INDEX16 counts as four bytes per index.
template <> UINT CIndexBufferManager::GetElementSize(D3DFORMAT format)
{
    return format == D3DFMT_INDEX16 ? 2 : 4;
}

template <> const char* CVertexBufferManager::GetUpdateFunctionLabel()
{
    return "CBufferManager<struct IDirect3DVertexBuffer9 *,unsigned long,4294967295,5000>::TBufferInfo::"
           "UpdateManagedBuffers";
}

template <> const char* CIndexBufferManager::GetUpdateFunctionLabel()
{
    return "CBufferManager<struct IDirect3DIndexBuffer9 *,enum _D3DFORMAT,1000000,40000>::TBufferInfo::"
           "UpdateManagedBuffers";
}

// --- the manager ----------------------------------------------------------------------

namespace {

// A function-local static gives each manager type its own pointer, created on first use and not at
// program start.
template <typename Manager> std::unique_ptr<Manager>& ManagerInstance()
{
    static std::unique_ptr<Manager> instance;
    return instance;
}

} // namespace

template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>*
CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>::GetInstance()
{
    // The device manager first: left to the end of the program, static objects go in
    // the reverse order, and a buffer manager uncounts its buffers there.
    CDeviceManager::GetInstance();
    auto& instance = ManagerInstance<CBufferManager>();
    // After DestroyInstance the pointer is empty again, so a later call builds a fresh manager
    // with no ranges.
    if (!instance)
        instance.reset(new CBufferManager());
    return instance.get();
}

template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
void CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>::DestroyInstance()
{
    // The process-wide pointer is null before the object goes.
    std::unique_ptr<CBufferManager> manager = std::move(ManagerInstance<CBufferManager>());
}

template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>::~CBufferManager()
{
    // Hands each buffer's bytes back to the device manager. Ranges that callers still hold survive
    // this: they refer to their record weakly, so a later Update finds nothing and returns.
    ReleaseBuffers();
}

// Drops the device buffers but keeps the records and their lists, so each range keeps its place
// for the next upload.
template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
void CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>::ReleaseBuffers()
{
    for (const auto& info : m_BufferInfos)
        info->ForgetBuffer();
}

// Nothing is lost for good: the ranges keep their bytes in m_Data, and the next
// UpdateManagedBuffers finds no allocated bytes, creates a new buffer and writes everything again.
template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
void CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>::OnLostDevice()
{
    ReleaseBuffers();
}

// The returned pointer is the owning one, since the manager's lists hold only weak references.
// Letting it go is how a range is freed; its space is reclaimed when a later upload meets the
// expired entry.
template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
auto CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>::Allocate(UINT size, TFormat format,
                                                                          DWORD usage, D3DPOOL pool,
                                                                          bool separate, const char* name)
    -> std::shared_ptr<TManagedBuffer>
{
    // Without stream offsets every range needs a buffer of its own.
    if ((CDeviceManager::GetInstance()->GetCaps()->DevCaps2 & D3DDEVCAPS2_STREAMOFFSET) == 0)
        separate = true;
    auto range = std::make_shared<TManagedBuffer>(this, size, format, usage, pool, separate, name);
    // This only assigns the range to a record. The device buffer is created or enlarged at the
    // first Update.
    AddRange(range);
    return range;
}

template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
void CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>::AddRange(
    const std::shared_ptr<TManagedBuffer>& range)
{
    // First fit: the range joins the first shared record with the same format, usage and pool and
    // enough room under the element limit.
    if (!range->m_bSeparate) {
        for (const auto& info : m_BufferInfos) {
            // Added in 64 bits because the vertex limit is the largest 32-bit number: 4294967290 +
            // 10 would wrap round to 4 and seem to fit.
            const bool fits = !info->separate && info->format == range->m_Format &&
                              info->usage == range->m_Usage && info->pool == range->m_Pool &&
                              uint64_t{info->elementCount} + range->m_ElementCount <= ElementLimit;
            if (!fits)
                continue;
            // If the new total passes the allocated size, the next update grows the buffer;
            // otherwise the range takes spare room and can be uploaded without rewriting those
            // before it.
            info->bytesNeeded += range->GetSize();
            info->elementCount += range->m_ElementCount;
            // Added at the end so that the offsets already given to earlier ranges stay valid.
            info->ranges.push_back(range);
            range->m_BufferInfo = info;
            return;
        }
    }

    // Reached for separate ranges and when no record fits. The element limit is tested only for
    // joining, so a single range beyond it, such as 1500000 indices, still gets a buffer to
    // itself.
    auto info = std::make_shared<TBufferInfo>();
    info->bytesNeeded = range->GetSize();
    info->usage = range->m_Usage;
    info->pool = range->m_Pool;
    info->format = range->m_Format;
    info->separate = range->m_bSeparate;
    info->elementSize = range->m_ElementSize;
    info->elementCount = range->m_ElementCount;
    info->ranges.push_back(range);
    m_BufferInfos.push_back(info);
    range->m_BufferInfo = info;
}

// --- one shared buffer ----------------------------------------------------------------

template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
void CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>::TBufferInfo::ForgetBuffer()
{
    // The uncount needs bytesAllocated, so it has to come before the reset to zero below.
    if (buffer) {
        UncountDeviceBuffer(bytesAllocated);
        buffer.Reset();
    }
    bytesAllocated = 0;
    // No range may keep drawing from the released buffer.
    for (const auto& weak : ranges)
        if (auto range = weak.lock())
            range->MarkLost();
}

// Releases the old buffer before creating the larger one, so its contents are gone and the caller
// must write every range again.
template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
bool CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>::TBufferInfo::GrowBuffer()
{
    ForgetBuffer();
    // Whole growth steps, always strictly more than needed.
    const UINT stepBytes = std::max<UINT>(elementSize, 1) * GrowthStep;
    const UINT size = (bytesNeeded / stepBytes + 1) * stepBytes;
    const HRESULT hr = CreateDeviceBuffer(size, usage, format, pool, buffer.Receive());
    // bytesAllocated is still zero from ForgetBuffer, so the next update sees a shortage and tries
    // again.
    if (FAILED(hr)) {
        LogPrintf("FAILED to create buffer: %s (%s)\n", GetUpdateFunctionLabel(), DXGetErrorStringA(hr));
        return false;
    }
    bytesAllocated = size;
    return true;
}

template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
void CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>::TBufferInfo::UpdateManagedBuffers()
{
    // The list empties only when an upload has removed its last expired range; the device buffer
    // is then given up as well.
    if (ranges.empty()) {
        ForgetBuffer();
        bytesNeeded = 0;
        elementCount = 0;
        return;
    }
    bool wholeBuffer = false;
    // bytesNeeded still includes expired ranges here, because they are taken off only during an
    // upload.
    if (bytesAllocated < bytesNeeded) {
        if (!GrowBuffer())
            return;
        wholeBuffer = true;
    }
    if (buffer)
        Upload(wholeBuffer);
}

// Writes from the first range that needs it to the end of the list, dropping expired entries and
// closing their gaps on the way. With sizes 100, 200 and 300 and only the second changed, it locks
// 500 bytes from offset 100.
template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
void CBufferManager<TBuffer, TFormat, ElementLimit, GrowthStep>::TBufferInfo::Upload(bool wholeBuffer)
{
    constexpr size_t kNone = static_cast<size_t>(-1);
    const bool dynamic = (usage & D3DUSAGE_DYNAMIC) != 0;
    size_t first = kNone;
    UINT spanStart = 0;
    // A dynamic buffer is locked with DISCARD, which leaves its old contents undefined, so all
    // ranges must be written even if one changed.
    if (wholeBuffer || dynamic) {
        first = 0;
    } else {
        // The first range that needs writing: an expired range moves everything
        // behind it, so then all is written.
        UINT offset = 0;
        for (size_t i = 0; i < ranges.size(); ++i) {
            const auto range = ranges[i].lock();
            if (!range) {
                first = 0;
                spanStart = 0;
                break;
            }
            // Records the first such range but keeps looking, because an expired range further on
            // must still force a full write.
            if (first == kNone && (range->m_pBuffer == nullptr || !range->m_bUploaded)) {
                first = i;
                spanStart = offset;
            }
            offset += range->GetSize();
        }
    }
    if (first == kNone)
        return;

    // The copy below writes every range from the first to the end of the list, so
    // the locked span runs to the end of the list too.
    const UINT spanEnd = bytesNeeded;
    void* locked = nullptr;
    // On failure no range is marked as uploaded, so those that were waiting stay pending for the
    // next update.
    if (FAILED(buffer->Lock(spanStart, spanEnd - spanStart, &locked, dynamic ? D3DLOCK_DISCARD : 0)) ||
        locked == nullptr)
        return;

    bool removed = false;
    UINT running = 0;
    // The index moves only after a live range. Erasing an entry shifts the next one into the same
    // place, and a step in the loop header would skip it.
    for (size_t i = first; i < ranges.size();) {
        const auto range = ranges[i].lock();
        if (!range) {
            ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
            continue;
        }
        // Relative to the whole buffer, while the copy below counts from the start of the locked
        // span.
        range->m_Offset = spanStart + running;
        range->m_pBuffer = buffer.Get();
        // An empty range has no bytes to copy (and no storage to copy from).
        if (range->GetUploadSize() != 0)
            std::memcpy(static_cast<BYTE*>(locked) + running, range->m_Data.data(), range->GetUploadSize());
        range->m_bUploaded = true;
        // Advances by the full size even if fewer bytes were copied, so a range that later uses
        // more of its space does not push the others along.
        running += range->GetSize();
        ++i;
    }
    buffer->Unlock();

    // Counted afresh once the gaps are closed. With sizes 100, 200 and 300 and the second one
    // expired, the survivors sit at 0 and 100 and 400 bytes are needed; the buffer keeps its size,
    // and AddRange can reuse the room.
    if (removed) {
        bytesNeeded = 0;
        elementCount = 0;
        for (const auto& weak : ranges)
            if (const auto range = weak.lock()) {
                bytesNeeded += range->GetSize();
                elementCount += range->m_ElementCount;
            }
    }
}

// --- one range ------------------------------------------------------------------------

template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
CManagedBuffer<TBuffer, TFormat, ElementLimit, GrowthStep>::CManagedBuffer(TManager* manager, UINT size,
                                                                           TFormat format, DWORD usage,
                                                                           D3DPOOL pool, bool separate,
                                                                           const char* name)
    : m_Data(size, 0), m_pManager(manager), m_bSeparate(separate), m_Format(format), m_Usage(usage),
      m_Pool(pool), m_ElementSize(TManager::GetElementSize(format)),
      m_ElementCount(m_ElementSize != 0 ? size / m_ElementSize : 0), m_Name(name != nullptr ? name : "")
{
}

// Cheap when nothing changed. Otherwise the whole record is brought up to date, so one call can
// also upload other waiting ranges that share the buffer.
template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
void CManagedBuffer<TBuffer, TFormat, ElementLimit, GrowthStep>::Update()
{
    if (m_bUploaded)
        return;
    // The record is gone once its manager has been destroyed, and the call then does nothing.
    if (const auto info = m_BufferInfo.lock())
        info->UpdateManagedBuffers();
}

template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
BYTE* CManagedBuffer<TBuffer, TFormat, ElementLimit, GrowthStep>::GetData(bool markForUpload)
{
    // A caller about to write asks for the mark. The byte count returns to zero, meaning the full
    // size, so a smaller count from an earlier fill cannot cut this one short.
    if (markForUpload) {
        m_bUploaded = false;
        m_BytesInUse = 0;
    }
    return m_Data.data();
}

template <typename TBuffer, typename TFormat, uint32_t ElementLimit, uint32_t GrowthStep>
UINT CManagedBuffer<TBuffer, TFormat, ElementLimit, GrowthStep>::GetUploadSize() const
{
    const UINT size = GetSize();
    // For a range of 1000 bytes, a count of 0 uploads all 1000, 300 uploads 300, and 1200 is held
    // to 1000 so that the copy stays inside m_Data.
    return m_BytesInUse != 0 ? std::min(m_BytesInUse, size) : size;
}

// The template bodies are in this file, so the versions other files link against are generated
// here. Another combination of arguments needs its own line, and its own specialisations of the
// helpers at the top.
template class CBufferManager<IDirect3DVertexBuffer9*, DWORD, 4294967295u, 5000>;
template class CBufferManager<IDirect3DIndexBuffer9*, D3DFORMAT, 1000000, 40000>;
template class CManagedBuffer<IDirect3DVertexBuffer9*, DWORD, 4294967295u, 5000>;
template class CManagedBuffer<IDirect3DIndexBuffer9*, D3DFORMAT, 1000000, 40000>;
