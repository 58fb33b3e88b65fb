// D3DXCOLOR conversions and the colour adjustment functions.
#include "Platform/D3DX9Math.h"

namespace {

constexpr float kByteScale = 1.0f / 255.0f;

float ChannelFromByte(DWORD argb, int shift)
{
    return static_cast<float>((argb >> shift) & 0xFFu) * kByteScale;
}

// 0 at or below 0 (and for NaN), 255 at or above 1, otherwise rounded to the nearest step.
DWORD ByteFromChannel(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 0xFF;
    return static_cast<DWORD>(value * 255.0f + 0.5f);
}

// The perceptual grey weights D3DX uses for saturation.
constexpr float kLumaRed = 0.2125f;
constexpr float kLumaGreen = 0.7154f;
constexpr float kLumaBlue = 0.0721f;

} // namespace

D3DXCOLOR::D3DXCOLOR(DWORD argb)
    : r(ChannelFromByte(argb, 16)), g(ChannelFromByte(argb, 8)), b(ChannelFromByte(argb, 0)),
      a(ChannelFromByte(argb, 24))
{
}

D3DXCOLOR::operator DWORD() const
{
    return (ByteFromChannel(a) << 24) | (ByteFromChannel(r) << 16) | (ByteFromChannel(g) << 8) |
           ByteFromChannel(b);
}

D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* pOut, const D3DXCOLOR* pC, float s)
{
    const float grey = pC->r * kLumaRed + pC->g * kLumaGreen + pC->b * kLumaBlue;
    *pOut = D3DXCOLOR(grey + s * (pC->r - grey), grey + s * (pC->g - grey), grey + s * (pC->b - grey), pC->a);
    return pOut;
}

D3DXCOLOR* D3DXColorAdjustContrast(D3DXCOLOR* pOut, const D3DXCOLOR* pC, float c)
{
    *pOut = D3DXCOLOR(0.5f + c * (pC->r - 0.5f), 0.5f + c * (pC->g - 0.5f), 0.5f + c * (pC->b - 0.5f), pC->a);
    return pOut;
}
