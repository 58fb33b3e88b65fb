// Pictures from a stream on a global block, drawn into a window's paint context:
// the HIMETRIC sizes, the mapping of a source rectangle that runs up or down, the
// background BeginPaint erases with the class brush, and bytes that are no picture.
#include "Platform/Windows/Picture.h"
#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/Win32/GlobalMemory.h"
#include "Platform/Win32/HGlobalStream.h"
#include "Platform/Windows/Painting.h"
#include "Platform/Windows/WindowSurface.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace WindowTest;

// Surface pixels are 0xAARRGGBB, so both constants are fully opaque.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// A 4 x 3 picture of distinct colours, as a BMP file (lossless).
constexpr UINT kPictureWidth = 4;
constexpr UINT kPictureHeight = 3;
// Red encodes the column and green the row, so a misplaced pixel shows where it came from. The
// largest values, 3 * 60 = 180 and 2 * 100 = 200, still fit their bytes: pixel (3, 2) is
// 0xFFB4C820.
uint32_t SourcePixel(UINT x, UINT y)
{
    return 0xFF000000u | (x * 60u) << 16 | (y * 100u) << 8 | 0x20u;
}

std::vector<BYTE> PictureFile()
{
    std::vector<uint32_t> pixels;
    for (UINT y = 0; y < kPictureHeight; ++y)
        for (UINT x = 0; x < kPictureWidth; ++x)
            pixels.push_back(SourcePixel(x, y));
    return Platform::EncodeBmp(reinterpret_cast<const BYTE*>(pixels.data()), kPictureWidth * 4, kPictureWidth,
                               kPictureHeight, false);
}

// Loads bytes as OleLoadPicture reads them, from a stream on a movable block.
HRESULT LoadPicture(const std::vector<BYTE>& bytes, IPicture*& picture)
{
    // A movable block is only a handle; its bytes may be touched only between GlobalLock and
    // GlobalUnlock.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, so nothing here may free it separately.
    EXPECT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    picture = reinterpret_cast<IPicture*>(0x1); // must be cleared on failure
    const HRESULT result = OleLoadPicture(stream, static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                                          reinterpret_cast<void**>(&picture));
    stream->Release(); // frees the block
    return result;
}

class PictureTest : public Fixture {
protected:
    // Paints a `width` x `height` child window of a class with `brush` with `paint`
    // between BeginPaint and EndPaint; its surface afterwards.
    Platform::WindowSurface Paint(LONG width, LONG height, HBRUSH brush,
                                  const std::function<void(HDC)>& paint)
    {
        // A class name can be registered only once, and each call needs a class with its own
        // brush, so every call makes a new name. The counter is static to keep names distinct
        // across tests as well.
        static int classNumber = 0;
        const std::string className = "Glimm Paint Test " + std::to_string(++classNumber);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.hbrBackground = brush;
        windowClass.lpszClassName = className.c_str();
        EXPECT_NE(RegisterClassA(&windowClass), 0);
        const HWND parent = Create(WS_POPUP, 0, {0, 0, 300, 300});
        const HWND window = CreateWindowExA(0, className.c_str(), "", WS_CHILD | WS_VISIBLE, 0, 0, width,
                                            height, parent, nullptr, nullptr, nullptr);
        PAINTSTRUCT ps{};
        // The background is erased within BeginPaint, before the callback draws, so what the
        // callback leaves alone shows the class brush.
        const HDC dc = BeginPaint(window, &ps);
        EXPECT_NE(dc, nullptr);
        paint(dc);
        EXPECT_TRUE(EndPaint(window, &ps));
        // Read before DestroyWindow, because the surface disappears with its window.
        const std::optional<Platform::WindowSurface> surface = Platform::ReadWindowSurface(window);
        DestroyWindow(window);
        EXPECT_FALSE(Platform::ReadWindowSurface(window).has_value()) << "goes with the window";
        // If reading failed, the caller gets an empty surface, so callers check its size before
        // they look at pixels.
        return surface.value_or(Platform::WindowSurface{});
    }
};

