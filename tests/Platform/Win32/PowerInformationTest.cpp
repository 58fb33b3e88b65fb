/*
 * Checks the per-processor clock query, first with scripted clocks and then with whatever the host
 * reports. Buffers are sized from the processor count in GetSystemInfo, one record for each
 * processor. The script is shared state that outlives a call, so the fixture resets it after each
 * test.
 */
#include "Platform/Win32/PowerInformation.h"
#include "Platform/Win32/SystemInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PowerInformationTest : public ::testing::Test {
protected:
    // Without the reset, the scripted failure at the end of the first test would still apply when
    // the host's figures are read.
    void TearDown() override { Platform::PowerInformation::Reset(); }

    static DWORD Processors()
    {
        SYSTEM_INFO system{};
        GetSystemInfo(&system);
        return system.dwNumberOfProcessors;
    }
};

TEST_F(PowerInformationTest, EveryProcessorGetsARecord)
{
    // Two clocks are scripted however many processors the host has; on a host with four, records 1
    // to 3 all take the second one.
    Platform::PowerInformation::Script(
        std::vector<Platform::PowerInformation::ProcessorClock>{{2400, 3600}, {800, 3600}});
    std::vector<PROCESSOR_POWER_INFORMATION> records(Processors());
    const auto bytes = static_cast<ULONG>(records.size() * sizeof(PROCESSOR_POWER_INFORMATION));
    // The record is six 32-bit fields, 6 * 4 = 24 bytes; callers compute buffer sizes from it.
    ASSERT_EQ(sizeof(PROCESSOR_POWER_INFORMATION), 24u);
    ASSERT_EQ(CallNtPowerInformation(ProcessorInformation, nullptr, 0, records.data(), bytes),
              STATUS_SUCCESS);
    EXPECT_EQ(records[0].Number, 0u);
    EXPECT_EQ(records[0].CurrentMhz, 2400u);
    EXPECT_EQ(records[0].MaxMhz, 3600u);
    if (records.size() > 2) {
        EXPECT_EQ(records[2].Number, 2u);
        EXPECT_EQ(records[2].CurrentMhz, 800u) << "the last clock repeats";
    }

    // One byte short of the full set is refused.
    EXPECT_EQ(CallNtPowerInformation(ProcessorInformation, nullptr, 0, records.data(), bytes - 1),
              STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(
        CallNtPowerInformation(static_cast<POWER_INFORMATION_LEVEL>(12), nullptr, 0, records.data(), bytes),
        STATUS_INVALID_PARAMETER);
    // An absent script stands for a host whose clocks cannot be read, which differs from having no
    // script set.
    Platform::PowerInformation::Script(std::nullopt);
    EXPECT_EQ(CallNtPowerInformation(ProcessorInformation, nullptr, 0, records.data(), bytes),
              STATUS_UNSUCCESSFUL);
}

TEST_F(PowerInformationTest, HostFiguresAreClockRatesOrAFailure)
{
    std::vector<PROCESSOR_POWER_INFORMATION> records(Processors());
    const NTSTATUS status =
        CallNtPowerInformation(ProcessorInformation, nullptr, 0, records.data(),
                               static_cast<ULONG>(records.size() * sizeof(PROCESSOR_POWER_INFORMATION)));
    // Hosts may not expose clock rates, so a clean failure is accepted too; a success must give a
    // plausible figure.
    if (status == STATUS_SUCCESS) {
        EXPECT_GT(records[0].MaxMhz, 0u);
        EXPECT_LT(records[0].MaxMhz, 100000u);
    } else {
        EXPECT_EQ(status, STATUS_UNSUCCESSFUL);
    }
}

} // namespace
