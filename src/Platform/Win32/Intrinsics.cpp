#include "Platform/Win32/Intrinsics.h"

#include "Platform/Win32/Time.h"

#include <cstdlib>

namespace {

DWORD NominalMHz()
{
    const char* configured = std::getenv("GLIMM_CPU_MHZ");
    if (configured == nullptr)
        return crt::kDefaultCpuMHz;
    char* end = nullptr;
    const long value = std::strtol(configured, &end, 10);
    if (end == configured || *end != '\0' || value <= 0 || value > 1000000)
        return crt::kDefaultCpuMHz;
    return static_cast<DWORD>(value);
}

} // namespace

namespace crt {

DWORD64 __rdtsc()
{
    LARGE_INTEGER counter{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&counter);
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        return 0;
    const unsigned __int128 ticks =
        static_cast<unsigned __int128>(counter.QuadPart) * NominalMHz() * 1000000u / frequency.QuadPart;
    return static_cast<DWORD64>(ticks);
}

} // namespace crt
