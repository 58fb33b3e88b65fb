// The tuning editor's canvas in the program: texts go to a CachedText list (drawn when
// its owner draws it), the rectangles to the current device at once with
// Font::DrawRect, so the texts lie on top.
#pragma once

#include "Engine/Utils/TuningControl/TextCanvas.h"

class CachedText;

namespace Tuning {

class CCachedTextCanvas final : public ITextCanvas {
public:
    explicit CCachedTextCanvas(CachedText& text) : m_text(text) {}

    int32_t AddText(std::string_view text, float x, float y, const D3DXCOLOR& colour, float scale) override;
    // The line height of the list's font; 0 without a font.
    int32_t GetLineHeight() const override;
    void DrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, const D3DXCOLOR& colour) override;

private:
    CachedText& m_text;
};

} // namespace Tuning
