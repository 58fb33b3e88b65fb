/*
 * Resizes float pictures by working out, for each target column and row, which source pixels
 * contribute and with what weight, and then applying those lists. The lists are built once per
 * axis and reused for the whole picture: columns are blended into an intermediate image, and rows
 * are blended from that. The filter kinds differ just in how their lists are made. Mip reduction
 * is a thin layer over the same resampling, while cropping and unscaled copying move pixels
 * without any weights.
 */
#include "Platform/Codecs/ImageFilter.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {

// Weights of the source pixels that make one target pixel along one axis.
struct Tap {
    UINT index;
    float weight;
};
using TapList = std::vector<std::vector<Tap>>;

// Maps target pixel centres to source coordinates: s = (t + 0.5) * scale - 0.5.
float SourceCentre(UINT target, float scale)
{
    return (static_cast<float>(target) + 0.5f) * scale - 0.5f;
}

// Takes a signed index because filters reach past both edges: -1 becomes 0, so the border pixel
// stands in for those outside. size must be at least 1.
UINT ClampIndex(long i, UINT size)
{
    return static_cast<UINT>(std::clamp<long>(i, 0, static_cast<long>(size) - 1));
}

TapList PointTaps(UINT from, UINT to)
{
    TapList taps(to);
    const float scale = static_cast<float>(from) / static_cast<float>(to);
    // Takes the source pixel under the target centre. From 4 to 2 pixels the scale is 2, so t = 0
    // picks floor(0.5 * 2) = 1 and t = 1 picks 3.
    for (UINT t = 0; t < to; ++t)
        taps[t].push_back({ClampIndex(static_cast<long>(std::floor((t + 0.5f) * scale)), from), 1.0f});
    return taps;
}

// Uses two taps per target pixel whatever the scale. From 2 to 4 pixels, t = 0 lands at s = -0.25:
// base is -1 and frac 0.75, and both taps clamp to pixel 0 with weights 0.25 and 0.75, which still
// add up to 1.
TapList LinearTaps(UINT from, UINT to)
{
    TapList taps(to);
    const float scale = static_cast<float>(from) / static_cast<float>(to);
    for (UINT t = 0; t < to; ++t) {
        const float s = SourceCentre(t, scale);
        const float base = std::floor(s);
        const float frac = s - base;
        taps[t].push_back({ClampIndex(static_cast<long>(base), from), 1.0f - frac});
        taps[t].push_back({ClampIndex(static_cast<long>(base) + 1, from), frac});
    }
    return taps;
}

// A tent of half-width max(1, scale), or a box of width max(1, scale), around each
// target centre; weights are normalised so that flat pictures stay flat.
TapList WideTaps(UINT from, UINT to, bool box)
{
    TapList taps(to);
    const float scale = static_cast<float>(from) / static_cast<float>(to);
    // The lower limits matter when enlarging: without them the filter could fall between source
    // centres, and the total divided by below could be zero.
    const float radius = box ? std::max(0.5f, scale * 0.5f) : std::max(1.0f, scale);
    for (UINT t = 0; t < to; ++t) {
        const float centre = SourceCentre(t, scale);
        const long first = static_cast<long>(std::floor(centre - radius));
        const long last = static_cast<long>(std::ceil(centre + radius));
        float total = 0.0f;
        for (long s = first; s <= last; ++s) {
            float weight;
            if (box) {
                // Overlap of source pixel [s - 0.5, s + 0.5] with [centre - radius, centre + radius].
                const float lo = std::max(static_cast<float>(s) - 0.5f, centre - radius);
                const float hi = std::min(static_cast<float>(s) + 0.5f, centre + radius);
                // From 5 to 2 pixels the scale is 2.5 and the first centre 0.75, so the box spans
                // -0.5 to 2. It covers pixels 0 and 1 fully and half of pixel 2, giving 0.4, 0.4
                // and 0.2 after normalising.
                weight = std::max(0.0f, hi - lo);
            } else {
                // From 4 to 2 pixels the radius is 2 and the first centre 0.5: pixels -1 to 2
                // weigh 0.25, 0.75, 0.75 and 0.25, then half that once divided by the total of 2.
                weight = std::max(0.0f, 1.0f - std::fabs(static_cast<float>(s) - centre) / radius);
            }
            if (weight <= 0.0f)
                continue;
            // Clamped indices may repeat within a list; their weights simply add up in Accumulate.
            taps[t].push_back({ClampIndex(s, from), weight});
            total += weight;
        }
        for (Tap& tap : taps[t])
            tap.weight /= total;
    }
    return taps;
}

