/*
 * Reads Direct3D surfaces into images and compares them with stored BMP files. MatchesGolden
 * either rewrites the stored file or loads it, checks that the sizes agree and counts the pixels
 * outside the tolerance; only a failed comparison leaves files behind for inspection. The BMP
 * writer and reader share one row-padding rule and flip the rows between the top-down order in
 * memory and the bottom-up order on disk. The remaining functions decide whether an OpenGL test
 * runs, skips or fails.
 */
#include "support/GoldenImage.h"
#include "support/TestData.h"

#include "Platform/GL/GLBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace TestSupport {

namespace {

bool EnvironmentFlag(const char* name)
{
    // Only the first character counts: "1" and "10" switch the flag on, while "true", an empty
    // value and an unset variable leave it off.
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '1';
}

void Put16(std::string& out, uint16_t value)
{
    // Low byte first, as BMP fields are stored whatever the host's byte order.
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t Get32(const std::string& in, size_t at)
{
    // Starts with the highest byte and shifts it up, undoing Put32. The caller must make sure that
    // four bytes exist at the offset.
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
    return value;
}

UINT RowBytes(UINT width)
{
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets 16; a
    // width of 4 needs 12 and stays at 12.
    return (width * 3 + 3) & ~3u;
}

std::filesystem::path GoldenPath(const std::string& name)
{
    return TestSupport::DataFolder() / "render" / (name + ".bmp");
}

std::filesystem::path FailurePath(const std::string& name, const char* suffix)
{
    const auto folder = TestSupport::BuildFolder() / "golden-failures";
    std::filesystem::create_directories(folder);
    return folder / (name + suffix);
}

// Both images must have the same size, because b is indexed by a's pixel count; MatchesGolden
// compares the sizes before it gets here.
Image Difference(const Image& a, const Image& b)
{
    Image diff{a.width, a.height, std::vector<uint32_t>(a.pixels.size())};
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                                   static_cast<int>((b.pixels[i] >> shift) & 0xFF));
            // Scaled so that small differences become visible, and capped to stay within the
            // channel: a difference of 3 becomes 24, and 32 or more becomes 255.
            out |= static_cast<uint32_t>(std::min(255, d * 8)) << shift;
        }
        diff.pixels[i] = out;
    }
    return diff;
}

} // namespace

int ColorDistance(uint32_t a, uint32_t b)
{
    // The loop stops before the top byte, which leaves alpha out. For 0xFF102030 and 0x00122530
    // the channels differ by 2, 5 and 0, so the result is 5.
    int largest = 0;
    for (int shift = 0; shift < 24; shift += 8)
        largest = std::max(
            largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return largest;
}

Image ReadBackBuffer(IDirect3DDevice9* device, UINT size)
{
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    Image whole = ReadSurface(device, back);
    back->Release();
    if (size == 0)
        return whole;
    // The requested size must fit within both dimensions of the back buffer, since At does no
    // range check.
    Image corner{size, size, {}};
    corner.pixels.reserve(static_cast<size_t>(size) * size);
    for (UINT y = 0; y < size; ++y)
        for (UINT x = 0; x < size; ++x)
            corner.pixels.push_back(whole.At(x, y));
    return corner;
}

Image ReadSurface(IDirect3DDevice9* device, IDirect3DSurface9* surface)
{
    Image image;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    IDirect3DSurface9* readable = surface;
    IDirect3DSurface9* copy = nullptr;
    // Surfaces in the default pool are copied to system memory first, where they can be locked. If
    // the copy fails the image stays empty, which MatchesGolden reports as no pixels read.
    if (desc.Pool == D3DPOOL_DEFAULT) {
        if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                       D3DPOOL_SYSTEMMEM, &copy, nullptr)) ||
            FAILED(device->GetRenderTargetData(surface, copy))) {
            if (copy != nullptr)
                copy->Release();
            return image;
        }
        readable = copy;
    }
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(readable->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        image.width = desc.Width;
        image.height = desc.Height;
        image.pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
        // Copied row by row because the surface's pitch can be larger than its width times four
        // bytes.
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&image.pixels[static_cast<size_t>(y) * desc.Width],
                        static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                        desc.Width * 4);
        readable->UnlockRect();
    }
    if (copy != nullptr)
        copy->Release();
    return image;
}

