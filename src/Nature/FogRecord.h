// The fog as the scene hands it to the renderers that fog in their own vertex shaders
// (the grass and the leaves): six 32-bit fields, 24 bytes, in this order.
#pragma once

#include "Platform/D3D9Types.h"

#include <cstdint>

struct TFogRecord {
    // A8R8G8B8.
    D3DCOLOR color = 0;
    // The Direct3D fog mode number: 0 none, 1 exponential, 2 squared exponential, 3 linear.
    int32_t mode = 0;
    int32_t reserved = 0;
    float density = 0.0f;
    float linearStart = 0.0f;
    float linearEnd = 0.0f;
};

static_assert(sizeof(TFogRecord) == 24, "the fog record is six 32-bit fields");
