// The class of every renderer window (registered by the first Create).
#pragma once

inline constexpr const char* kRendererWindowClass = "Direct3D Window";
