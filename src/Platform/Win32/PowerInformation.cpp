/*
 * Reports the clock rates of the processors, one record each. CallNtPowerInformation validates the
 * request, takes the clocks from a script or from the host's system files, and fills the caller's
 * buffer. Script and Reset change the shared state under a mutex, which the query also holds while
 * it gets its own copy.
 */
#include "Platform/Win32/PowerInformation.h"

#include "Platform/Win32/SystemInfo.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

namespace {

using Platform::PowerInformation::ProcessorClock;

struct ScriptState {
    std::mutex mutex;
    bool scripted = false;
    // When scripted is true, an empty optional stands for clocks that cannot be read, and the
    // query then fails without asking the host.
    std::optional<std::vector<ProcessorClock>> clocks;
};

ScriptState& State()
{
    static ScriptState state;
    return state;
}

// A missing file and unreadable text both give no value. The division drops the fraction: 2394454
// kHz becomes 2394 MHz.
std::optional<ULONG> ReadKilohertzAsMhz(const std::string& path)
{
    std::ifstream file(path);
    unsigned long kilohertz = 0;
    if (!(file >> kilohertz))
        return std::nullopt;
    return static_cast<ULONG>(kilohertz / 1000);
}

std::optional<ProcessorClock> CpufreqClock(DWORD processor)
{
    const std::string folder = "/sys/devices/system/cpu/cpu" + std::to_string(processor) + "/cpufreq/";
    const auto current = ReadKilohertzAsMhz(folder + "scaling_cur_freq");
    const auto maximum = ReadKilohertzAsMhz(folder + "cpuinfo_max_freq");
    // Both rates must be readable, since a record needs the current and the maximum clock.
    if (!current || !maximum)
        return std::nullopt;
    return ProcessorClock{*current, *maximum};
}

// The first "cpu MHz" line, for hosts (virtual machines) without cpufreq.
std::optional<ProcessorClock> CpuinfoClock()
{
    std::ifstream file("/proc/cpuinfo");
    std::string line;
    while (std::getline(file, line)) {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        if (line.rfind("cpu MHz", 0) != 0)
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return std::nullopt;
        const auto mhz = static_cast<ULONG>(std::strtod(line.c_str() + colon + 1, nullptr));
        // The line gives a single rate, so it serves as both current and maximum.
        return ProcessorClock{mhz, mhz};
    }
    return std::nullopt;
}

// Each processor tries cpufreq first and then the cpuinfo rate. One processor without either makes
// the whole result empty, so no partial list is returned.
std::optional<std::vector<ProcessorClock>> HostClocks(DWORD processors)
{
    std::vector<ProcessorClock> clocks;
    for (DWORD i = 0; i < processors; ++i) {
        auto clock = CpufreqClock(i);
        if (!clock)
            clock = CpuinfoClock();
        if (!clock)
            return std::nullopt;
        clocks.push_back(*clock);
    }
    return clocks;
}

} // namespace

namespace Platform::PowerInformation {

void Script(std::optional<std::vector<ProcessorClock>> clocks)
{
    std::lock_guard lock(State().mutex);
    State().scripted = true;
    State().clocks = std::move(clocks);
}

void Reset()
{
    std::lock_guard lock(State().mutex);
    State().scripted = false;
    State().clocks.reset();
}

} // namespace Platform::PowerInformation

NTSTATUS CallNtPowerInformation(POWER_INFORMATION_LEVEL InformationLevel, PVOID, ULONG, PVOID OutputBuffer,
                                ULONG OutputBufferLength)
{
    if (InformationLevel != ProcessorInformation || OutputBuffer == nullptr)
        return STATUS_INVALID_PARAMETER;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const DWORD processors = system.dwNumberOfProcessors;
    // The buffer must hold a record for every processor; this check comes before any write, so a
    // short buffer stays untouched.
    if (OutputBufferLength < processors * sizeof(PROCESSOR_POWER_INFORMATION))
        return STATUS_BUFFER_TOO_SMALL;
    std::optional<std::vector<ProcessorClock>> clocks;
    {
        std::lock_guard lock(State().mutex);
        clocks = State().scripted ? State().clocks : HostClocks(processors);
    }
    if (!clocks || clocks->empty())
        return STATUS_UNSUCCESSFUL;
    auto* records = static_cast<PROCESSOR_POWER_INFORMATION*>(OutputBuffer);
    for (DWORD i = 0; i < processors; ++i) {
        // A list shorter than the processor count repeats its last clock: with two clocks and four
        // processors, processors 1, 2 and 3 all get the second. The empty list was refused above,
        // so the subtraction cannot wrap.
        const ProcessorClock& clock = (*clocks)[std::min<size_t>(i, clocks->size() - 1)];
        // The maximum clock is written twice, the second time as the limit, so no throttling is
        // reported.
        records[i] = PROCESSOR_POWER_INFORMATION{i, clock.maxMhz, clock.currentMhz, clock.maxMhz, 0, 0};
    }
    return STATUS_SUCCESS;
}
