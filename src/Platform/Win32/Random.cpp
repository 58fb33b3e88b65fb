#include "Platform/Win32/Random.h"

#include <atomic>
#include <cstdint>

namespace crt {
namespace {

// Linear congruential generator: state' = state * 214013 + 2531011 (mod 2^32), and
// the result is bits 16 to 30 of the new state.
std::atomic<uint32_t> g_state{1};

constexpr uint32_t NextState(uint32_t state)
{
    return state * 214013u + 2531011u;
}

} // namespace

int rand()
{
    uint32_t state = g_state.load(std::memory_order_relaxed);
    uint32_t next = 0;
    do {
        next = NextState(state);
    } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & RAND_MAX_VALUE);
}

void srand(unsigned int seed)
{
    g_state.store(seed, std::memory_order_relaxed);
}

} // namespace crt
