/*
 * Works out where the loading bar and logo go, in back buffer pixels, and draws nothing. Both
 * functions depend on their arguments alone. The bar scales design coordinates by wx and wy, while
 * the logo is scaled from a 1920 x 1080 design.
 */
#include "Engine/D3DApplication/LoadingScreenLayout.h"

namespace {

constexpr float kBarLeft = 330.0f;
constexpr float kBarTop = 499.0f;
constexpr float kBarRight = 470.0f;
constexpr float kBarWidth = 140.0f;
constexpr float kBarThickness = 0.002f;
constexpr float kLogoDesignHeight = 1080.0f;
constexpr float kLogoDesignWidth = 1920.0f;
constexpr float kLowestLogoBottom = 450.0f;

} // namespace

LoadingBarLayout LayOutLoadingBar(float wx, float wy, UINT backBufferHeight, DWORD percent)
{
    LoadingBarLayout bar;
    bar.left = wx * kBarLeft;
    bar.top = wy * kBarTop;
    bar.bottom = bar.top + static_cast<float>(backBufferHeight) * kBarThickness;
    bar.backgroundRight = wx * kBarRight;
    // Above 100 the bar stays full. With wx = 1, 50 percent ends at 330 + 70 = 400 and 100 percent
    // at 470, the background's right edge; kBarWidth must stay kBarRight - kBarLeft for that.
    const float shown = static_cast<float>(percent < 100 ? percent : 100) / 100.0f;
    bar.foregroundRight = bar.left + shown * wx * kBarWidth;
    return bar;
}

RECT LayOutLoadingLogo(UINT imageWidth, UINT imageHeight, UINT backBufferWidth, UINT backBufferHeight,
                       float monitorAspect, float windowHeight)
{
    const auto bbW = static_cast<float>(backBufferWidth);
    const auto bbH = static_cast<float>(backBufferHeight);
    // Landscape monitors scale by height, others by width: a 1080 wide portrait buffer gives
    // 0.5625.
    const float scale = monitorAspect > 1.0f ? bbH / kLogoDesignHeight : bbW / kLogoDesignWidth;
    const auto w = static_cast<LONG>(static_cast<float>(imageWidth) * scale);
    const auto h = static_cast<LONG>(static_cast<float>(imageHeight) * scale);
    const float lowestBottom = windowHeight / 600.0f * kLowestLogoBottom;
    RECT logo{};
    logo.left = static_cast<LONG>((bbW - static_cast<float>(w)) * 0.5f);
    logo.right = logo.left + w;
    logo.top = static_cast<LONG>((bbH - static_cast<float>(h)) * 0.5f);
    logo.bottom = logo.top + h;
    // The limit is three quarters of windowHeight. At 1080 it is 810, so a centred 600 high logo
    // moves from 240..840 to 210..810, keeping its height.
    if (static_cast<float>(logo.bottom) > lowestBottom) {
        logo.bottom = static_cast<LONG>(lowestBottom);
        logo.top = logo.bottom - h;
    }
    return logo;
}
