// The processor lines of the start-up report: brand, features and clock rates.
#include "SystemReport.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/CpuClock.h"
#include "Platform/Win32/Intrinsics.h"
#include "Platform/Win32/PowerInformation.h"
#include "Platform/Win32/SystemInfo.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// This leaf answers in EAX with the highest extended leaf the processor knows; the others may be
// asked for only up to that number.
constexpr unsigned kExtendedLeaves = 0x80000000u;
constexpr unsigned kExtendedFeatures = 0x80000001u;
constexpr unsigned kFirstBrandLeaf = 0x80000002u;
constexpr unsigned kLastBrandLeaf = 0x80000004u;
// Positions in the order __cpuid stores the registers.
constexpr int kEax = 0, kEbx = 1, kEcx = 2, kEdx = 3;

enum class Vendor { Amd, Intel, Other };

struct Leaf {
    std::array<unsigned, 4> registers{};
    unsigned operator[](int index) const { return registers[index]; }
};

Leaf Cpuid(unsigned function)
{
    int values[4]{};
    crt::__cpuid(values, static_cast<int>(function));
    Leaf leaf;
    // Kept unsigned because extended leaf numbers have the top bit set: as int they would be
    // negative and the comparisons with the highest leaf would go wrong.
    for (int i = 0; i < 4; ++i)
        leaf.registers[i] = static_cast<unsigned>(values[i]);
    return leaf;
}

bool Bit(unsigned value, int bit)
{
    // Bits count from 0 at the low end: 0x02000000 has bit 25 set, which in EDX of leaf 1 is
    // listed as SSE.
    return ((value >> bit) & 1u) != 0;
}

// Which features each vendor reports, in the order the report lists them.
struct Feature {
    // The blank at the end separates the names, which are simply joined.
    const char* name;
    enum Source { Leaf1Edx, Leaf1Ecx, Extended } source;
    int bit;
    // With both flags false the feature is reported for every vendor, Other included.
    bool intelOnly;
    bool amdOnly;
};

constexpr Feature kFeatures[] = {
    {"FPU ", Feature::Leaf1Edx, 0, false, false},    {"MMX ", Feature::Leaf1Edx, 23, false, false},
    {"SSE ", Feature::Leaf1Edx, 25, false, false},   {"SSE2 ", Feature::Leaf1Edx, 26, false, false},
    {"SSE3 ", Feature::Leaf1Ecx, 0, false, false},   {"SSSE3 ", Feature::Leaf1Ecx, 9, true, false},
    {"EST ", Feature::Leaf1Ecx, 7, true, false},     {"HTT ", Feature::Leaf1Edx, 28, false, false},
    {"3DNow! ", Feature::Extended, 31, false, true}, {"Ex3DNow! ", Feature::Extended, 30, false, true},
    {"MmxExt ", Feature::Extended, 22, false, true},
};

// Reads leaf 1 without asking whether it exists, so the caller checks that first.
std::string FeatureNames(Vendor vendor, unsigned highestExtended)
{
    const Leaf basic = Cpuid(1);
    const bool extendedKnown = highestExtended >= kExtendedFeatures;
    // A leaf above the highest one gives no meaningful bits, so it is not read and the extended
    // features are left out.
    const unsigned extendedEdx = extendedKnown ? Cpuid(kExtendedFeatures)[kEdx] : 0;
    std::string names;
    for (const Feature& feature : kFeatures) {
        // The vendor is settled before the bit is looked at: on Intel the 3DNow! entry is passed
        // over whatever its bit says.
        if ((feature.intelOnly && vendor != Vendor::Intel) || (feature.amdOnly && vendor != Vendor::Amd))
            continue;
        if (feature.source == Feature::Extended && !extendedKnown)
            continue;
        const unsigned value = feature.source == Feature::Leaf1Edx   ? basic[kEdx]
                               : feature.source == Feature::Leaf1Ecx ? basic[kEcx]
                                                                     : extendedEdx;
        if (Bit(value, feature.bit))
            names += feature.name;
    }
    return names;
}

std::string BrandText()
{
    // Three leaves of 16 bytes make 48, plus the closing zero.
    char brand[49]{};
    for (unsigned leaf = kFirstBrandLeaf; leaf <= kLastBrandLeaf; ++leaf) {
        const Leaf registers = Cpuid(leaf);
        // The registers hold the text in memory order, so they are copied as they are; leaf
        // 0x80000003 lands at offset 16.
        std::memcpy(brand + (leaf - kFirstBrandLeaf) * 16, registers.registers.data(), 16);
    }
    std::string text(brand);
    const size_t end = text.find_last_not_of(' ');
    // Cuts the padding after the last character. A text of blanks alone finds none and is erased
    // from 0; blanks in front stay.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

void LogClockRates(DWORD processors)
{
    const size_t bytes = sizeof(PROCESSOR_POWER_INFORMATION) * processors;
    // One zeroed record for each processor. When memory runs out the clock lines are left out and
    // the report simply ends.
    std::unique_ptr<PROCESSOR_POWER_INFORMATION[]> records(new (std::nothrow)
                                                               PROCESSOR_POWER_INFORMATION[processors]());
    if (!records)
        return;
    const NTSTATUS status =
        CallNtPowerInformation(ProcessorInformation, nullptr, 0, records.get(), static_cast<ULONG>(bytes));
    if (status == STATUS_SUCCESS) {
        for (DWORD i = 0; i < processors; ++i)
            LogPrintf(" core %i frequency: current %u Mhz, maximum %u Mhz\n", static_cast<int>(i),
                      records[i].CurrentMhz, records[i].MaxMhz);
        return;
    }
    // Reached only when the power information call failed; one approximate rate then stands for
    // all the cores.
    const CCpuClock clock;
    LogPrintf("CallNtPowerInformation call failed (error: %x).\n", static_cast<unsigned>(status));
    LogPrintf("CPU ~ %i Mhz.\n", clock.GetMHz());
}

} // namespace

void LogProcessorReport()
{
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const Leaf leaf0 = Cpuid(0);
    // Leaf 0 spells the vendor in the order EBX, EDX, ECX: "Genu", "ineI", "ntel". The 13th byte
    // stays zero and ends the text.
    char vendorText[13]{};
    std::memcpy(vendorText, &leaf0.registers[kEbx], 4);
    std::memcpy(vendorText + 4, &leaf0.registers[kEdx], 4);
    std::memcpy(vendorText + 8, &leaf0.registers[kEcx], 4);
    const Vendor vendor = std::strcmp(vendorText, "AuthenticAMD") == 0   ? Vendor::Amd
                          : std::strcmp(vendorText, "GenuineIntel") == 0 ? Vendor::Intel
                                                                         : Vendor::Other;
    // The brand needs all three of its leaves; a processor that stops short of 0x80000004 is
    // reported by its vendor text alone.
    const unsigned highestExtended = Cpuid(kExtendedLeaves)[kEax];
    if (highestExtended >= kLastBrandLeaf)
        LogPrintf("CPU: %s (%s)\n", BrandText().c_str(), vendorText);
    else
        LogPrintf("CPU: %s\n", vendorText);
    // EAX of leaf 0 is the highest basic leaf, so this is the check FeatureNames relies on.
    if (leaf0[kEax] >= 1) {
        const std::string features = FeatureNames(vendor, highestExtended);
        if (!features.empty())
            LogPrintf(" features: %s\n", features.c_str());
    }
    LogClockRates(system.dwNumberOfProcessors);
}
