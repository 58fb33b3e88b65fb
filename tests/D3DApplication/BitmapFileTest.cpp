// The 24-bit ".bmp" writer over a colour bitmap of the GDI layer.
#include "D3DApplication/BitmapFile.h"

#include "Platform/Win32/Gdi.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

// Draws a small bitmap in memory, has WriteBitmapFile save it to a temporary folder and checks the
// result byte by byte, headers first and then pixel rows. LittleEndian reads the header fields
// from the highest byte down, so the bytes 4E 00 00 00 give 78, and it works at any offset without
// alignment. The last test checks that a failed write leaves no file.
uint32_t LittleEndian(const std::string& bytes, size_t offset, int size)
{
    uint32_t value = 0;
    for (int index = size - 1; index >= 0; --index)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + index]);
    return value;
}

class BitmapFileTest : public ::testing::Test {
protected:
    // A 3 x 2 bitmap whose pixel (x, y) is 0x00RRGGBB with R = 10 x + 1, G = y + 1, B = 0x80.
    void SetUp() override
    {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        // The negative height makes the rows top-down, so pixels[0] is the top left pixel. At 32
        // bits a pixel fills one uint32_t and rows need no padding.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        auto* pixels = static_cast<uint32_t*>(bits);
        // Every pixel gets its own value, so swapped rows, columns or colours show up: pixel (2,
        // 1) is 0x00150280.
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 3; ++x)
                pixels[y * 3 + x] = ((10 * x + 1) << 16) | ((y + 1) << 8) | 0x80;
    }
    void TearDown() override
    {
        DeleteObject(bitmap);
        DeleteDC(dc);
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    TestSupport::TempDir folder;
};

TEST_F(BitmapFileTest, ThreeByTwoGivesHeadersAndPaddedBottomUpRows)
{
    const std::string path = folder / "shot.bmp";
    WriteBitmapFile(dc, path.c_str(), bitmap, 3, 2);
    const std::string bytes = TestSupport::ReadFile(path);
    // 14 + 40 bytes of headers and two rows of 12 make 78. This is fatal because the checks below
    // index up to the last byte.
    ASSERT_EQ(bytes.size(), 78u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(LittleEndian(bytes, 2, 4), 78u);
    EXPECT_EQ(LittleEndian(bytes, 6, 4), 0u) << "reserved words";
    EXPECT_EQ(LittleEndian(bytes, 10, 4), 54u);
    // These are the BITMAPINFOHEADER fields, from offset 14 on. The height is stored as positive
    // 2, which means bottom-up rows, and the image size 24 counts the padding: 2 * 12.
    const struct {
        size_t offset;
        int size;
        uint32_t value;
    } infoFields[] = {{14, 4, 40}, {18, 4, 3}, {22, 4, 2}, {26, 2, 1}, {28, 2, 24}, {30, 4, 0},
                      {34, 4, 24}, {38, 4, 0}, {42, 4, 0}, {46, 4, 0}, {50, 4, 0}};
    for (const auto& field : infoFields)
        EXPECT_EQ(LittleEndian(bytes, field.offset, field.size), field.value) << "at " << field.offset;
    // Bottom-up: the file's first row is the bitmap's last; each row B, G, R per pixel and
    // three bytes of padding.
    for (uint32_t fileRow = 0; fileRow < 2; ++fileRow) {
        const uint32_t y = 1 - fileRow;
        // Three pixels take 9 bytes, rounded up to a multiple of four: 12. File row 0 starts at 54
        // and holds y = 1; file row 1 starts at 66 and holds y = 0.
        const size_t row = 54 + fileRow * 12;
        for (uint32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(static_cast<uint8_t>(bytes[row + 3 * x]), 0x80);
            EXPECT_EQ(static_cast<uint8_t>(bytes[row + 3 * x + 1]), y + 1);
            EXPECT_EQ(static_cast<uint8_t>(bytes[row + 3 * x + 2]), 10 * x + 1);
        }
        EXPECT_EQ(bytes.substr(row + 9, 3), std::string(3, '\0'));
    }
}

TEST_F(BitmapFileTest, NothingIsWrittenWhenTheRowsOrTheFileCannotBeHad)
{
    const std::string unreadable = folder / "none.bmp";
    // A null bitmap has no rows to read, and not even an empty file or a bare header may be left
    // behind.
    WriteBitmapFile(dc, unreadable.c_str(), nullptr, 3, 2);
    EXPECT_FALSE(std::filesystem::exists(unreadable));

    // The folder "missing" does not exist, so the file cannot be opened; the call must simply
    // return.
    const std::string noFolder = folder / "missing/shot.bmp";
    WriteBitmapFile(dc, noFolder.c_str(), bitmap, 3, 2);
    EXPECT_FALSE(std::filesystem::exists(noFolder));
}

} // namespace
