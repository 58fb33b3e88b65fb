// Painting the generator's images: colours from unit values and images from a function of
// the texel centre's (u, v).
#pragma once

#include "Maths.h"
#include "Writers.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace SceneGen {

inline double Clamp01(double v)
{
    return std::fmin(std::fmax(v, 0.0), 1.0);
}

inline uint8_t Byte(double v)
{
    return uint8_t(Clamp01(v) * 255.0 + 0.5);
}

inline Rgba Colour(Vec3 c, double a = 1)
{
    return {Byte(c.x), Byte(c.y), Byte(c.z), Byte(a)};
}

inline Vec3 Mix(Vec3 a, Vec3 b, double t)
{
    return a + (b - a) * t;
}

inline Image Paint(int width, int height, const std::function<Rgba(double u, double v)>& colour)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.At(x, y) = colour((x + 0.5) / width, (y + 0.5) / height);
    return image;
}

inline Image Paint(int size, const std::function<Rgba(double u, double v)>& colour)
{
    return Paint(size, size, colour);
}

} // namespace SceneGen
