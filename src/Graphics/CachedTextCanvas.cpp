/*
 * Adapts a cached text object to a canvas by forwarding text to it, while rectangles go to the
 * font drawing routine instead of the text queue.
 */
#include "Engine/Graphics/CachedTextCanvas.h"

#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/CachedText.h"
#include "Engine/Graphics/Font.h"

namespace Tuning {

int32_t CCachedTextCanvas::AddText(std::string_view text, float x, float y, const D3DXCOLOR& colour,
                                   float scale)
{
    return m_text.AddText(text, x, y, colour, scale);
}

// Without a font the height is 0, so callers can ask before one is set.
int32_t CCachedTextCanvas::GetLineHeight() const
{
    const BinaryFont* font = m_text.GetFont();
    return font != nullptr ? font->GetLineHeight() : 0;
}

void CCachedTextCanvas::DrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 const D3DXCOLOR& colour)
{
    Font::DrawRect(nullptr, left, top, right, bottom, colour.r, colour.g, colour.b, colour.a);
}

} // namespace Tuning
