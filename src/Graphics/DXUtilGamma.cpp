// DXUtil: the gamma ramp derived from the ramp the device had at the first call.
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Utils/System/SaturatingCast.h"

#include <cmath>

namespace DXUtil {

namespace {

struct TSavedGammaRamp {
    bool firstCall = true;
    D3DGAMMARAMP ramp{};
};

TSavedGammaRamp& SavedGammaRamp()
{
    static TSavedGammaRamp saved;
    return saved;
}

// Brings a read ramp to the 16-bit scale. A ramp whose entries all fit in 8 bits is an
// 8-bit ramp and moves up a byte; any other ramp is 16-bit already and keeps its high
// bytes (the identity i x 257 then gives i x 256, as the 8-bit form would).
void ScaleToSixteenBits(D3DGAMMARAMP& ramp)
{
    WORD* channels[] = {ramp.red, ramp.green, ramp.blue};
    bool eightBit = true;
    for (WORD* channel : channels)
        for (int i = 0; i < 256; ++i)
            eightBit = eightBit && channel[i] <= 0xFF;
    for (WORD* channel : channels)
        for (int i = 0; i < 256; ++i)
            channel[i] =
                eightBit ? static_cast<WORD>(channel[i] << 8) : static_cast<WORD>(channel[i] & 0xFF00);
}

void MapChannel(const WORD* saved, WORD* working, TGammaCallback callback, double parameter)
{
    // Entries 0 and 1 keep the saved values.
    for (int i = 2; i < 256; ++i)
        working[i] = static_cast<WORD>(callback(saved[i], parameter));
}

} // namespace

void ApplyGammaRamp(IDirect3DDevice9* device, TGammaCallback callback, double parameter)
{
    TSavedGammaRamp& saved = SavedGammaRamp();
    if (saved.firstCall) {
        device->GetGammaRamp(0, &saved.ramp);
        ScaleToSixteenBits(saved.ramp);
        saved.firstCall = false;
    }
    D3DGAMMARAMP working = saved.ramp;
    MapChannel(saved.ramp.red, working.red, callback, parameter);
    MapChannel(saved.ramp.green, working.green, callback, parameter);
    MapChannel(saved.ramp.blue, working.blue, callback, parameter);
    device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &working);
}

DWORD GammaScale(DWORD entry, double factor)
{
    return SaturatingCast<DWORD>(static_cast<double>(entry) * factor);
}

DWORD GammaPower(DWORD entry, double gamma)
{
    return SaturatingCast<DWORD>(65535.0 * std::pow(static_cast<double>(entry) / 65535.0, 1.0 / gamma));
}

void ForgetSavedGammaRamp()
{
    SavedGammaRamp() = TSavedGammaRamp{};
}

} // namespace DXUtil