bool WriteBmp(const std::string& path, const Image& image)
{
    const UINT rowBytes = RowBytes(image.width);
    const uint32_t dataSize = rowBytes * image.height;
    std::string out = "BM";
    // The two headers take 14 and 40 bytes, so pixel data starts at 54. A 5x2 image has 16-byte
    // rows, 32 bytes of data and a file size of 86.
    Put32(out, 54 + dataSize);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, image.width);
    Put32(out, image.height);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, dataSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // The test runs before the decrement, so the unsigned counter goes from height - 1 down to 0
    // and a zero height writes no rows.
    for (UINT row = image.height; row-- > 0;) {
        const size_t start = out.size();
        for (UINT x = 0; x < image.width; ++x) {
            const uint32_t p = image.At(x, row);
            out.push_back(static_cast<char>(p & 0xFF));
            out.push_back(static_cast<char>((p >> 8) & 0xFF));
            out.push_back(static_cast<char>((p >> 16) & 0xFF));
        }
        out.resize(start + rowBytes, '\0');
    }
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

bool ReadBmp(const std::string& path, Image& image)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string in = buffer.str();
    // The length test comes first so that the header bytes read here and below exist. Only 24 bits
    // per pixel is accepted, matching the three-byte steps of the loop.
    if (in.size() < 54 || in[0] != 'B' || in[1] != 'M' || static_cast<uint8_t>(in[28]) != 24)
        return false;
    const uint32_t offset = Get32(in, 10);
    image.width = Get32(in, 18);
    image.height = Get32(in, 22);
    const UINT rowBytes = RowBytes(image.width);
    if (in.size() < offset + static_cast<size_t>(rowBytes) * image.height)
        return false;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    for (UINT y = 0; y < image.height; ++y) {
        // Turns the stored order upside down: with a height of 4, image row 0 comes from stored
        // row 3.
        const size_t row = offset + static_cast<size_t>(image.height - 1 - y) * rowBytes;
        for (UINT x = 0; x < image.width; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(&in[row + x * 3]);
            image.pixels[static_cast<size_t>(y) * image.width + x] =
                0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        }
    }
    return true;
}

::testing::AssertionResult MatchesGolden(const Image& image, const std::string& name,
                                         GoldenTolerance tolerance)
{
    if (image.pixels.empty())
        return ::testing::AssertionFailure() << "no pixels were read for " << name;
    const auto golden = GoldenPath(name);
    // Handled before the stored file is read, so this mode can also create a golden that does not
    // exist yet.
    if (EnvironmentFlag("GLIMM_UPDATE_GOLDENS")) {
        std::filesystem::create_directories(golden.parent_path());
        if (!WriteBmp(golden.string(), image))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess() << "rewrote " << golden;
    }
    Image expected;
    if (!ReadBmp(golden.string(), expected))
        return ::testing::AssertionFailure()
               << "no golden image " << golden << " (GLIMM_UPDATE_GOLDENS=1 writes it)";
    if (expected.width != image.width || expected.height != image.height)
        return ::testing::AssertionFailure() << name << ": size " << image.width << "x" << image.height
                                             << ", golden " << expected.width << "x" << expected.height;
    size_t outliers = 0;
    int worst = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const int distance = ColorDistance(image.pixels[i], expected.pixels[i]);
        worst = std::max(worst, distance);
        if (distance > tolerance.channel)
            ++outliers;
    }
    // With the default tolerance a single pixel that is off by 3 in one channel already fails,
    // while any number of pixels off by 2 pass.
    if (outliers <= tolerance.outliers)
        return ::testing::AssertionSuccess();
    const auto actualPath = FailurePath(name, "-actual.bmp");
    const auto diffPath = FailurePath(name, "-diff.bmp");
    WriteBmp(actualPath.string(), image);
    WriteBmp(diffPath.string(), Difference(image, expected));
    return ::testing::AssertionFailure()
           << name << ": " << outliers << " pixels differ by more than " << tolerance.channel << " (largest "
           << worst << "); kept " << actualPath << " and " << diffPath;
}

bool GLAvailable()
{
    // Static, so a context is tried once per process and later calls reuse the answer.
    static const bool available = Platform::CreateGLBackend() != nullptr;
    return available;
}

bool GLRequired()
{
    return EnvironmentFlag("GLIMM_REQUIRE_GL");
}

bool GLReadyForTest()
{
    if (GLAvailable())
        return true;
    // The assertion macros return from the function they stand in: here the lambdas.
    if (GLRequired())
        [] { FAIL() << "GLIMM_REQUIRE_GL=1 and no OpenGL 4.5 context can be made"; }();
    else
        [] { GTEST_SKIP() << "no OpenGL 4.5 context: the gl backend cannot run here"; }();
    return false;
}

} // namespace TestSupport
