#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_Allocations{0};

// Out of line, so the compiler does not pair the free with a new expression it can see.
[[gnu::noinline]] void FreeMemory(void* memory) noexcept
{
    std::free(memory);
}

} // namespace

void* operator new(std::size_t size)
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
// Libraries loaded by the programs (the GL driver's compiler) pair the nothrow form
// with the plain delete, so it must allocate the same way.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    FreeMemory(memory);
}
void operator delete(void* memory) noexcept
{
    FreeMemory(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    FreeMemory(memory);
}

namespace BenchSupport {

uint64_t AllocationCount()
{
    return g_Allocations.load(std::memory_order_relaxed);
}

void ReportAllocations(benchmark::State& state, uint64_t before)
{
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}

} // namespace BenchSupport
