/*
 * Creates, selects and frees bitmaps and memory contexts, which live in two maps of one shared
 * Objects instance. Handles are numbers from counters, not pointers, so each call looks its handle
 * up. A selection is recorded on both sides, in the bitmap's selectedInto and the context's
 * selected, and the two must change together. Add, Find and AddMemoryDC take no lock: their
 * callers hold the mutex, which is not recursive, for as long as they use an entry. Drawing code
 * enters through CanvasOfDC, which resolves memory and window contexts alike.
 */
#include "Platform/Win32/GdiObjects.h"

#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/LastError.h"

#include <algorithm>

namespace Platform::Gdi {

namespace {

constexpr int kFirstBitmapSize = 1;

// All bits start at 0, which reads as black.
Bitmap MonochromeBitmap(int width, int height)
{
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.mono.assign(bitmap.MonoRowBytes() * height, 0);
    return bitmap;
}

} // namespace

// The instance is not deleted, so calls made while static objects are being destroyed still find
// it.
Objects& Objects::Instance()
{
    static Objects* objects = new Objects;
    return *objects;
}

// The counter only moves forward, so the handle of a freed bitmap is not given out again and a
// stale one fails in Find.
HBITMAP Objects::Add(Bitmap bitmap)
{
    const HBITMAP handle = reinterpret_cast<HBITMAP>(m_nextBitmap++);
    bitmaps.emplace(handle, std::move(bitmap));
    return handle;
}

// The pointer holds until that entry is erased; adding other bitmaps does not move the nodes of a
// std::map.
Bitmap* Objects::Find(HBITMAP handle)
{
    const auto found = bitmaps.find(handle);
    return found != bitmaps.end() ? &found->second : nullptr;
}

// The context starts with `selected` equal to `first`; CreateCompatibleBitmap takes that equality
// to mean that no other bitmap has been selected.
HDC Objects::AddMemoryDC()
{
    const HDC handle = reinterpret_cast<HDC>(m_nextDC++);
    const HBITMAP first = Add(MonochromeBitmap(kFirstBitmapSize, kFirstBitmapSize));
    bitmaps.at(first).selectedInto = handle;
    memoryDCs.emplace(handle, MemoryDC{first, first});
    return handle;
}

// A bottom-up DIB section is left out as well, because a bare surface cannot tell the caller that
// its rows are reversed. CanvasOfDC carries that flag.
WindowSurface* MemoryDCSurface(HDC hdc)
{
    Objects& objects = Objects::Instance();
    std::lock_guard lock(objects.mutex);
    const auto dc = objects.memoryDCs.find(hdc);
    if (dc == objects.memoryDCs.end())
        return nullptr;
    Bitmap* bitmap = objects.Find(dc->second.selected);
    return bitmap != nullptr && bitmap->IsColour() && !bitmap->bottomUp ? bitmap->colour.get() : nullptr;
}

// The inner block ends the lock before SurfaceOfDC is called, so the window lookup runs without
// this mutex.
bool CanvasOfDC(HDC hdc, Canvas& canvas)
{
    {
        Objects& objects = Objects::Instance();
        std::lock_guard lock(objects.mutex);
        const auto dc = objects.memoryDCs.find(hdc);
        // A memory context is settled here, even with a false result, and does not go on to the
        // window lookup.
        if (dc != objects.memoryDCs.end()) {
            Bitmap* bitmap = objects.Find(dc->second.selected);
            if (bitmap == nullptr || !bitmap->IsColour())
                return false;
            canvas = Canvas{bitmap->colour.get(), bitmap->bottomUp};
            return true;
        }
    }
    canvas = Canvas{SurfaceOfDC(hdc), false};
    return canvas.surface != nullptr;
}

size_t LiveBitmapCount()
{
    Objects& objects = Objects::Instance();
    std::lock_guard lock(objects.mutex);
    // A context's first bitmap is part of the context.
    return objects.bitmaps.size() - objects.memoryDCs.size();
}

size_t LiveMemoryDCCount()
{
    Objects& objects = Objects::Instance();
    std::lock_guard lock(objects.mutex);
    return objects.memoryDCs.size();
}

} // namespace Platform::Gdi

HDC CreateCompatibleDC(HDC)
{
    Platform::Gdi::Objects& objects = Platform::Gdi::Objects::Instance();
    std::lock_guard lock(objects.mutex);
    return objects.AddMemoryDC();
}

