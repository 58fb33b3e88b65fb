// GDI bitmaps, memory and window contexts, blits.
#include "Platform/Win32/Gdi.h"

#include "Platform/Windows/Desktop.h"
#include "Platform/Windows/DesktopShell.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Drops the top byte of a 32-bit pixel, which carries no colour and may differ between surfaces.
constexpr uint32_t kColourBits = 0x00FFFFFFu;

// A negative height describes rows stored from the top down, a positive one rows from the bottom
// up.
BITMAPINFO ColourInfo(LONG width, LONG height, WORD bitCount = 32)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A colour bitmap of a memory context, from the screen's context.
struct MemoryBitmap {
    // The bitmap is made from the screen's context because a fresh memory context would give a
    // monochrome one. The members are initialised in the order of their declaration, so dc and
    // bitmap exist before SelectObject uses them.
    MemoryBitmap(int width, int height)
        : dc(CreateCompatibleDC(GetDC(nullptr))),
          bitmap(CreateCompatibleBitmap(GetDC(nullptr), width, height)), previous(SelectObject(dc, bitmap))
    {
    }
    ~MemoryBitmap()
    {
        // The bitmap has to be selected out first, since DeleteObject refuses one that is still
        // selected.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

TEST(GdiTest, DibRowsGoInAndComeOutIn32And24BitForms)
{
    MemoryBitmap memory(3, 2);
    // Top-down 32-bit rows: red green blue, then white black grey.
    const std::array<uint32_t, 6> pixels{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
    BITMAPINFO topDown = ColourInfo(3, -2);
    ASSERT_EQ(SetDIBits(memory.dc, memory.bitmap, 0, 2, pixels.data(), &topDown, DIB_RGB_COLORS), 2);

    std::array<uint32_t, 6> back{};
    ASSERT_EQ(GetDIBits(memory.dc, memory.bitmap, 0, 2, back.data(), &topDown, DIB_RGB_COLORS), 2);
    EXPECT_EQ(back, pixels);

    // 24-bit bottom-up: the bottom row first, 9 bytes of pixels padded to 12.
    BITMAPINFO bottomUp = ColourInfo(3, 2, 24);
    std::array<uint8_t, 24> rows{};
    // The filler shows that the padding bytes are written as zeros and not skipped.
    rows.fill(0xAA);
    ASSERT_EQ(GetDIBits(memory.dc, memory.bitmap, 0, 2, rows.data(), &bottomUp, DIB_RGB_COLORS), 2);
    // Each pixel is stored as blue, green, red, so the red pixel that opens the second row reads
    // 00 00 FF.
    const std::array<uint8_t, 24> expected{0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x80, 0x80, 0, 0, 0,
                                           0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0};
    EXPECT_EQ(rows, expected);

    // The same rows written back bottom-up as 24-bit give the same bitmap.
    MemoryBitmap copy(3, 2);
    ASSERT_EQ(SetDIBits(copy.dc, copy.bitmap, 0, 2, rows.data(), &bottomUp, DIB_RGB_COLORS), 2);
    ASSERT_EQ(GetDIBits(copy.dc, copy.bitmap, 0, 2, back.data(), &topDown, DIB_RGB_COLORS), 2);
    EXPECT_EQ(back, pixels);

    // A header with a bit count of 0 and no output buffer asks for the format only. The call
    // returns the height and fills in the size, 3 x 2 pixels of 4 bytes, which is 24.
    BITMAPINFO query{};
    query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_EQ(GetDIBits(memory.dc, memory.bitmap, 0, 0, nullptr, &query, DIB_RGB_COLORS), 2);
    EXPECT_EQ(query.bmiHeader.biBitCount, 32);
    EXPECT_EQ(query.bmiHeader.biSizeImage, 24u);

    // The width must match the bitmap's own; the rows are neither cut nor padded to fit.
    BITMAPINFO wrongWidth = ColourInfo(4, -2);
    EXPECT_EQ(GetDIBits(memory.dc, memory.bitmap, 0, 2, back.data(), &wrongWidth, DIB_RGB_COLORS), 0);
    BITMAPINFO oneBit = ColourInfo(3, -2, 1);
    EXPECT_EQ(GetDIBits(memory.dc, memory.bitmap, 0, 2, back.data(), &oneBit, DIB_RGB_COLORS), 0);
}

TEST(GdiTest, SelectionOwnsTheBitmapUntilItIsSelectedOutOrTheContextGoes)
{
    // The count is compared with its value at the start, so bitmaps alive elsewhere don't matter.
    const size_t bitmapsBefore = Platform::Gdi::LiveBitmapCount();
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(Platform::Gdi::LiveMemoryDCCount() > 0, true);

    // A context that still holds its first bitmap makes monochrome ones, as the system does.
    HBITMAP mono = CreateCompatibleBitmap(dc, 8, 8);
    BITMAPINFO query{};
    query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_EQ(GetDIBits(dc, mono, 0, 0, nullptr, &query, DIB_RGB_COLORS), 8);
    EXPECT_EQ(query.bmiHeader.biBitCount, 1);

    HBITMAP colour = CreateCompatibleBitmap(GetDC(nullptr), 4, 4);
    // SelectObject returns what was selected before, here the context's own first bitmap, which
    // has to be kept to free colour later.
    const HGDIOBJ first = SelectObject(dc, colour);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Platform::Gdi::LiveBitmapCount(), bitmapsBefore + 2)
        << "the context's own bitmap is not counted";
    EXPECT_FALSE(DeleteObject(colour)) << "selected";
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, colour), nullptr) << "selected into another context";
    // Putting the first bitmap back releases colour, and only then can it be deleted.
    EXPECT_EQ(SelectObject(dc, first), colour);
    EXPECT_TRUE(DeleteObject(colour));
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteDC(other));
    // A context already deleted is refused.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(Platform::Gdi::LiveBitmapCount(), bitmapsBefore);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 4), nullptr);
}

