// The desktop's picture: colour, wallpaper, the desktop windows, the overlay.
#include "Platform/Windows/Desktop.h"

#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/Files/Paths.h"
#include "Platform/Registry/Registry.h"
#include "Platform/Windows/DesktopShell.h"
#include "Platform/Windows/DesktopView.h"
#include "Platform/Windows/DisplayLayout.h"
#include "Platform/Windows/Window.h"
#include "Platform/Windows/WindowTable.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace Platform {

namespace {

// The picture is X8R8G8B8, but its top byte is kept at FF throughout.
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kColourBits = 0x00FFFFFFu;
constexpr const char* kStretchStyle = "2";

// Atomic because one thread may set the source while another captures the desktop.
std::atomic<Desktop::OverlaySource> g_overlaySource{nullptr};

// Swaps red and blue, as COLORREF keeps red in the low byte and the picture keeps blue there:
// 0x00112233 becomes 0xFF332211.
uint32_t PixelOf(COLORREF colour)
{
    return kOpaque | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The wallpaper's pixels, read again only when the path or the file changes.
struct WallpaperImage {
    std::string path;
    // Compared for equality with the file's present time, so a file replaced by an older one is
    // read again too.
    std::filesystem::file_time_type written{};
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint32_t> pixels;
};

// Fills size and pixels from the first surface of the decoded file. On failure the image is left
// as it was, which CurrentWallpaper has just reset.
bool LoadImage(const std::filesystem::path& file, WallpaperImage& image)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage decoded;
    // An unopened file yields no bytes and fails here as an empty one does. Other pixel formats
    // are refused because the copy below takes four bytes a pixel as they stand.
    if (bytes.empty() || !DecodeImageFile(bytes.data(), bytes.size(), decoded) ||
        decoded.format != D3DFMT_A8R8G8B8 || decoded.surfaces.empty())
        return false;
    const ImageSurface& surface = decoded.Surface(0, 0);
    image.width = surface.width;
    image.height = surface.height;
    image.pixels.resize(static_cast<size_t>(surface.width) * surface.height);
    // One copy for the whole image relies on rows that follow each other without padding.
    std::memcpy(image.pixels.data(), surface.bytes.data(), image.pixels.size() * sizeof(uint32_t));
    for (uint32_t& pixel : image.pixels)
        pixel |= kOpaque;
    return true;
}

// The wallpaper's image; null when there is none or it cannot be read.
const WallpaperImage* CurrentWallpaper(const std::string& path)
{
    static std::mutex mutex;
    static WallpaperImage cached;
    // Remembers a failed decode as well, so a broken file is not decoded again at each capture.
    static bool readable = false;
    std::lock_guard lock(mutex);
    if (path.empty())
        return nullptr;
    const std::filesystem::path file = NativePath(path);
    std::error_code error;
    const auto written = std::filesystem::last_write_time(file, error);
    // A missing file gives no wallpaper but leaves the cache alone; if it returns with the same
    // time, the old pixels serve again.
    if (error)
        return nullptr;
    if (cached.path != path || cached.written != written) {
        cached = WallpaperImage{};
        // Path and time are recorded before loading, so they also mark a file that then fails to
        // decode.
        cached.path = path;
        cached.written = written;
        readable = LoadImage(file, cached);
    }
    return readable ? &cached : nullptr;
}

std::string WallpaperStyle()
{
    char style[16] = {};
    // One byte is held back so that the text stays terminated. A longer value fails the query,
    // gives an empty style and so centres the image.
    DWORD size = sizeof(style) - 1;
    DWORD type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, Desktop::kDesktopKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    const LSTATUS status = RegQueryValueExA(key, Desktop::kWallpaperStyleValue, nullptr, &type,
                                            reinterpret_cast<BYTE*>(style), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? std::string(style, strnlen(style, size))
                                                     : std::string();
}

void DrawWallpaper(WindowSurface& picture)
{
    const WallpaperImage* image = CurrentWallpaper(Desktop::Wallpaper());
    if (image == nullptr || image->width == 0 || image->height == 0)
        return;
    const bool stretch = WallpaperStyle() == kStretchStyle;
    // Centred: the image's middle on the desktop's, cut where it is larger.
    const long offsetX = (static_cast<long>(picture.width) - static_cast<long>(image->width)) / 2;
    // Negative when the image is taller: 1200 rows on a desktop of 1000 give -100, so desktop row
    // 0 shows image row 100. With 600 rows it is 200, and the rows above and below keep the
    // background colour.
    const long offsetY = (static_cast<long>(picture.height) - static_cast<long>(image->height)) / 2;
    for (unsigned y = 0; y < picture.height; ++y) {
        for (unsigned x = 0; x < picture.width; ++x) {
            long sourceX = 0;
            long sourceY = 0;
            if (stretch) {
                // Nearest pixel, rounded down: an 800-pixel image on a desktop 1600 wide maps x
                // 1599 to 799, its last column.
                sourceX = static_cast<long>(static_cast<uint64_t>(x) * image->width / picture.width);
                sourceY = static_cast<long>(static_cast<uint64_t>(y) * image->height / picture.height);
            } else {
                sourceX = static_cast<long>(x) - offsetX;
                sourceY = static_cast<long>(y) - offsetY;
                if (sourceX < 0 || sourceY < 0 || sourceX >= static_cast<long>(image->width) ||
                    sourceY >= static_cast<long>(image->height))
                    continue;
            }
            picture.pixels[static_cast<size_t>(y) * picture.width + x] =
                image->pixels[static_cast<size_t>(sourceY) * image->width + sourceX];
        }
    }
}

// The top-level desktop windows of this process from the bottom of the order up,
// each followed by its descendants, parents first.
std::vector<HWND> DesktopWindows()
{
    using namespace Windowing;
    std::vector<HWND> windows;
    WindowTable& table = WindowTable::Instance();
    // Held while handles are collected and released on return, so the windows are drawn without
    // the table's lock.
    std::lock_guard lock(table.mutex);
    for (auto at = table.topLevel.rbegin(); at != table.topLevel.rend(); ++at) {
        const WindowObject* window = table.Find(*at);
        // Dropping a top-level window here drops its whole subtree, as its descendants are reached
        // only through it.
        if (window == nullptr || window->destroying || !IsDesktopClass(window->className.c_str()))
            continue;
        for (const uintptr_t handle : table.Subtree(*at))
            windows.push_back(ToHwnd(handle));
    }
    return windows;
}

// Copies a surface with its top left corner at (left, top) of the picture, cut to the part that
// lies inside.
void DrawSurface(WindowSurface& picture, const WindowSurface& surface, long left, long top)
{
    // With left -10 the first ten columns are skipped and column 10 lands on picture column 0.
    const long firstX = std::max(0L, -left);
    const long firstY = std::max(0L, -top);
    // With 30 picture columns to the right of left, lastX is at most 30. A surface wholly outside
    // gets an end not above its start, and the loops do nothing.
    const long lastX = std::min<long>(surface.width, static_cast<long>(picture.width) - left);
    const long lastY = std::min<long>(surface.height, static_cast<long>(picture.height) - top);
    for (long y = firstY; y < lastY; ++y)
        for (long x = firstX; x < lastX; ++x)
            picture.pixels[static_cast<size_t>(y + top) * picture.width + (x + left)] =
                surface.At(static_cast<unsigned>(x), static_cast<unsigned>(y)) | kOpaque;
}

void DrawDesktopWindows(WindowSurface& picture, const RECT& desktop)
{
    // Comes before the surfaces are read, so that what the shell paints is in them.
    Windowing::PaintDesktopShell();
    for (const HWND hwnd : DesktopWindows()) {
        if (!IsWindowVisible(hwnd))
            continue;
        const std::optional<WindowSurface> surface = ReadWindowSurface(hwnd);
        POINT origin{0, 0};
        // The handles were collected earlier, so a window may have gone since; one without a
        // surface or a screen position is skipped.
        if (!surface || !ClientToScreen(hwnd, &origin))
            continue;
        // Screen coordinates become picture coordinates by taking off the monitor's corner.
        DrawSurface(picture, *surface, origin.x - desktop.left, origin.y - desktop.top);
    }
}

// The overlay shows over the whole desktop wherever the picture has its key.
void DrawOverlay(WindowSurface& picture)
{
    // Loaded once, so the null test and the call use the same pointer even if the source is
    // changed between them.
    const Desktop::OverlaySource source = g_overlaySource.load();
    Desktop::OverlayPicture overlay;
    if (source == nullptr || !source(overlay) || overlay.width == 0 || overlay.height == 0)
        return;
    for (unsigned y = 0; y < picture.height; ++y) {
        const size_t sourceRow =
            static_cast<size_t>(static_cast<uint64_t>(y) * overlay.height / picture.height);
        for (unsigned x = 0; x < picture.width; ++x) {
            uint32_t& pixel = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            // The top byte is masked out: picture pixels carry FF there, while a key of 0x00FF00FF
            // must still match 0xFFFF00FF.
            if ((pixel & kColourBits) != (overlay.key & kColourBits))
                continue;
            const size_t sourceX =
                static_cast<size_t>(static_cast<uint64_t>(x) * overlay.width / picture.width);
            pixel = overlay.pixels[sourceRow * overlay.width + sourceX] | kOpaque;
        }
    }
}

} // namespace

WindowSurface CaptureDesktop()
{
    const RECT desktop = Windowing::PrimaryMonitorRect();
    WindowSurface picture;
    // A reversed or empty monitor rectangle gives size 0; the drawing loops then never run and
    // never divide by it.
    picture.width = static_cast<unsigned>(std::max<LONG>(0, desktop.right - desktop.left));
    picture.height = static_cast<unsigned>(std::max<LONG>(0, desktop.bottom - desktop.top));
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height,
                          PixelOf(Desktop::BackgroundColour()));
    // The order is the stacking: each step paints over the last, and the overlay must come last
    // because it looks for its key in the finished picture.
    DrawWallpaper(picture);
    DrawDesktopWindows(picture, desktop);
    DrawOverlay(picture);
    return picture;
}

namespace Desktop {

void SetOverlaySource(OverlaySource source)
{
    // Stored before the announcement, so a capture that it sets off already uses the new source.
    g_overlaySource = source;
    PictureChanged();
}

void PictureChanged()
{
    // The shell repaints before views are told, so they are not sent to an outdated picture.
    Windowing::RepaintDesktopShell();
    Windowing::ShowDesktopChange();
}

} // namespace Desktop

} // namespace Platform
