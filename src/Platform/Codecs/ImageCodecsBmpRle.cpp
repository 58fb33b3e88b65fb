// The run-length coding of 8-bit (RLE8) and 4-bit (RLE4) bitmaps: pairs of a count
// and a colour index, or a zero followed by an escape: end of line, end of bitmap,
// a jump right and up, or a run of literal indices padded to a 16-bit boundary.
// Pixels that no run reaches keep index 0.
#include "Platform/Codecs/ImageCodecs.h"

namespace Platform {
namespace {

constexpr BYTE kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2;

class IndexPlane {
public:
    IndexPlane(UINT width, UINT height, std::vector<BYTE>& indices)
        : m_width(width), m_height(height), m_indices(indices)
    {
        m_indices.assign(static_cast<size_t>(width) * height, 0);
    }
    // Pixels past the end of a row are dropped, as Windows drops them.
    void Put(BYTE index)
    {
        if (m_x < m_width && m_y < m_height)
            m_indices[static_cast<size_t>(m_y) * m_width + m_x] = index;
        ++m_x;
    }
    void NextLine()
    {
        m_x = 0;
        ++m_y;
    }
    void Jump(UINT right, UINT up)
    {
        m_x += right;
        m_y += up;
    }
    bool Done() const { return m_y >= m_height; }

private:
    UINT m_width, m_height;
    UINT m_x = 0, m_y = 0; // m_y counts rows from the bottom
    std::vector<BYTE>& m_indices;
};

// Index `i` of a run whose byte holds two 4-bit indices (RLE4) or one (RLE8).
BYTE RunIndex(BYTE value, UINT i, UINT bits)
{
    if (bits == 8)
        return value;
    return (i % 2 == 0) ? static_cast<BYTE>(value >> 4) : static_cast<BYTE>(value & 0x0F);
}

} // namespace

bool ExpandBmpRunLength(const BYTE* data, size_t size, UINT bits, UINT width, UINT height,
                        std::vector<BYTE>& indices)
{
    IndexPlane plane(width, height, indices);
    size_t at = 0;
    while (!plane.Done()) {
        if (size - at < 2)
            return false;
        const BYTE count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (UINT i = 0; i < count; ++i)
                plane.Put(RunIndex(value, i, bits));
        } else if (value == kEndOfLine) {
            plane.NextLine();
        } else if (value == kEndOfBitmap) {
            break;
        } else if (value == kDelta) {
            if (size - at < 2)
                return false;
            plane.Jump(data[at], data[at + 1]);
            at += 2;
        } else { // a literal run of `value` indices
            const size_t bytes = bits == 8 ? value : (value + 1u) / 2;
            const size_t padded = (bytes + 1) & ~size_t{1};
            if (size - at < padded)
                return false;
            for (UINT i = 0; i < value; ++i)
                plane.Put(RunIndex(data[at + (bits == 8 ? i : i / 2)], i, bits));
            at += padded;
        }
    }
    return true;
}

} // namespace Platform
