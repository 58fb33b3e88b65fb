/*
 * Keeps every live block in one table keyed by handle, which the other calls search under the
 * heap's mutex. LocalAlloc fills in a LocalBlock and moves it into the table; LocalFree erases the
 * entry, and its owning pointers release the memory. A handle is therefore valid exactly as long
 * as its entry exists.
 */
#include "Platform/Win32/LocalMemory.h"

#include "Platform/Win32/LastError.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace Platform {
namespace {

struct LocalBlock {
    std::unique_ptr<std::byte[]> bytes;
    SIZE_T size = 0;
    bool moveable = false;
    // Stays zero for a fixed block, because LocalLock counts movable blocks only.
    unsigned locks = 0;
    // A movable block's handle: the address of this marker, never the block's own.
    std::unique_ptr<char> handleMarker;
};

struct LocalHeap {
    std::mutex mutex;
    std::map<HLOCAL, LocalBlock> blocks; // by handle
};

LocalHeap& GetLocalHeap()
{
    static LocalHeap heap;
    return heap;
}

// LMEM_FIXED is zero, so it needs no place in the mask.
constexpr UINT kKnownFlags = LMEM_MOVEABLE | LMEM_ZEROINIT;

} // namespace
} // namespace Platform

using namespace Platform;

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
    if ((uFlags & ~kKnownFlags) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LocalBlock block;
    block.size = uBytes;
    block.moveable = (uFlags & LMEM_MOVEABLE) != 0;
    // A request for zero bytes still allocates one, so the block has an address of its own; its
    // recorded size stays 0.
    block.bytes.reset(new (std::nothrow) std::byte[uBytes == 0 ? 1 : uBytes]);
    if (block.bytes == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if ((uFlags & LMEM_ZEROINIT) != 0)
        std::memset(block.bytes.get(), 0, uBytes);
    HLOCAL handle = block.bytes.get();
    if (block.moveable) {
        block.handleMarker = std::make_unique<char>();
        handle = block.handleMarker.get();
    }
    LocalHeap& heap = GetLocalHeap();
    std::lock_guard lock(heap.mutex);
    // Moving the block passes on its pointers without moving what they point to, so the handle
    // taken above stays valid.
    heap.blocks.emplace(handle, std::move(block));
    return handle;
}

LPVOID LocalLock(HLOCAL hMem)
{
    LocalHeap& heap = GetLocalHeap();
    std::lock_guard lock(heap.mutex);
    const auto found = heap.blocks.find(hMem);
    if (found == heap.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (found->second.moveable)
        ++found->second.locks;
    return found->second.bytes.get();
}

BOOL LocalUnlock(HLOCAL hMem)
{
    LocalHeap& heap = GetLocalHeap();
    std::lock_guard lock(heap.mutex);
    const auto found = heap.blocks.find(hMem);
    if (found == heap.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LocalBlock& block = found->second;
    if (!block.moveable || block.locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // After two locks, the first unlock leaves 1 and returns TRUE, the second reaches 0 and
    // returns FALSE with ERROR_SUCCESS, and a third fails with ERROR_NOT_LOCKED.
    if (--block.locks == 0) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    return TRUE;
}

HLOCAL LocalFree(HLOCAL hMem)
{
    if (hMem == nullptr)
        return nullptr;
    LocalHeap& heap = GetLocalHeap();
    std::lock_guard lock(heap.mutex);
    // The lock count is not consulted: a locked block is freed too, and addresses from LocalLock
    // end with it.
    if (heap.blocks.erase(hMem) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    return nullptr;
}

SIZE_T LocalSize(HLOCAL hMem)
{
    LocalHeap& heap = GetLocalHeap();
    std::lock_guard lock(heap.mutex);
    const auto found = heap.blocks.find(hMem);
    if (found == heap.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // An empty block also gives 0 but sets no error, so callers who must tell the cases apart
    // clear the last error first.
    return found->second.size;
}
