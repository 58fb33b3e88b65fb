/*
 * Creates DirectDraw through the emulated ddraw module and checks that its answers follow the
 * reference device configuration and the configured faults. The fixture sets up two monitors, and
 * the tests then edit the adapters in place, so later calls see new memory sizes or a detached
 * display. Configuration, faults and module exports are process-wide, which is why both are reset
 * around each test.
 */
#include "Platform/DirectDraw/DirectDraw.h"

#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Kernel/Modules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DirectDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second display starts at x 1280, directly to the right of the first.
        Platform::SetReferenceDeviceConfig(Platform::ReferenceDeviceConfig::WithMonitors(
            {{1280, 720, 60, 0, 0}, {1920, 1080, 60, 1280, 0}}));
        Platform::DirectDraw::Reset();
    }
    void TearDown() override
    {
        Platform::DirectDraw::Reset();
        Platform::ResetReferenceDeviceConfig();
    }
};

TEST_F(DirectDrawTest, PrimaryDriverReportsAdapterZerosVideoMemory)
{
    Platform::GetReferenceDeviceConfig().adapters[0].videoMemory = 3ull << 30;
    HMODULE ddraw = LoadLibraryA("DDRAW.DLL");
    ASSERT_NE(ddraw, nullptr);
    auto create = reinterpret_cast<PFN_DirectDrawCreateEx>(GetProcAddress(ddraw, "DirectDrawCreateEx"));
    ASSERT_NE(create, nullptr);
    IDirectDraw7* directDraw = nullptr;
    ASSERT_EQ(create(nullptr, reinterpret_cast<LPVOID*>(&directDraw), IID_IDirectDraw7, nullptr), DD_OK);
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_VIDEOMEMORY;
    DWORD total = 0;
    ASSERT_EQ(directDraw->GetAvailableVidMem(&caps, &total, nullptr), DD_OK);
    // 3 GiB still fits in the 32-bit result.
    EXPECT_EQ(total, 3u << 30);
    Platform::GetReferenceDeviceConfig().adapters[0].videoMemory = 5ull << 30;
    ASSERT_EQ(directDraw->GetAvailableVidMem(&caps, &total, nullptr), DD_OK);
    // 5 GiB does not fit. The value saturates at the largest DWORD; plain truncation would report
    // 1 GiB.
    EXPECT_EQ(total, 0xFFFFFFFFu);

    Platform::DirectDraw::ConfigureFaults().failVideoMemory = true;
    EXPECT_EQ(directDraw->GetAvailableVidMem(&caps, &total, nullptr), DDERR_GENERIC);
    directDraw->Release();
    Platform::DirectDraw::ConfigureFaults().failCreate = true;
    EXPECT_EQ(create(nullptr, reinterpret_cast<LPVOID*>(&directDraw), IID_IDirectDraw7, nullptr),
              DDERR_NODIRECTDRAWHW);
    // The variable still held the released object's address, so this shows that a failed creation
    // clears the output.
    EXPECT_EQ(directDraw, nullptr);
    FreeLibrary(ddraw);
}

struct Enumerated {
    bool hasGuid;
    std::string name;
    HMONITOR monitor;
};

// Returning TRUE keeps the enumeration going. The name is copied into a string, so it doesn't
// depend on the caller's buffer afterwards.
BOOL Collect(GUID* guid, LPSTR, LPSTR name, LPVOID context, HMONITOR monitor)
{
    static_cast<std::vector<Enumerated>*>(context)->push_back({guid != nullptr, name, monitor});
    return TRUE;
}

TEST_F(DirectDrawTest, EnumerationListsThePrimaryDriverThenEveryAttachedDisplay)
{
    auto& adapters = Platform::GetReferenceDeviceConfig().adapters;
    std::vector<Enumerated> drivers;
    // Without flags only the primary driver is listed, and it has neither a GUID nor a monitor.
    ASSERT_EQ(DirectDrawEnumerateExA(Collect, &drivers, 0), DD_OK);
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_FALSE(drivers[0].hasGuid);
    EXPECT_EQ(drivers[0].monitor, nullptr);

    // With one of two adapters detached, the expected two entries are the primary driver plus
    // adapter 0. The attached primary display is thus listed a second time under its own GUID.
    adapters[1].attachedToDesktop = false;
    drivers.clear();
    ASSERT_EQ(DirectDrawEnumerateExA(Collect, &drivers, DDENUM_ATTACHEDSECONDARYDEVICES), DD_OK);
    ASSERT_EQ(drivers.size(), 2u);
    EXPECT_TRUE(drivers[1].hasGuid);
    EXPECT_EQ(drivers[1].name, adapters[0].identifier.DeviceName);
    EXPECT_EQ(drivers[1].monitor, adapters[0].monitor);

    Platform::UnregisterModuleExport("ddraw", "DirectDrawEnumerateExA");
    HMODULE ddraw = LoadLibraryA("ddraw");
    EXPECT_EQ(GetProcAddress(ddraw, "DirectDrawEnumerateExA"), nullptr);
    // Reset has to bring the removed export back, or later tests would miss the function.
    Platform::DirectDraw::Reset();
    EXPECT_NE(GetProcAddress(ddraw, "DirectDrawEnumerateExA"), nullptr);
    FreeLibrary(ddraw);
}

} // namespace
