// Where the tuning editor draws: text pieces that report their width, and filled
// rectangles behind them. The program draws into a CachedText list and fills the
// rectangles with Font::DrawRect on the current device.
#pragma once

#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <string>

class CachedText;

namespace Tuning {

class ITextCanvas {
public:
    // Appends one piece of text with its top-left corner at (x, y); returns its width
    // in pixels.
    virtual int32_t AddText(const std::string& text, float x, float y, const D3DXCOLOR& colour,
                            float scale) = 0;
    // The height of one text line at scale 1, in pixels.
    virtual int32_t GetLineHeight() const = 0;
    virtual void DrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                          const D3DXCOLOR& colour) = 0;

protected:
    ~ITextCanvas() = default;
};

// The program's canvas: texts go to the list (drawn when its owner draws it), the
// rectangles to the current device at once, so the texts lie on top.
class CCachedTextCanvas final : public ITextCanvas {
public:
    explicit CCachedTextCanvas(CachedText& text) : m_text(text) {}

    int32_t AddText(const std::string& text, float x, float y, const D3DXCOLOR& colour, float scale) override;
    // The line height of the list's font; 0 without a font.
    int32_t GetLineHeight() const override;
    void DrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, const D3DXCOLOR& colour) override;

private:
    CachedText& m_text;
};

} // namespace Tuning
