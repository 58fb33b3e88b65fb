/*
 * Turns one JSON entry into pixels held in memory. MakeImage checks the size and picks a painter
 * by "kind"; the painter reads its own keys, fills an Image pixel by pixel and returns it. Keys
 * read with value() have defaults, while those read with at() are required and throw when absent.
 * Colours pass through ParseColor and Channel, which turn numbers from 0 to 1 into bytes. No state
 * is kept between calls, so an entry fully determines its image.
 */
#include "Recipes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// Clamping comes first so that the cast cannot wrap. Halves round up: 0.5 gives 127.5 and so 128.
uint8_t Channel(double value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

Rgba Mix(const Rgba& a, const Rgba& b, double t)
{
    // The bytes promote to int, so y - x may be negative: 200 to 100 at t = 0.25 gives 175. t must
    // stay within 0 to 1, or the cast could wrap.
    auto lerp = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

Rgba ColorAt(const nlohmann::json& entry, const char* key, int index)
{
    return ParseColor(entry.at(key).at(index));
}

Image Solid(const nlohmann::json& entry, int width, int height)
{
    Image image(width, height);
    std::fill(image.pixels.begin(), image.pixels.end(), ParseColor(entry.at("color")));
    return image;
}

// Squares of "cell" pixels, the first colour in the top-left corner.
Image Checker(const nlohmann::json& entry, int width, int height)
{
    // Integer division numbers the squares, and the parity of their sum picks the colour: with
    // cells of 8, pixel (9, 3) gives 1 + 0, the second colour.
    const int cell = entry.value("cell", 8);
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.At(x, y) = ColorAt(entry, "colors", ((x / cell + y / cell) % 2));
    return image;
}

// Bands of "band" pixels across x ("vertical", the default) or y ("horizontal").
Image Stripes(const nlohmann::json& entry, int width, int height)
{
    const int band = entry.value("band", 4);
    // Any other text, misspellings included, gives vertical bands.
    const bool horizontal = entry.value("direction", std::string("vertical")) == "horizontal";
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.At(x, y) = ColorAt(entry, "colors", ((horizontal ? y : x) / band) % 2);
    return image;
}

// A round spot: "center" colour fading to "edge" at "radius" (a share of half the width).
Image Spot(const nlohmann::json& entry, int width, int height)
{
    const Rgba center = ParseColor(entry.at("center"));
    const Rgba edge = ParseColor(entry.at("edge"));
    // Only the width sets the radius, so the spot stays round in an image that is not square.
    const double radius = entry.value("radius", 1.0) * width / 2.0;
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Measuring from pixel centres keeps the spot symmetric: at width 64, columns 31 and
            // 32 lie at -0.5 and +0.5.
            const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
            image.At(x, y) = Mix(center, edge, std::min(1.0, std::sqrt(dx * dx + dy * dy) / radius));
        }
    return image;
}

// "count" upright blades, each a triangle from the bottom row to a tip, in "color";
// everything else transparent (alpha 0) for alpha-tested grass.
Image Blades(const nlohmann::json& entry, int width, int height)
{
    const int count = entry.value("count", 4);
    Rgba blade = ParseColor(entry.at("color"));
    // Clear pixels keep the blade's colour, so texture filtering does not blend a foreign colour
    // into the edges.
    Rgba clear = blade;
    clear.a = 0;
    blade.a = 255;
    Image image(width, height);
    // Kept fractional so the blades fill the whole width: 64 pixels for 5 blades gives slots of
    // 12.8.
    const double slot = static_cast<double>(width) / count;
    for (int y = 0; y < height; ++y) {
        const double rise = 1.0 - (y + 0.5) / height; // 0 at the bottom, 1 at the top
        for (int x = 0; x < width; ++x) {
            const double within = std::fmod(x + 0.5, slot) / slot - 0.5; // -0.5 .. 0.5 in the slot
            // A blade covers about 80% of its slot at the bottom, 40% halfway up and almost
            // nothing at the top.
            image.At(x, y) = std::abs(within) < 0.4 * (1.0 - rise) ? blade : clear;
        }
    }
    return image;
}

// Normals of the height sin(2 pi x periods / width) x sin(2 pi y periods / height) x
// amplitude, encoded as colour = normal x 0.5 + 0.5.
Image NormalMap(const nlohmann::json& entry, int width, int height)
{
    const double periods = entry.value("periods", 2.0);
    const double amplitude = entry.value("amplitude", 0.5);
    // A whole number of periods makes the pattern repeat seamlessly when tiled.
    const double kx = 2.0 * std::numbers::pi * periods / width;
    const double ky = 2.0 * std::numbers::pi * periods / height;
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // dx and dy are the height's slopes, and (-dx, -dy, 1) is the normal before scaling.
            // The 1 keeps the length from being zero; flat spots encode as 128, 128, 255.
            const double dx = amplitude * kx * std::cos(kx * x) * std::sin(ky * y);
            const double dy = amplitude * ky * std::sin(kx * x) * std::cos(ky * y);
            const double length = std::sqrt(dx * dx + dy * dy + 1.0);
            image.At(x, y) = {Channel(-dx / length * 0.5 + 0.5), Channel(-dy / length * 0.5 + 0.5),
                              Channel(1.0 / length * 0.5 + 0.5), 255};
        }
    return image;
}

} // namespace

Rgba ParseColor(const nlohmann::json& value)
{
    // The shape is checked before indexing. Numbers outside 0 to 1 are not rejected but clamped by
    // Channel.
    if (!value.is_array() || value.size() < 3 || value.size() > 4)
        throw std::runtime_error("a colour is [r, g, b] or [r, g, b, a]: " + value.dump());
    return {Channel(value[0].get<double>()), Channel(value[1].get<double>()), Channel(value[2].get<double>()),
            value.size() == 4 ? Channel(value[3].get<double>()) : uint8_t{255}};
}

Image MakeImage(const nlohmann::json& entry)
{
    const int width = entry.value("width", 64);
    const int height = entry.value("height", 64);
    // Runs before any painter allocates pixels or divides by the size.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        throw std::runtime_error("image sizes are 1 to 4096: " + entry.dump());
    const std::string kind = entry.at("kind").get<std::string>();
    if (kind == "solid")
        return Solid(entry, width, height);
    if (kind == "checker")
        return Checker(entry, width, height);
    if (kind == "stripes")
        return Stripes(entry, width, height);
    if (kind == "spot")
        return Spot(entry, width, height);
    if (kind == "blades")
        return Blades(entry, width, height);
    if (kind == "normal")
        return NormalMap(entry, width, height);
    throw std::runtime_error("unknown image kind \"" + kind + "\"");
}
