// The per-pixel loops of the texel utilities: one compiled loop per pixel layout.
#include "TexelUtilsPixels.h"

#include "TexelUtilsLayouts.h"

#include <algorithm>

namespace TexelPixels {

using TexelLayouts::MeanOfColour;
using TexelLayouts::VisitLayout;

// Colour and alpha are two read-modify-write steps on the same pixel, each keeping the bits of the
// other. Values are truncated, not rounded: 0.5 becomes 127 of 255 in a 32-bit format and 15 of 31
// in a 5-bit channel.
void Fill(const TLockedArea& area, const D3DXCOLOR& colour)
{
    VisitLayout(area.format, [&](auto layout) {
        using L = decltype(layout);
        for (UINT x = 0; x < area.width; ++x)
            for (UINT y = 0; y < area.height; ++y) {
                BYTE* pixel = area.Row(y) + x * L::kBytes;
                L::WriteColour(pixel, colour.r, colour.g, colour.b);
                // Decided at compile time, so layouts without alpha carry no test in the loop.
                if constexpr (L::kHasAlpha)
                    L::WriteAlpha(pixel, colour.a);
            }
    });
}

// The data is indexed as columns[x][y]. Only the part that both sides have is written; pixels
// beyond it keep their contents.
void WriteColumns(const TLockedArea& area, const TColorColumns& columns)
{
    VisitLayout(area.format, [&](auto layout) {
        using L = decltype(layout);
        const UINT width = std::min<UINT>(area.width, static_cast<UINT>(columns.size()));
        for (UINT x = 0; x < width; ++x) {
            const std::vector<D3DXVECTOR3>& column = columns[x];
            // Taken anew for each column, since columns may differ in length and an empty one
            // writes nothing.
            const UINT height = std::min<UINT>(area.height, static_cast<UINT>(column.size()));
            for (UINT y = 0; y < height; ++y) {
                BYTE* pixel = area.Row(y) + x * L::kBytes;
                const D3DXVECTOR3& c = column[y];
                L::WriteColour(pixel, c.x, c.y, c.z);
                // The mean uses the values before clamping: (2, 0, 0) stores full red, and its
                // alpha is 2/3, or 170 of 255, not 85.
                if constexpr (L::kHasAlpha)
                    L::WriteAlpha(pixel, MeanOfColour(c.x, c.y, c.z));
            }
        }
    });
}

// Calls function once per pixel, down each column in turn, with whole texel coordinates and the
// level passed through. The alpha it returns is ignored in favour of the mean, and an unsupported
// format means no call at all.
void WriteFunction(const TLockedArea& area, UINT level, const TTexelFunction& function)
{
    VisitLayout(area.format, [&](auto layout) {
        using L = decltype(layout);
        for (UINT x = 0; x < area.width; ++x)
            for (UINT y = 0; y < area.height; ++y) {
                BYTE* pixel = area.Row(y) + x * L::kBytes;
                const D3DXCOLOR c = function(level, x, y);
                L::WriteColour(pixel, c.r, c.g, c.b);
                if constexpr (L::kHasAlpha)
                    L::WriteAlpha(pixel, MeanOfColour(c.r, c.g, c.b));
            }
    });
}

void AlphaFromLuminance(const TLockedArea& area)
{
    VisitLayout(area.format, [&](auto layout) {
        using L = decltype(layout);
        // For a layout without alpha the whole loop is compiled away.
        if constexpr (L::kHasAlpha) {
            for (UINT y = 0; y < area.height; ++y)
                for (UINT x = 0; x < area.width; ++x) {
                    BYTE* pixel = area.Row(y) + x * L::kBytes;
                    const D3DXCOLOR c = L::Read(pixel);
                    // The mean comes from the stored, already quantized channels. In the 1555
                    // formats the single alpha bit is set only when the mean reaches 1, so just
                    // pure white gets it.
                    L::WriteAlpha(pixel, MeanOfColour(c.r, c.g, c.b));
                }
        }
    });
}

// Converts between formats by way of float colours and covers only the area common to both.
// Nothing is written if either format lacks a layout.
void Copy(const TLockedArea& destination, const TLockedArea& source)
{
    const UINT width = std::min(destination.width, source.width);
    const UINT height = std::min(destination.height, source.height);
    // One switch for each side, outside the loops.
    VisitLayout(source.format, [&](auto sourceLayout) {
        using S = decltype(sourceLayout);
        // Nesting the dispatch compiles one loop for each pair of layouts, 7 x 7 in all, so a new
        // layout adds many.
        VisitLayout(destination.format, [&](auto destinationLayout) {
            using D = decltype(destinationLayout);
            for (UINT y = 0; y < height; ++y) {
                const BYTE* from = source.Row(y);
                BYTE* to = destination.Row(y);
                for (UINT x = 0; x < width; ++x) {
                    const D3DXCOLOR c = S::Read(from + x * S::kBytes);
                    // Destination alpha stays as it was. Red 16 of 31 from R5G6B5 reads as about
                    // 0.516 and becomes 131 of 255; a channel the source lacks is written as 0.
                    D::WriteColour(to + x * D::kBytes, c.r, c.g, c.b);
                }
            }
        });
    });
}

} // namespace TexelPixels
