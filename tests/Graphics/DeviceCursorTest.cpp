#include "Engine/Graphics/DeviceCursor.h"

#include "Platform/Win32/IconInfo.h"
#include "Platform/Windows/WindowClass.h"
#include "support/GraphicsTestDevice.h"

#include <gtest/gtest.h>

namespace {

using GraphicsTest::DeviceLayerTest;
using Platform::D3D9Call;

TEST(DeviceCursorImageTest, TheArrowIsBlackOutlineWhiteInsideAndClearAround)
{
    DeviceCursorImage image;
    ASSERT_TRUE(ReadDeviceCursorImage(LoadCursorA(nullptr, IDC_ARROW), image));
    const auto at = [&](UINT x, UINT y) { return image.pixels[y * DeviceCursorImage::kSize + x]; };
    EXPECT_EQ(at(0, 0), 0xFF000000u) << "the tip";
    EXPECT_EQ(at(1, 3), 0xFFFFFFFFu) << "inside";
    EXPECT_EQ(at(31, 31), 0u) << "the screen shows through";
    EXPECT_EQ(at(5, 0), 0u);
    EXPECT_EQ(image.hotSpotX, 0u);
    EXPECT_EQ(image.hotSpotY, 0u);
}

TEST(DeviceCursorImageTest, ACursorWithoutImageIsRefusedAndNoBitmapIsLeft)
{
    const size_t bitmaps = Platform::Gdi::LiveBitmapCount();
    DeviceCursorImage image;
    EXPECT_FALSE(ReadDeviceCursorImage(reinterpret_cast<HCURSOR>(uintptr_t{0x99}), image));
    ASSERT_TRUE(ReadDeviceCursorImage(LoadCursorA(nullptr, IDC_ARROW), image));
    EXPECT_EQ(Platform::Gdi::LiveBitmapCount(), bitmaps) << "the bitmaps of GetIconInfo are freed";
}

class DeviceCursorTest : public DeviceLayerTest {};

TEST_F(DeviceCursorTest, TheDeviceGetsA32By32ArgbSurfaceWithTheHotSpot)
{
    Platform::GetD3D9TestHooks().EnableCallLog();
    EXPECT_EQ(SetDeviceCursor(device, LoadCursorA(nullptr, IDC_ARROW)), D3D_OK);
    bool found = false;
    for (const Platform::D3D9CallRecord& record : Platform::GetD3D9TestHooks().CallLog()) {
        if (record.call == D3D9Call::CreateOffscreenPlainSurface) {
            EXPECT_EQ(record.args[0], 32u);
            EXPECT_EQ(record.args[1], 32u);
            EXPECT_EQ(record.args[2], static_cast<uint64_t>(D3DFMT_A8R8G8B8));
        }
        if (record.call == D3D9Call::SetCursorProperties) {
            found = true;
            EXPECT_EQ(record.args[0], 0u);
            EXPECT_EQ(record.args[1], 0u);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(SetDeviceCursor(device, nullptr), E_FAIL);
}

} // namespace
