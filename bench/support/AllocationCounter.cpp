#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every plain form of the global allocation functions is replaced, the array and
// no-throw forms included, so that each release goes to the same allocator as its
// allocation (the sanitizer's own functions would otherwise take some of them). The
// over-aligned forms stay the library's and are not counted.

namespace {

std::atomic<uint64_t> g_Allocations{0};
std::atomic<uint64_t> g_AllocatedBytes{0};

void* AllocateCounted(std::size_t size) noexcept
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    g_AllocatedBytes.fetch_add(size, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

// Out of line, so the compiler does not pair the free with a new expression it can see.
[[gnu::noinline]] void FreeMemory(void* memory) noexcept
{
    std::free(memory);
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* memory = AllocateCounted(size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* memory = AllocateCounted(size))
        return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateCounted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateCounted(size);
}
void operator delete(void* memory) noexcept
{
    FreeMemory(memory);
}
void operator delete[](void* memory) noexcept
{
    FreeMemory(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    FreeMemory(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    FreeMemory(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    FreeMemory(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    FreeMemory(memory);
}

namespace BenchSupport {

uint64_t AllocationCount()
{
    return g_Allocations.load(std::memory_order_relaxed);
}

uint64_t AllocatedBytes()
{
    return g_AllocatedBytes.load(std::memory_order_relaxed);
}

} // namespace BenchSupport