TEST_F(PictureTest, TheSizeIsInHimetricAndTheSourceRectangleRunsUpOrDown)
{
    IPicture* picture = nullptr;
    ASSERT_EQ(LoadPicture(PictureFile(), picture), S_OK);
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    EXPECT_EQ(width, 106); // 4 x 2540 / 96 = 105.8
    EXPECT_EQ(height, 79); // 3 x 2540 / 96 = 79.4
    // 320 x 2540 / 96 is 8466.7 and rounds up; 240 gives exactly 6350.
    EXPECT_EQ(Platform::PixelsToHimetric(320), 8467);
    EXPECT_EQ(Platform::PixelsToHimetric(240), 6350);

    struct Case {
        const char* name;
        bool upright;
    };
    // OLE measures a picture's y axis upwards from its bottom edge. Starting at the top edge with
    // a negative height therefore draws it upright, while starting at 0 with a positive height
    // turns it upside down.
    for (const Case& c : {Case{"from the top edge, height negative", true}, Case{"from 0 upwards", false}}) {
        SCOPED_TRACE(c.name);
        // Twice the picture's size: each source pixel becomes a 2 x 2 block.
        const Platform::WindowSurface surface = Paint(8, 6, nullptr, [&](HDC dc) {
            EXPECT_EQ(picture->Render(dc, 0, 0, 8, 6, 0, c.upright ? height : 0, width,
                                      c.upright ? -height : height, nullptr),
                      S_OK);
        });
        ASSERT_EQ(surface.width, 8u);
        ASSERT_EQ(surface.height, 6u);
        for (UINT y = 0; y < 6; ++y)
            for (UINT x = 0; x < 8; ++x) {
                // For the top line, y = 0, the upright case reads row 0 and the other reads row 3
                // - 1 - 0 = 2. Halving y maps both lines of a 2 x 2 block to one source row.
                const UINT sourceRow = c.upright ? y / 2 : kPictureHeight - 1 - y / 2;
                EXPECT_EQ(surface.At(x, y), SourcePixel(x / 2, sourceRow)) << x << ", " << y;
            }
    }
    // Clipped to the context: a picture placed half outside draws only what is inside.
    const Platform::WindowSurface clipped = Paint(
        4, 3, nullptr, [&](HDC dc) { picture->Render(dc, -2, 1, 4, 3, 0, height, width, -height, nullptr); });
    EXPECT_EQ(clipped.At(0, 0), kBlack) << "left as the fresh surface was";
    // Drawn unscaled at (-2, 1), a target pixel (x, y) shows source (x + 2, y - 1), so (0, 1)
    // shows (2, 0).
    EXPECT_EQ(clipped.At(0, 1), SourcePixel(2, 0));
    EXPECT_EQ(clipped.At(1, 2), SourcePixel(3, 1));
    // This would be source column 4, one past the picture's right edge, so it stays untouched.
    EXPECT_EQ(clipped.At(2, 1), kBlack);
    EXPECT_EQ(picture->Render(nullptr, 0, 0, 4, 3, 0, height, width, -height, nullptr), E_INVALIDARG);
    // A count of 0 shows that neither loading nor rendering kept an extra reference.
    EXPECT_EQ(picture->Release(), 0u);
}

TEST_F(PictureTest, BytesThatAreNoPictureFailAndLeaveNone)
{
    const std::vector<BYTE> file = PictureFile();
    // No signature at all, a BMP cut off half way, and a well-formed image of the wrong kind. The
    // PNG's single pixel is taken from the first bytes of the BMP file; its colour does not
    // matter.
    const std::vector<std::vector<BYTE>> cases = {
        std::vector<BYTE>(100, 0),
        std::vector<BYTE>(file.begin(), file.begin() + static_cast<long>(file.size() / 2)),
        Platform::EncodePng(file.data(), 4, 1, 1), // a PNG: not a kind OLE pictures read
    };
    for (const std::vector<BYTE>& bytes : cases) {
        IPicture* picture = nullptr;
        EXPECT_EQ(LoadPicture(bytes, picture), CTL_E_INVALIDPICTURE) << bytes.size();
        // LoadPicture sets the pointer to a non-null value first, so null here means that the
        // failed load cleared it.
        EXPECT_EQ(picture, nullptr);
    }
}

TEST_F(PictureTest, BeginPaintErasesWithTheClassBrush)
{
    // A class brush may be a system colour index plus one in place of a real handle. The one is
    // added because index 0 would otherwise look like no brush.
    const auto white = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    const auto face = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    const auto gray = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    // The null brush erases nothing, so the last case shows the black of a fresh surface.
    const struct {
        HBRUSH brush;
        uint32_t pixel;
    } cases[] = {{white, kWhite}, {face, 0xFFF0F0F0u}, {gray, 0xFF808080u}, {nullptr, kBlack}};
    for (const auto& c : cases) {
        const Platform::WindowSurface surface = Paint(5, 4, c.brush, [](HDC) {});
        ASSERT_EQ(surface.pixels.size(), 20u);
        for (uint32_t pixel : surface.pixels)
            EXPECT_EQ(pixel, c.pixel);
    }
    PAINTSTRUCT ps{};
    EXPECT_EQ(BeginPaint(nullptr, &ps), nullptr);
    EXPECT_EQ(FillRect(nullptr, &ps.rcPaint, white), 0);
}

TEST_F(PictureTest, AStreamReadsAndSeeksWithinItsBlockOnly)
{
    const HGLOBAL block = GlobalAlloc(GHND, 8);
    ASSERT_EQ(GlobalSize(block), 8u);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
    const BYTE written[6] = {1, 2, 3, 4, 5, 6};
    ULONG count = 0;
    EXPECT_EQ(stream->Write(written, 6, &count), S_OK);
    // The position is 6 and the block ends at 8, so six more bytes do not fit and the write is
    // refused.
    EXPECT_EQ(stream->Write(written, 6, &count), STG_E_MEDIUMFULL);
    LARGE_INTEGER move{};
    move.QuadPart = -4;
    ULARGE_INTEGER position{};
    // Four back from the end of 8 is position 4, where the written 5 and 6 are still ahead.
    EXPECT_EQ(stream->Seek(move, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 4u);
    BYTE read[8] = {};
    EXPECT_EQ(stream->Read(read, 8, &count), S_FALSE) << "fewer bytes than asked";
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(read[0], 5);
    // This is block offset 6. It also shows that the refused write stored nothing, since a partial
    // one would have left a 1 here.
    EXPECT_EQ(read[2], 0) << "zeroed by GHND";
    move.QuadPart = -1;
    EXPECT_EQ(stream->Seek(move, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
    stream->Release();
    // The stream was made with FALSE, so releasing it leaves the block to the caller, who frees it
    // next.
    EXPECT_EQ(GlobalSize(block), 8u) << "kept without delete-on-release";
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), E_INVALIDARG) << "freed";
}

} // namespace
