/*
 * Draws a texture as a screen rectangle whose switch, place, size and opacity are read from tuning
 * values at each call, so changes show on the next draw. Nothing is kept between calls, and the
 * device comes from the texture itself.
 */
#include "Engine/Graphics/TexturePreview.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/System/SaturatingCast.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

namespace {

// A tuning name's last part and the value used as its default.
struct PreviewValue {
    const char* suffix;
    float defaultValue;
};

constexpr PreviewValue kX{"X", 200.0f};
constexpr PreviewValue kY{"Y", 10.0f};
constexpr PreviewValue kWidth{"Width", 300.0f};
constexpr PreviewValue kHeight{"Height", 300.0f};
constexpr PreviewValue kAlpha{"Alpha", 255.0f};

int ReadInteger(TuningControl& control, const std::string& base, const PreviewValue& value)
{
    // Saturating keeps a tuning value beyond the range of int at the nearest end, where a plain
    // cast would be undefined.
    return SaturatingCast<int>(*control.GetValue(base + value.suffix, value.defaultValue));
}

} // namespace

void DrawTexturePreview(TuningControl& control, IDirect3DBaseTexture9* texture, const std::string& prefix)
{
    // "Water" and "Water." both lead to "Water.Enable".
    const std::string base = (!prefix.empty() && prefix.back() == '.') ? prefix : prefix + ".";
    // The default of 0 keeps the preview off until someone turns it on.
    if (*control.GetValue(base + "Enable", 0.0f) == 0.0f || texture == nullptr)
        return;

    ComReference<IDirect3DDevice9> device;
    if (FAILED(texture->GetDevice(device.Receive())) || !device)
        return;
    const int x = ReadInteger(control, base, kX);
    const int y = ReadInteger(control, base, kY);
    const int width = ReadInteger(control, base, kWidth);
    const int height = ReadInteger(control, base, kHeight);
    const int alpha = ReadInteger(control, base, kAlpha);
    // The far edges are summed in double: each term may be at the end of its range.
    const RECT rect{x, y, SaturatingCast<LONG>(static_cast<double>(x) + width),
                    SaturatingCast<LONG>(static_cast<double>(y) + height)};
    DXUtil::DrawRect(device.Get(), rect, texture, static_cast<DWORD>(alpha), D3DBLEND_SRCALPHA,
                     D3DBLEND_INVSRCALPHA, true, 0xFFFFFFFF);
}