TapList MakeTaps(UINT from, UINT to, ImageFilterKind kind)
{
    switch (kind) {
    case ImageFilterKind::Point:
        return PointTaps(from, to);
    case ImageFilterKind::Linear:
        return LinearTaps(from, to);
    case ImageFilterKind::Box:
        return WideTaps(from, to, true);
    default:
        return WideTaps(from, to, false);
    }
}

// Alpha is blended like a colour channel, and the colours are not weighted by it.
void Accumulate(ColorF& sum, const ColorF& c, float w)
{
    sum.r += c.r * w;
    sum.g += c.g * w;
    sum.b += c.b * w;
    sum.a += c.a * w;
}

FloatImage CopyUnscaled(const FloatImage& source, UINT width, UINT height)
{
    FloatImage out(width, height);
    for (UINT y = 0; y < std::min(height, source.height); ++y)
        for (UINT x = 0; x < std::min(width, source.width); ++x)
            out.At(x, y) = source.At(x, y);
    return out;
}

} // namespace

ImageFilterKind FilterKindFromFlags(DWORD filter)
{
    // Option bits above the low byte, such as dithering, have no effect on the choice.
    switch (filter & 0xFF) {
    case 1:
        return ImageFilterKind::None;
    case 2:
        return ImageFilterKind::Point;
    case 3:
        return ImageFilterKind::Linear;
    case 5:
        return ImageFilterKind::Box;
    default:
        return ImageFilterKind::Triangle;
    }
}

FloatImage ResampleImage(const FloatImage& source, UINT width, UINT height, ImageFilterKind kind)
{
    width = std::max(1u, width);
    height = std::max(1u, height);
    // Must come before the lists are built: an empty source has no pixel for ClampIndex to clamp
    // to.
    if (kind == ImageFilterKind::None || source.width == 0 || source.height == 0)
        return CopyUnscaled(source, width, height);
    // An unchanged size returns a copy without filtering, so the triangle filter does not blur it.
    if (width == source.width && height == source.height)
        return source;

    // Separable: rows first into an intermediate of the target width, then columns.
    const TapList columns = MakeTaps(source.width, width, kind);
    const TapList rows = MakeTaps(source.height, height, kind);
    // Keeps the source height, because the row lists index source rows.
    FloatImage horizontal(width, source.height);
    for (UINT y = 0; y < source.height; ++y)
        for (UINT x = 0; x < width; ++x) {
            ColorF sum;
            for (const Tap& tap : columns[x])
                Accumulate(sum, source.At(tap.index, y), tap.weight);
            horizontal.At(x, y) = sum;
        }
    FloatImage out(width, height);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            ColorF sum;
            for (const Tap& tap : rows[y])
                Accumulate(sum, horizontal.At(x, tap.index), tap.weight);
            out.At(x, y) = sum;
        }
    return out;
}

// Odd sizes round down, so 5 becomes 2. A 1x1 source comes back as 1x1, so a loop over levels
// needs its own end condition.
FloatImage NextMipLevel(const FloatImage& source, ImageFilterKind kind)
{
    // A mip level is always a reduction; "no filter" means the plain box average.
    if (kind == ImageFilterKind::None)
        kind = ImageFilterKind::Box;
    return ResampleImage(source, std::max(1u, source.width / 2), std::max(1u, source.height / 2), kind);
}

// The bounds are not checked here, and right below left or bottom below top would wrap to a huge
// unsigned size.
FloatImage CropImage(const FloatImage& source, UINT left, UINT top, UINT right, UINT bottom)
{
    FloatImage out(right - left, bottom - top);
    for (UINT y = top; y < bottom; ++y)
        for (UINT x = left; x < right; ++x)
            out.At(x - left, y - top) = source.At(x, y);
    return out;
}

} // namespace Platform
