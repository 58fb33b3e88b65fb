/*
 * Answers the time-stamp and CPUID intrinsics in software where tests need control. __rdtsc scales
 * the performance counter to a nominal clock rate, while __cpuid reads either scripted leaves or
 * the host processor. The script is shared by all threads and guarded by its mutex.
 */
#include "Platform/Win32/Intrinsics.h"

#include "Platform/Win32/Time.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
// The header's macro of that name would replace crt::__cpuid.
#undef __cpuid
#endif

namespace {

DWORD NominalMHz()
{
    const char* configured = std::getenv("GLIMM_CPU_MHZ");
    if (configured == nullptr)
        return crt::kDefaultCpuMHz;
    char* end = nullptr;
    const long value = std::strtol(configured, &end, 10);
    // The whole text must be a number from 1 to 1000000; "3000x" falls back to the default, as
    // does a value too large for strtol, which comes back as the largest long.
    if (end == configured || *end != '\0' || value <= 0 || value > 1000000)
        return crt::kDefaultCpuMHz;
    return static_cast<DWORD>(value);
}

struct CpuidScript {
    std::mutex mutex;
    // No map means the host answers; an empty map is still a script and makes every leaf zero.
    std::optional<std::map<unsigned, Platform::Cpuid::Registers>> leaves;
};

CpuidScript& State()
{
    static CpuidScript script;
    return script;
}

Platform::Cpuid::Registers HostLeaf(unsigned leaf)
{
    Platform::Cpuid::Registers registers{};
#if defined(__i386__) || defined(__x86_64__)
    __cpuid_count(leaf, 0, registers[0], registers[1], registers[2], registers[3]);
#else
    (void)leaf;
#endif
    return registers;
}

} // namespace

namespace Platform::Cpuid {

void Script(std::map<unsigned, Registers> leaves)
{
    std::lock_guard lock(State().mutex);
    State().leaves = std::move(leaves);
}

void Reset()
{
    std::lock_guard lock(State().mutex);
    State().leaves.reset();
}

} // namespace Platform::Cpuid

namespace crt {

void __cpuid(int cpuInfo[4], int function_id)
{
    const auto leaf = static_cast<unsigned>(function_id);
    Platform::Cpuid::Registers registers{};
    {
        std::lock_guard lock(State().mutex);
        if (State().leaves) {
            const auto found = State().leaves->find(leaf);
            if (found != State().leaves->end())
                registers = found->second;
        } else {
            registers = HostLeaf(leaf);
        }
    }
    for (int i = 0; i < 4; ++i)
        cpuInfo[i] = static_cast<int>(registers[i]);
}

DWORD64 __rdtsc()
{
    LARGE_INTEGER counter{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&counter);
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        return 0;
    // The product needs 128 bits: at 3000 MHz, 64 bits would overflow once the counter passes
    // about 6.1 billion. A count of 5000000 at 10000000 per second is half a second and gives
    // 1500000000 ticks.
    const unsigned __int128 ticks =
        static_cast<unsigned __int128>(counter.QuadPart) * NominalMHz() * 1000000u / frequency.QuadPart;
    return static_cast<DWORD64>(ticks);
}

} // namespace crt