TEST(GdiTest, DibSectionsAreTheCallersMemoryInEitherRowOrder)
{
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    BITMAPINFO topDown = ColourInfo(2, -2);
    HBITMAP section = CreateDIBSection(dc, &topDown, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    // The pixel is written straight into the section's memory, with no call in between, and the
    // blit below must see it.
    static_cast<uint32_t*>(bits)[1] = 0x123456; // top row, right pixel
    const HGDIOBJ first = SelectObject(dc, section);

    void* bottomBits = nullptr;
    BITMAPINFO bottomUp = ColourInfo(2, 2);
    HBITMAP bottomSection = CreateDIBSection(dc, &bottomUp, DIB_RGB_COLORS, &bottomBits, nullptr, 0);
    HDC bottomDC = CreateCompatibleDC(nullptr);
    const HGDIOBJ bottomFirst = SelectObject(bottomDC, bottomSection);
    // Top right is index 1 in the top-down section. In the bottom-up one the top row is memory row
    // 1, so the same pixel is found at 1 x 2 + 1 = 3.
    ASSERT_TRUE(BitBlt(bottomDC, 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(static_cast<uint32_t*>(bottomBits)[3] & kColourBits, 0x123456u)
        << "memory row 1 is the top row";
    EXPECT_EQ(static_cast<uint32_t*>(bottomBits)[1] & kColourBits, 0u);

    BITMAPINFO sixteen = ColourInfo(2, 2, 16);
    // A refused format also clears the caller's pointer, which still held the first section's
    // address.
    EXPECT_EQ(CreateDIBSection(dc, &sixteen, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    SelectObject(dc, first);
    SelectObject(bottomDC, bottomFirst);
    EXPECT_TRUE(DeleteObject(section));
    EXPECT_TRUE(DeleteObject(bottomSection));
    DeleteDC(dc);
    DeleteDC(bottomDC);
}

TEST(GdiTest, BlitsAreCutToBothContextsAndTransparentBltStretchesAroundTheKey)
{
    MemoryBitmap source(2, 2);
    // The key 0x100010 has equal red and blue parts, so it reads the same as a COLORREF and as a
    // DIB pixel, although the two store those parts in opposite order.
    const std::array<uint32_t, 4> pixels{0x100010, 0xFF0000, 0x00FF00, 0x100010};
    BITMAPINFO info = ColourInfo(2, -2);
    ASSERT_EQ(SetDIBits(source.dc, source.bitmap, 0, 2, pixels.data(), &info, DIB_RGB_COLORS), 2);

    MemoryBitmap target(4, 4);
    std::array<uint32_t, 16> filled;
    filled.fill(0x0000FF);
    BITMAPINFO targetInfo = ColourInfo(4, -4);
    ASSERT_EQ(SetDIBits(target.dc, target.bitmap, 0, 4, filled.data(), &targetInfo, DIB_RGB_COLORS), 4);
    // Each source pixel covers a block of 2 x 2. Red at the top right fills out[2] and out[3],
    // green at the bottom left reaches out[12], and the two key pixels leave blue at out[0] and
    // out[15].
    ASSERT_TRUE(TransparentBlt(target.dc, 0, 0, 4, 4, source.dc, 0, 0, 2, 2, 0x100010));
    std::array<uint32_t, 16> out{};
    ASSERT_EQ(GetDIBits(target.dc, target.bitmap, 0, 4, out.data(), &targetInfo, DIB_RGB_COLORS), 4);
    EXPECT_EQ(out[0], 0x0000FFu) << "the key leaves the target";
    EXPECT_EQ(out[3], 0xFF0000u) << "stretched twice";
    EXPECT_EQ(out[2], 0xFF0000u);
    EXPECT_EQ(out[12], 0x00FF00u);
    EXPECT_EQ(out[15], 0x0000FFu);

    // A copy hanging over the edges keeps to what both contexts hold.
    ASSERT_TRUE(BitBlt(target.dc, 3, -1, 5, 5, source.dc, 0, 0, SRCCOPY));
    ASSERT_EQ(GetDIBits(target.dc, target.bitmap, 0, 4, out.data(), &targetInfo, DIB_RGB_COLORS), 4);
    EXPECT_EQ(out[3], 0x00FF00u) << "source row 1 lands on row 0";
    EXPECT_EQ(out[7], 0xFF0000u) << "no source row 2: row 1 keeps what it had";
    EXPECT_FALSE(BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 0x00EE0086)) << "SRCCOPY only";
    // TransparentBlt refuses a source rectangle that is too large, where BitBlt cuts it.
    EXPECT_FALSE(TransparentBlt(target.dc, 0, 0, 4, 4, source.dc, 0, 0, 3, 2, 0)) << "beyond the source";
}

class GdiDesktopTest : public ::testing::Test {
protected:
    // The desktop is shared by the whole process, so it is reset before and after each test. The
    // shell's windows are destroyed before the desktop they stand on is reset.
    void SetUp() override { Platform::Desktop::Reset(); }
    void TearDown() override
    {
        Platform::DestroyDesktopShell();
        Platform::Desktop::Reset();
    }
};

TEST_F(GdiDesktopTest, AWindowContextDrawsOnTheDesktopAndPrintWindowPaintsTheViewAfresh)
{
    const COLORREF key = 0x100010;
    const INT element = COLOR_BACKGROUND;
    // The background colour is set before the shell exists, so its view is painted with this
    // colour from the start.
    ASSERT_TRUE(SetSysColors(1, &element, &key));
    const HWND manager = Platform::CreateDesktopShell();
    // The icon list is two levels down: the inner search finds the view below the manager, the
    // outer one the list inside that view.
    const HWND icons = FindWindowExA(FindWindowExA(manager, nullptr, "SHELLDLL_DefView", nullptr), nullptr,
                                     "SysListView32", nullptr);
    ASSERT_NE(icons, nullptr);

    MemoryBitmap frame(4, 4);
    std::array<uint32_t, 16> red;
    red.fill(0xFF0000);
    BITMAPINFO info = ColourInfo(4, -4);
    ASSERT_EQ(SetDIBits(frame.dc, frame.bitmap, 0, 4, red.data(), &info, DIB_RGB_COLORS), 4);
    HDC window = GetDC(icons);
    ASSERT_NE(window, nullptr);
    // The blit covers columns 10 to 13 and rows 20 to 23. The checks below take its first and last
    // pixel and the one just right of it.
    ASSERT_TRUE(BitBlt(window, 10, 20, 4, 4, frame.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(ReleaseDC(icons, window), 1);

    const Platform::WindowSurface picture = Platform::CaptureDesktop();
    EXPECT_EQ(picture.At(10, 20) & kColourBits, 0xFF0000u);
    EXPECT_EQ(picture.At(13, 23) & kColourBits, 0xFF0000u);
    EXPECT_EQ(picture.At(14, 23) & kColourBits, 0x100010u);

    // The view paints its background again into the capture, not what was shown.
    MemoryBitmap capture(32, 32);
    // The capture is large enough to include the place where the red square was drawn. At row 20,
    // column 10 the background colour is expected, since the drawing isn't part of what the view
    // paints.
    ASSERT_TRUE(PrintWindow(icons, capture.dc, 0));
    std::array<uint32_t, 32 * 32> printed{};
    BITMAPINFO captureInfo = ColourInfo(32, -32);
    ASSERT_EQ(GetDIBits(capture.dc, capture.bitmap, 0, 32, printed.data(), &captureInfo, DIB_RGB_COLORS), 32);
    EXPECT_EQ(printed[20 * 32 + 10], 0x100010u);
    // A handle that names no window gets no context, unlike a null handle, which stands for the
    // screen.
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t{0x7777})), nullptr);
}

} // namespace
