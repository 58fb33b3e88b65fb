/*
 * Rewrites the pixels of Direct3D 9 textures in place, one mip level at a time. ThresholdAlpha
 * forces alpha to nothing or full, and CombineDiffuseAlpha puts the colour of a source texture
 * beside the alpha the destination already holds. Both take the channel layout from
 * GetFormatMasks, lock the level, run a per-pixel loop and unlock. A layout of 0 bits per pixel
 * means an unknown format and ends the whole run, and levels finished before that keep their
 * changes.
 */
#include "Engine/Effects/MapAlpha.h"

#include "Engine/Effects/MapFormats.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <cstring>

namespace {

constexpr const char* kSourcePath = "src/Effects/MapAlpha.cpp";
// These numbers go to the log as they stand and do not follow the position of the calls, so the
// messages stay the same when code moves.
constexpr unsigned kLineNoMasks = 482;
constexpr unsigned kLineLockFailed = 540;
constexpr unsigned kLineSourceNoMasks = 573;
constexpr unsigned kLineDestinationNoMasks = 580;
constexpr unsigned kLineSourceLockFailed = 694;

void LogErrorLine(unsigned line)
{
    LogPrintf("Error in %s, line %u\n", kSourcePath, line);
}

// Copying through memcpy puts no alignment demand on the row. A depth other than 32 or 16 is read
// as one byte per pixel, and WritePixel follows the same rule.
DWORD ReadPixel(const uint8_t* row, UINT x, UINT bitsPerPixel)
{
    if (bitsPerPixel == 32) {
        uint32_t value;
        std::memcpy(&value, row + x * 4, 4);
        return value;
    }
    if (bitsPerPixel == 16) {
        uint16_t value;
        std::memcpy(&value, row + x * 2, 2);
        return value;
    }
    return row[x];
}

void WritePixel(uint8_t* row, UINT x, UINT bitsPerPixel, DWORD value)
{
    if (bitsPerPixel == 32) {
        const uint32_t pixel = value;
        std::memcpy(row + x * 4, &pixel, 4);
    } else if (bitsPerPixel == 16) {
        const uint16_t pixel = uint16_t(value);
        std::memcpy(row + x * 2, &pixel, 2);
    } else {
        row[x] = uint8_t(value);
    }
}

// Compares layouts, not format names: GetFormatMasks gives A8R8G8B8 and X8R8G8B8 the same masks,
// so these two count as equal.
bool SameMasks(const MapFormatMasks& a, const MapFormatMasks& b)
{
    auto same = [](const MapChannelMask& x, const MapChannelMask& y) {
        return x.mask == y.mask && x.shift == y.shift;
    };
    return a.bitsPerPixel == b.bitsPerPixel && same(a.alpha, b.alpha) && same(a.red, b.red) &&
           same(a.green, b.green) && same(a.blue, b.blue);
}

// The channel of a source pixel, rescaled to the destination channel's range.
DWORD RescaleChannel(DWORD pixel, const MapChannelMask& from, const MapChannelMask& to)
{
    // Shifting the mask down gives the channel's largest value. A 5-bit red of 16 becomes 16 * 255
    // / 31 = 131 in 8 bits, and 31 becomes 255.
    const DWORD fromMax = from.mask >> from.shift;
    const DWORD toMax = to.mask >> to.shift;
    // A format without this channel has a mask of 0, which would otherwise divide by zero below.
    if (fromMax == 0)
        return 0;
    const DWORD value = (pixel & from.mask) >> from.shift;
    return ((value * toMax / fromMax) << to.shift) & to.mask;
}

void ThresholdLevel(const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc, const MapFormatMasks& masks,
                    bool on)
{
    const DWORD fullAlpha = masks.alpha.mask;
    for (UINT y = 0; y < desc.Height; ++y) {
        // Rows are stepped by Pitch, not by width, since the driver may pad them.
        uint8_t* row = static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
        for (UINT x = 0; x < desc.Width; ++x) {
            DWORD pixel = ReadPixel(row, x, masks.bitsPerPixel);
            if (on) {
                const DWORD alpha = (pixel & masks.alpha.mask) >> masks.alpha.shift;
                // The limit is in the channel's own units: 4 becomes 0 and 5 becomes full, whether
                // full is 255 or, in A4R4G4B4, 15. With an alpha mask of 0 the pixel comes out
                // unchanged.
                pixel = (pixel & ~masks.alpha.mask) | (alpha < 5 ? 0 : fullAlpha);
            }
            WritePixel(row, x, masks.bitsPerPixel, pixel);
        }
    }
}

void CombineLevel(const D3DLOCKED_RECT& destination, const D3DLOCKED_RECT& source,
                  const D3DSURFACE_DESC& desc, const MapFormatMasks& to, const MapFormatMasks& from)
{
    const bool sameLayout = SameMasks(to, from);
    for (UINT y = 0; y < desc.Height; ++y) {
        uint8_t* destinationRow = static_cast<uint8_t*>(destination.pBits) + size_t(y) * destination.Pitch;
        const uint8_t* sourceRow = static_cast<const uint8_t*>(source.pBits) + size_t(y) * source.Pitch;
        for (UINT x = 0; x < desc.Width; ++x) {
            // Only the alpha bits of the destination survive; its old colour is dropped.
            const DWORD kept = ReadPixel(destinationRow, x, to.bitsPerPixel) & to.alpha.mask;
            const DWORD pixel = ReadPixel(sourceRow, x, from.bitsPerPixel);
            DWORD colour;
            // With equal layouts the colour bits can be copied in one step; otherwise each channel
            // is moved and rescaled on its own. A source without colour channels, such as A8, then
            // gives black.
            if (sameLayout)
                colour = pixel & ~to.alpha.mask;
            else
                colour = RescaleChannel(pixel, from.red, to.red) |
                         RescaleChannel(pixel, from.green, to.green) |
                         RescaleChannel(pixel, from.blue, to.blue);
            WritePixel(destinationRow, x, to.bitsPerPixel, kept | colour);
        }
    }
}

} // namespace

