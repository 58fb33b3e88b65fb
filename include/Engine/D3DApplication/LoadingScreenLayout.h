// Where the loading screen puts its logo and progress bar. The text and the bar are
// laid out in 800 x 600 units of the window (wx, wy: window size / (800, 600)); the
// logo is scaled from a 1080-high (or, on portrait screens, 1920-wide) design.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Geometry.h"

struct LoadingBarLayout {
    float left = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float backgroundRight = 0.0f;
    float foregroundRight = 0.0f;
};

// The bar at that percentage (at most 100 counts): 140 units wide from x 330 at
// y 499, 0.2 % of the back-buffer height thick.
LoadingBarLayout LayOutLoadingBar(float wx, float wy, UINT backBufferHeight, DWORD percent);

// The logo of that image size, centred on the back buffer and lifted so that its
// bottom stays at or above 450 units of the window height.
RECT LayOutLoadingLogo(UINT imageWidth, UINT imageHeight, UINT backBufferWidth, UINT backBufferHeight,
                       float monitorAspect, float windowHeight);
