// powrprof's CallNtPowerInformation, as far as the processors' clock rates go.
//
// ProcessorInformation fills one record per processor from the host's cpufreq
// figures (kHz / 1000), else from the "cpu MHz" line of /proc/cpuinfo for both
// values, else it fails with STATUS_UNSUCCESSFUL. Tests script the answer with
// Platform::PowerInformation.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Version.h"

#include <optional>
#include <vector>

enum POWER_INFORMATION_LEVEL {
    ProcessorInformation = 11,
};

struct PROCESSOR_POWER_INFORMATION {
    ULONG Number;
    ULONG MaxMhz;
    ULONG CurrentMhz;
    ULONG MhzLimit;
    ULONG MaxIdleState;
    ULONG CurrentIdleState;
};

inline constexpr NTSTATUS STATUS_UNSUCCESSFUL = static_cast<NTSTATUS>(0xC0000001u);
inline constexpr NTSTATUS STATUS_BUFFER_TOO_SMALL = static_cast<NTSTATUS>(0xC0000023u);

// ProcessorInformation: no input; the output holds one record per processor of
// GetSystemInfo (STATUS_BUFFER_TOO_SMALL when it is shorter). Other levels:
// STATUS_INVALID_PARAMETER.
NTSTATUS CallNtPowerInformation(POWER_INFORMATION_LEVEL InformationLevel, PVOID InputBuffer,
                                ULONG InputBufferLength, PVOID OutputBuffer, ULONG OutputBufferLength);

namespace Platform::PowerInformation {

struct ProcessorClock {
    ULONG currentMhz = 0;
    ULONG maxMhz = 0;
};

// The clocks every processor reports (the last entry repeats for processors beyond
// the list), or nullopt to make the call fail with STATUS_UNSUCCESSFUL.
void Script(std::optional<std::vector<ProcessorClock>> clocks);
// Back to the host's figures.
void Reset();

} // namespace Platform::PowerInformation