// With on false the pixels are read and written back unchanged.
void ThresholdAlpha(IDirect3DTexture9* texture, bool on)
{
    const DWORD levels = texture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        const MapFormatMasks masks = GetFormatMasks(desc.Format);
        if (masks.bitsPerPixel == 0) {
            LogErrorLine(kLineNoMasks);
            return;
        }
        D3DLOCKED_RECT locked{};
        // A failed lock costs only this level, and the loop goes on with the next.
        if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) {
            LogErrorLine(kLineLockFailed);
            continue;
        }
        // Eight-bit formats pass through without a change.
        if (masks.bitsPerPixel == 32 || masks.bitsPerPixel == 16)
            ThresholdLevel(locked, desc, masks, on);
        texture->UnlockRect(level);
    }
}

void CombineDiffuseAlpha(const std::string& diffuseName, const std::string& alphaName,
                         IDirect3DTexture9* destination, IDirect3DTexture9* source)
{
    const DWORD levels = source->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level) {
        D3DSURFACE_DESC from{}, to{};
        source->GetLevelDesc(level, &from);
        // The source sets the number of levels, so a destination with fewer levels fails here, as
        // does one whose level differs in size. Levels already combined stay combined.
        if (FAILED(destination->GetLevelDesc(level, &to)) || from.Width != to.Width ||
            from.Height != to.Height) {
            LogPrintf("Error: Diffuse and alpha surfaces has not equal size!\n");
            LogPrintf("\tAlpha: %s\n", alphaName.c_str());
            LogPrintf("\tDiffuse: %s\n", diffuseName.c_str());
            return;
        }
        const MapFormatMasks sourceMasks = GetFormatMasks(from.Format);
        if (sourceMasks.bitsPerPixel == 0) {
            LogErrorLine(kLineSourceNoMasks);
            return;
        }
        const MapFormatMasks destinationMasks = GetFormatMasks(to.Format);
        if (destinationMasks.bitsPerPixel == 0) {
            LogErrorLine(kLineDestinationNoMasks);
            return;
        }
        D3DLOCKED_RECT sourceRect{}, destinationRect{};
        if (FAILED(source->LockRect(level, &sourceRect, nullptr, D3DLOCK_READONLY))) {
            LogErrorLine(kLineSourceLockFailed);
            continue;
        }
        if (SUCCEEDED(destination->LockRect(level, &destinationRect, nullptr, 0))) {
            CombineLevel(destinationRect, sourceRect, from, destinationMasks, sourceMasks);
            destination->UnlockRect(level);
        }
        // The source is locked by now whether or not the destination lock succeeded, so its unlock
        // stands outside that test.
        source->UnlockRect(level);
    }
}
