/*
 * Takes cursors apart into bitmaps and reads those back as pixels. The first test queries the
 * system arrow, fetches its mask through GetDIBits in both row orders, then deletes it, as the
 * caller owns it; the second passes a handle that names no cursor. The header filled by the size
 * query is reused for the later reads, so the order of the GetDIBits calls matters.
 */
#include "Platform/Win32/IconInfo.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/WindowClass.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Two palette entries follow the header, as many as a one-bit DIB has, so a colour table written
// behind the header stays inside the object.
struct TwoColourInfo {
    BITMAPINFOHEADER header;
    std::array<RGBQUAD, 2> colours;
};

TEST(IconInfoTest, TheArrowIsAMonochromeCursorWithItsHotSpotAtTheTip)
{
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(LoadCursorA(nullptr, IDC_ARROW), &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 0u);
    EXPECT_EQ(info.yHotspot, 0u);
    EXPECT_EQ(info.hbmColor, nullptr);
    ASSERT_NE(info.hbmMask, nullptr);

    HDC context = CreateCompatibleDC(nullptr);
    TwoColourInfo bitmapInfo{};
    bitmapInfo.header.biSize = sizeof(BITMAPINFOHEADER);
    auto* asInfo = reinterpret_cast<LPBITMAPINFO>(&bitmapInfo);
    // With a bit count of 0 and no buffer, the call only describes the bitmap in the header. Both
    // masks share one bitmap, so 32 + 32 rows give a height of 64.
    EXPECT_EQ(GetDIBits(context, info.hbmMask, 0, 0, nullptr, asInfo, DIB_RGB_COLORS), 64);
    EXPECT_EQ(bitmapInfo.header.biWidth, 32);
    EXPECT_EQ(bitmapInfo.header.biHeight, 64);
    EXPECT_EQ(bitmapInfo.header.biBitCount, 1);

    // Top-down 32-bit rows: the AND mask (rows 0-31) above the XOR mask (32-63).
    bitmapInfo.header.biBitCount = 32;
    bitmapInfo.header.biHeight = -64;
    std::vector<uint32_t> pixels(32 * 64);
    ASSERT_EQ(GetDIBits(context, info.hbmMask, 0, 64, pixels.data(), asInfo, DIB_RGB_COLORS), 64);
    const auto andBit = [&](int x, int y) { return pixels[y * 32 + x] != 0; };
    // The XOR rows start 32 rows down: (1, 3) is index 35 * 32 + 1 = 1121.
    const auto xorBit = [&](int x, int y) { return pixels[(32 + y) * 32 + x] != 0; };
    EXPECT_FALSE(andBit(0, 0)) << "the tip is opaque";
    EXPECT_FALSE(xorBit(0, 0)) << "and black";
    EXPECT_FALSE(andBit(1, 3));
    EXPECT_TRUE(xorBit(1, 3)) << "the inside is white";
    EXPECT_TRUE(andBit(31, 31)) << "the corner lets the screen through";
    EXPECT_FALSE(xorBit(31, 31));

    // Bottom-up rows: row 0 of the result is the last XOR row.
    bitmapInfo.header.biHeight = 64;
    std::vector<uint32_t> bottomUp(32 * 64);
    ASSERT_EQ(GetDIBits(context, info.hbmMask, 0, 64, bottomUp.data(), asInfo, DIB_RGB_COLORS), 64);
    // The last bottom-up row, 63, must equal the first top-down row: 32 pixels of 4 bytes each.
    EXPECT_EQ(std::memcmp(&bottomUp[63 * 32], &pixels[0], 32 * 4), 0);

    const size_t live = Platform::Gdi::LiveBitmapCount();
    EXPECT_TRUE(DeleteObject(info.hbmMask));
    EXPECT_EQ(Platform::Gdi::LiveBitmapCount(), live - 1);
    EXPECT_FALSE(DeleteObject(info.hbmMask));
    EXPECT_EQ(GetDIBits(context, info.hbmMask, 0, 0, nullptr, asInfo, DIB_RGB_COLORS), 0);
    DeleteDC(context);
}

TEST(IconInfoTest, AHandleThatIsNoCursorIsRefused)
{
    ICONINFO info{};
    EXPECT_FALSE(GetIconInfo(reinterpret_cast<HICON>(uintptr_t{0x1234}), &info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_CURSOR_HANDLE);
}

} // namespace