BOOL DeleteDC(HDC hdc)
{
    Platform::Gdi::Objects& objects = Platform::Gdi::Objects::Instance();
    std::lock_guard lock(objects.mutex);
    const auto dc = objects.memoryDCs.find(hdc);
    if (dc == objects.memoryDCs.end())
        return FALSE;
    // The selected bitmap is released but stays in the map, as it belongs to whoever created it.
    // Only the context's own first bitmap is erased, and the context goes last because its entry
    // names both.
    if (Platform::Gdi::Bitmap* selected = objects.Find(dc->second.selected))
        selected->selectedInto = nullptr;
    objects.bitmaps.erase(dc->second.first);
    objects.memoryDCs.erase(dc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    Platform::Gdi::Objects& objects = Platform::Gdi::Objects::Instance();
    std::lock_guard lock(objects.mutex);
    const auto dc = objects.memoryDCs.find(hdc);
    Platform::Gdi::Bitmap* bitmap = objects.Find(static_cast<HBITMAP>(h));
    // Selecting a bitmap again into the context that already holds it is allowed and returns that
    // same bitmap.
    if (dc == objects.memoryDCs.end() || bitmap == nullptr ||
        (bitmap->selectedInto != nullptr && bitmap->selectedInto != hdc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const HBITMAP previous = dc->second.selected;
    // The old bitmap is released before the new one is marked. When both are the same, the other
    // order would leave it selected but marked free.
    if (Platform::Gdi::Bitmap* old = objects.Find(previous))
        old->selectedInto = nullptr;
    bitmap->selectedInto = hdc;
    dc->second.selected = static_cast<HBITMAP>(h);
    return previous;
}

BOOL DeleteObject(HGDIOBJ ho)
{
    Platform::Gdi::Objects& objects = Platform::Gdi::Objects::Instance();
    std::lock_guard lock(objects.mutex);
    const Platform::Gdi::Bitmap* bitmap = objects.Find(static_cast<HBITMAP>(ho));
    // While another bitmap is selected, the context's first one has no selectedInto, so that field
    // alone would let it be deleted.
    const bool ownedByContext = std::any_of(objects.memoryDCs.begin(), objects.memoryDCs.end(),
                                            [ho](const auto& dc) { return dc.second.first == ho; });
    if (bitmap == nullptr || bitmap->selectedInto != nullptr || ownedByContext)
        return FALSE;
    objects.bitmaps.erase(static_cast<HBITMAP>(ho));
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    if (cx < 1 || cy < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Platform::Gdi::Objects& objects = Platform::Gdi::Objects::Instance();
    std::lock_guard lock(objects.mutex);
    Platform::Gdi::Bitmap bitmap;
    bitmap.width = cx;
    bitmap.height = cy;
    const auto dc = objects.memoryDCs.find(hdc);
    // A fresh memory context therefore yields monochrome bitmaps, and colour ones once another
    // bitmap is selected. Handles that are not in the map, such as window contexts, take the
    // colour branch.
    if (dc != objects.memoryDCs.end() && dc->second.selected == dc->second.first) {
        bitmap.mono.assign(bitmap.MonoRowBytes() * cy, 0);
    } else {
        bitmap.colour = std::make_unique<Platform::WindowSurface>();
        bitmap.colour->width = static_cast<unsigned>(cx);
        bitmap.colour->height = static_cast<unsigned>(cy);
        bitmap.colour->pixels.assign(static_cast<size_t>(cx) * cy, 0);
    }
    return objects.Add(std::move(bitmap));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD)
{
    constexpr WORD kDibBits = 32;
    // Cleared before the checks, so a refused call leaves the caller with null rather than an old
    // pointer.
    if (ppvBits != nullptr)
        *ppvBits = nullptr;
    if (pbmi == nullptr || usage != DIB_RGB_COLORS || hSection != nullptr ||
        pbmi->bmiHeader.biBitCount != kDibBits || pbmi->bmiHeader.biCompression != BI_RGB ||
        pbmi->bmiHeader.biWidth < 1 || pbmi->bmiHeader.biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const LONG height = pbmi->bmiHeader.biHeight;
    Platform::Gdi::Bitmap bitmap;
    bitmap.width = pbmi->bmiHeader.biWidth;
    bitmap.height = height < 0 ? -height : height;
    // The sign survives only in this flag, which Pixel uses to find a row counted from the top.
    bitmap.bottomUp = height > 0;
    bitmap.colour = std::make_unique<Platform::WindowSurface>();
    bitmap.colour->width = static_cast<unsigned>(bitmap.width);
    bitmap.colour->height = static_cast<unsigned>(bitmap.height);
    bitmap.colour->pixels.assign(static_cast<size_t>(bitmap.width) * bitmap.height, 0);
    // The address outlives the move into the map, because the surface sits behind a unique_ptr.
    // The pixel vector must not be resized while the bitmap lives, and the pointer ends with
    // DeleteObject.
    if (ppvBits != nullptr)
        *ppvBits = bitmap.colour->pixels.data();
    Platform::Gdi::Objects& objects = Platform::Gdi::Objects::Instance();
    // Locked only now, since until it is added no other thread can reach the bitmap.
    std::lock_guard lock(objects.mutex);
    return objects.Add(std::move(bitmap));
}
