// Where the tuning editor draws: text pieces that report their width, and filled
// rectangles behind them. The program's canvas is Tuning::CCachedTextCanvas
// (Engine/Graphics/CachedTextCanvas.h).
#pragma once

#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <string_view>

namespace Tuning {

class ITextCanvas {
public:
    // Appends one piece of text with its top-left corner at (x, y); returns its width
    // in pixels. The text is only read during the call.
    virtual int32_t AddText(std::string_view text, float x, float y, const D3DXCOLOR& colour,
                            float scale) = 0;
    // The height of one text line at scale 1, in pixels.
    virtual int32_t GetLineHeight() const = 0;
    virtual void DrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                          const D3DXCOLOR& colour) = 0;

protected:
    ~ITextCanvas() = default;
};

} // namespace Tuning
