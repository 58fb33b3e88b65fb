#include "ClearingImages.h"

#include "BlockCompression.h"
#include "Painting.h"
#include "Random.h"
#include "Writers.h"

#include <cmath>
#include <cstdio>
#include <functional>

namespace SceneGen {

namespace {

double SmoothStep(double low, double high, double v)
{
    const double t = Clamp01((v - low) / (high - low));
    return t * t * (3.0 - 2.0 * t);
}

// Value noise whose lattice repeats every `period` cells, so a tile's edges meet.
class TileNoise {
public:
    TileNoise(uint64_t seed, int period) : m_Seed(seed), m_Period(period) {}
    // (u, v) in [0, 1); roughly [0, 1].
    double Fbm(double u, double v, int octaves) const
    {
        double sum = 0, amplitude = 0.5, total = 0;
        int period = m_Period;
        for (int i = 0; i < octaves; ++i) {
            sum += amplitude * At(u * period, v * period, period);
            total += amplitude;
            amplitude *= 0.5;
            period *= 2;
        }
        return sum / total;
    }

private:
    double At(double x, double y, int period) const
    {
        const double fx = std::floor(x), fy = std::floor(y);
        const auto ix = int64_t(fx), iy = int64_t(fy);
        const double tx = Smooth(x - fx), ty = Smooth(y - fy);
        auto lattice = [&](int64_t a, int64_t b) {
            a = ((a % period) + period) % period;
            b = ((b % period) + period) % period;
            Random random(m_Seed ^ (uint64_t(a) * 0x9E3779B185EBCA87ull) ^
                          (uint64_t(b) * 0xC2B2AE3D27D4EB4Full) ^ uint64_t(period));
            return random.Unit();
        };
        const double a = lattice(ix, iy), b = lattice(ix + 1, iy);
        const double c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
        const double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
        return top + (bottom - top) * ty;
    }
    static double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }
    uint64_t m_Seed;
    int m_Period;
};

// Bare earth and stone for the slopes: brown-grey with darker cracks and pebbles.
Image GroundEarth(uint64_t seed)
{
    const TileNoise large(seed, 4), fine(seed ^ 0x55, 16);
    return Paint(256, 256, [&](double u, double v) {
        const double n = large.Fbm(u, v, 4), f = fine.Fbm(u, v, 3);
        const Vec3 earth = Mix({0.30, 0.25, 0.22}, {0.46, 0.41, 0.38}, n);
        const double crack = SmoothStep(0.38, 0.3, f);
        return Colour(Mix(earth, {0.2, 0.17, 0.16}, crack * 0.5) * (0.85 + 0.3 * f));
    });
}

// Moss and short turf for the flat ground; its alpha says how fully it covers the earth.
Image GroundMoss(uint64_t seed)
{
    const TileNoise patches(seed, 4), blades(seed ^ 0x77, 32);
    return Paint(256, 256, [&](double u, double v) {
        const double p = patches.Fbm(u, v, 4), b = blades.Fbm(u, v, 2);
        const Vec3 moss = Mix({0.16, 0.30, 0.16}, {0.34, 0.46, 0.22}, p);
        return Colour(moss * (0.7 + 0.6 * b), SmoothStep(0.3, 0.55, p));
    });
}

// Furrowed bark running up the trunk (v), wrapping round it (u).
Image Bark(uint64_t seed)
{
    const TileNoise furrows(seed, 8), knots(seed ^ 0x33, 4);
    return Paint(128, 256, [&](double u, double v) {
        const double f = furrows.Fbm(u, v * 0.25, 3);
        const double ridge = std::fabs(std::sin((u * 14 + f * 2.5) * kPi));
        const double k = knots.Fbm(u, v, 3);
        const Vec3 bark = Mix({0.13, 0.10, 0.09}, {0.38, 0.31, 0.26}, ridge * (0.6 + 0.4 * k));
        return Colour(bark);
    });
}

// Door planks: warm wood with grain, lit from inside the home at the gaps.
Image DoorWood(uint64_t seed)
{
    const TileNoise grain(seed, 16);
    return Paint(128, 256, [&](double u, double v) {
        const double plank = std::fmod(u * 4, 1.0);
        const double gap = SmoothStep(0.08, 0.0, std::fmin(plank, 1 - plank));
        const double g = grain.Fbm(u * 0.25, v, 4), streak = std::sin((u * 40 + g * 6) * kPi) * 0.5 + 0.5;
        const Vec3 wood = Mix({0.36, 0.2, 0.1}, {0.7, 0.45, 0.24}, g) * (0.8 + 0.3 * streak);
        return Colour(Mix(wood, {1.0, 0.62, 0.25}, gap * 0.8));
    });
}

// Mushroom caps: red with pale spots; the stalk half (v > 0.5) cream.
Image Mushroom(uint64_t seed)
{
    Random random(seed);
    std::vector<Vec3> spots;
    for (int i = 0; i < 14; ++i)
        spots.push_back({random.Range(0, 1), random.Range(0, 0.5), random.Range(0.03, 0.07)});
    const TileNoise shade(seed, 8);
    return Paint(128, 128, [&](double u, double v) {
        const double s = shade.Fbm(u, v, 3);
        if (v > 0.5)
            return Colour(Mix({0.62, 0.56, 0.48}, {0.86, 0.8, 0.7}, s));
        Vec3 cap = Mix({0.45, 0.1, 0.12}, {0.8, 0.22, 0.16}, s);
        for (const Vec3& spot : spots) {
            const double du = std::fmin(std::fabs(u - spot.x), 1 - std::fabs(u - spot.x)), dv = v - spot.y;
            if (du * du + dv * dv < spot.z * spot.z)
                cap = {0.92, 0.86, 0.78};
        }
        return Colour(cap);
    });
}

// One card of the grass atlas: pixels (u, v) in the card, v = 1 at the root.
struct CardPainter {
    Random random;
    Image& atlas;
    int column;
    int columns;

    void Put(double u, double v, Vec3 colour)
    {
        const int w = atlas.width / columns;
        const int x = column * w + int(Clamp01(u) * (w - 1));
        const int y = int(Clamp01(v) * (atlas.height - 1));
        atlas.At(x, y) = Colour(colour);
    }

    // A tapering blade from (root, v = 1) bending to the tip.
    void Blade(double root, double lean, double height, double width, Vec3 base, Vec3 tip)
    {
        const int w = atlas.width / columns;
        const int steps = atlas.height * 2;
        for (int s = 0; s < steps; ++s) {
            const double t = double(s) / steps;
            const double centre = root + lean * t * t;
            const double half = width * (1 - t) * 0.5 + 0.5 / w;
            const Vec3 colour = Mix(base, tip, t) * (0.85 + 0.3 * random.Unit());
            for (double du = -half; du <= half; du += 0.5 / w)
                Put(centre + du, 1 - t * height, colour * (1 - 0.35 * std::fabs(du) / half));
        }
    }

    void Disc(double cu, double cv, double radius, Vec3 inner, Vec3 outer)
    {
        const int w = atlas.width / columns;
        const double aspect = double(atlas.height) / w;
        for (double du = -radius; du <= radius; du += 0.5 / w)
            for (double dv = -radius / aspect; dv <= radius / aspect; dv += 0.5 / atlas.height) {
                const double r = std::sqrt(du * du + dv * dv * aspect * aspect) / radius;
                if (r <= 1)
                    Put(cu + du, cv + dv, Mix(inner, outer, r) * (0.9 + 0.2 * random.Unit()));
            }
    }
};

Image GrassAtlas(uint64_t seed)
{
    constexpr int kColumns = int(GrassCard::Count) + 1;
    Image atlas(64 * kColumns, 128);
    for (Rgba& pixel : atlas.pixels)
        pixel = {40, 60, 35, 0};
    auto card = [&](GrassCard kind) {
        return CardPainter{Random(SeedOf("Grass01", seed) + uint64_t(kind)), atlas, int(kind), kColumns};
    };
    const Vec3 root{0.12, 0.2, 0.1}, green{0.36, 0.55, 0.24}, yellowish{0.55, 0.6, 0.3};
    {
        CardPainter p = card(GrassCard::Blades);
        for (int i = 0; i < 11; ++i)
            p.Blade(p.random.Range(0.15, 0.85), p.random.Range(-0.25, 0.25), p.random.Range(0.55, 0.98),
                    p.random.Range(0.05, 0.09), root, Mix(green, yellowish, p.random.Unit() * 0.5));
    }
    {
        CardPainter p = card(GrassCard::Stalks);
        for (int i = 0; i < 5; ++i)
            p.Blade(p.random.Range(0.3, 0.7), p.random.Range(-0.15, 0.15), p.random.Range(0.8, 0.98),
                    p.random.Range(0.03, 0.05), root, {0.6, 0.58, 0.36});
        for (int i = 0; i < 6; ++i)
            p.Blade(p.random.Range(0.2, 0.8), p.random.Range(-0.3, 0.3), p.random.Range(0.3, 0.5),
                    p.random.Range(0.06, 0.1), root, green);
    }
    {
        CardPainter p = card(GrassCard::Reeds);
        for (int i = 0; i < 6; ++i) {
            const double at = p.random.Range(0.25, 0.75), lean = p.random.Range(-0.08, 0.08);
            p.Blade(at, lean, 0.97, 0.05, {0.1, 0.16, 0.1}, {0.3, 0.42, 0.22});
            if (i % 2 == 0)
                p.Disc(at + lean * 0.7, 1 - 0.8, 0.05, {0.3, 0.18, 0.1}, {0.22, 0.12, 0.07});
        }
    }
    {
        CardPainter p = card(GrassCard::Fern);
        p.Blade(0.5, 0.05, 0.95, 0.04, root, {0.25, 0.42, 0.2});
        for (int i = 0; i < 16; ++i) {
            const double t = 0.12 + 0.8 * i / 16.0, side = i % 2 == 0 ? -1 : 1;
            const double length = 0.4 * (1 - t) + 0.06;
            for (int s = 0; s < 24; ++s) {
                const double k = s / 24.0;
                p.Disc(0.5 + side * length * k, 1 - t * 0.95 - k * 0.06, 0.035 * (1 - k) + 0.01,
                       {0.2, 0.42, 0.18}, {0.32, 0.55, 0.24});
            }
        }
    }
    auto flower = [&](GrassCard kind, Vec3 petal) {
        CardPainter p = card(kind);
        for (int i = 0; i < 3; ++i) {
            const double at = 0.3 + 0.2 * i, height = p.random.Range(0.55, 0.9),
                         lean = p.random.Range(-0.1, 0.1);
            p.Blade(at, lean, height, 0.03, root, green);
            p.Disc(at + lean, 1 - height, 0.12, petal * 1.1, petal * 0.8);
            p.Disc(at + lean, 1 - height, 0.035, {0.95, 0.75, 0.2}, {0.8, 0.5, 0.1});
        }
        for (int i = 0; i < 4; ++i)
            p.Blade(p.random.Range(0.2, 0.8), p.random.Range(-0.2, 0.2), 0.35, 0.08, root, green);
    };
    flower(GrassCard::YellowFlower, {0.95, 0.88, 0.55});
    flower(GrassCard::VioletFlower, {0.62, 0.48, 0.9});
    {
        CardPainter p = card(GrassCard::Clover);
        for (int i = 0; i < 7; ++i) {
            const double at = p.random.Range(0.2, 0.8), height = p.random.Range(0.3, 0.6);
            p.Blade(at, p.random.Range(-0.1, 0.1), height, 0.025, root, green);
            for (int leaf = 0; leaf < 3; ++leaf)
                p.Disc(at + 0.07 * Cos(leaf * 2.1), 1 - height + 0.04 * Sin(leaf * 2.1), 0.07,
                       {0.18, 0.4, 0.2}, {0.3, 0.52, 0.28});
        }
    }
    return atlas;
}

// Leaves of the crowns and the swaying branches: a spray of pointed leaves on a twig, the
// twig at the bottom (v = 1).
Image LeafSpray(uint64_t seed, Vec3 light)
{
    Image image(256, 256);
    for (Rgba& pixel : image.pixels)
        pixel = {30, 50, 30, 0};
    Random random(seed);
    const TileNoise vein(seed, 8);
    for (int leaf = 0; leaf < 46; ++leaf) {
        const double t = random.Range(0.05, 0.9);
        const Vec3 base{0.5 + (random.Unit() - 0.5) * 0.1 * t, 1 - t * 0.9, 0};
        const double angle = random.Range(-2.6, 2.6) - kPi / 2, length = random.Range(0.2, 0.32);
        const Vec3 tint = Mix({0.16, 0.32, 0.14}, {0.42, 0.56, 0.22}, random.Unit());
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const double u = (x + 0.5) / image.width, v = (y + 0.5) / image.height;
                const double du = u - base.x, dv = v - base.y;
                const double along = du * Cos(angle) + dv * Sin(angle);
                const double across = -du * Sin(angle) + dv * Cos(angle);
                const double k = along / length;
                if (k < 0 || k > 1)
                    continue;
                const double half = 0.32 * length * std::sin(k * kPi) * (1 - 0.3 * k);
                if (std::fabs(across) > half)
                    continue;
                const double shade = 0.75 + 0.35 * vein.Fbm(u, v, 2) - 0.25 * std::fabs(across) / half;
                const Vec3 leafColour = tint * shade * (std::fabs(across) < 0.004 ? 0.7 : 1.0);
                image.At(x, y) =
                    Colour({leafColour.x * light.x, leafColour.y * light.y, leafColour.z * light.z});
            }
    }
    for (int y = 0; y < image.height; ++y)
        for (int dx = -1; dx <= 1; ++dx)
            image.At(image.width / 2 + dx, y) = Colour({0.2, 0.15, 0.1});
    return image;
}

// The far tree line round the clearing: dark blue-green crowns, a little lighter at the top
// where the sky glows through (v = 0 at the top of the ring).
Image Treeline(uint64_t seed)
{
    const TileNoise leaves(seed, 16);
    return Paint(512, 128, [&](double u, double v) {
        const double n = leaves.Fbm(u, v, 5), hue = leaves.Fbm(v, u, 2);
        const Vec3 low{0.04, 0.08, 0.1}, high = Mix({0.16, 0.24, 0.34}, {0.3, 0.22, 0.4}, hue);
        // Crowns of many trees against the sky in the top third: a pointed top every
        // 1/48 of the way round, higher or lower.
        const double tree = std::fmod(u * 48, 1.0),
                     top = 0.08 + 0.25 * leaves.Fbm(std::floor(u * 48) / 48, 0.5, 2);
        const double crown = top + std::fabs(tree - 0.5) * 0.5 + 0.05 * n;
        return Colour(Mix(high, low, std::sqrt(v)) * (0.5 + 1.0 * n), v > crown ? 1.0 : 0.0);
    });
}

// Mountain faces: violet haze, paler towards the summits that catch the afterglow.
Image Mountains(uint64_t seed)
{
    const TileNoise rock(seed, 8);
    return Paint(256, 128, [&](double u, double v) {
        const double n = rock.Fbm(u, v, 5);
        const Vec3 foot{0.14, 0.13, 0.26}, summit{0.42, 0.34, 0.52};
        return Colour(Mix(summit, foot, std::pow(v, 0.6)) * (0.8 + 0.4 * n));
    });
}

// The afterglow: orange at the horizon (v = 1) through rose to clear, with soft cloud bands.
Image Sunset(uint64_t seed)
{
    const TileNoise clouds(seed, 4);
    return Paint(256, 128, [&](double u, double v) {
        const double c = clouds.Fbm(u, v * 4, 4);
        const double h = 1 - v;
        const Vec3 colour = Mix(Mix({1.0, 0.55, 0.22}, {0.85, 0.38, 0.42}, SmoothStep(0.0, 0.45, h)),
                                {0.45, 0.3, 0.55}, SmoothStep(0.4, 0.9, h));
        const double edge = std::fmin(SmoothStep(0.0, 0.2, u), SmoothStep(1.0, 0.8, u));
        const double band = 0.75 + 0.5 * SmoothStep(0.45, 0.7, c);
        return Colour(colour * band, (1 - SmoothStep(0.2, 1.0, h)) * edge * (0.8 + 0.2 * c));
    });
}

// The inside of the sky dome: u round it from +x anticlockwise, v from the zenith (0) to
// the horizon (1). Deep blue overhead, lavender at the horizon where the fog meets it, the
// afterglow low in the west, the moon in the east and stars where the sky is dark.
Image SkyDome(uint64_t seed)
{
    constexpr double kMoonAzimuth = 0.35, kMoonElevation = 0.5, kMoonRadius = 0.045;
    Random random(seed);
    const TileNoise haze(seed, 8);
    return Paint(1024, 256, [&](double u, double v) {
        const double azimuth = 2 * kPi * u, elevation = std::asin(Clamp01(1 - v));
        const double west = std::pow(std::fmax(0.0, -Cos(azimuth)), 3);
        Vec3 sky = Mix({0.4, 0.32, 0.78}, {0.1, 0.1, 0.34}, SmoothStep(0.0, 0.35, elevation));
        sky = Mix(sky, {0.015, 0.025, 0.09}, SmoothStep(0.3, 1.4, elevation));
        const double glow = west * (1 - SmoothStep(0.0, 0.45, elevation));
        sky = Mix(sky, Mix({1.0, 0.52, 0.22}, {0.75, 0.32, 0.45}, SmoothStep(0.0, 0.25, elevation)), glow);
        sky = sky * (0.9 + 0.2 * haze.Fbm(u, v, 3));
        // Stars: more of them higher up, none in the afterglow.
        const double chance = 0.012 * SmoothStep(0.15, 0.8, elevation) * (1 - west);
        if (random.Unit() < chance)
            sky = sky + Vec3{0.8, 0.85, 1.0} * random.Range(0.3, 1.0);
        const double du = std::remainder(azimuth - kMoonAzimuth, 2 * kPi) * Cos(elevation);
        const double moon = std::hypot(du, elevation - kMoonElevation) / kMoonRadius;
        if (moon < 1)
            sky = Vec3{0.92, 0.92, 0.82} * (0.85 + 0.15 * haze.Fbm(u * 8, v * 8, 2));
        else
            sky = sky + Vec3{0.35, 0.38, 0.5} * std::exp(-(moon - 1) * 0.8) * 0.5;
        return Colour(sky);
    });
}

// The mist over the pond: soft drifting wisps, mostly clear.
Image Mist(uint64_t seed)
{
    const TileNoise wisps(seed, 4);
    return Paint(256, 256, [&](double u, double v) {
        const double n = wisps.Fbm(u, v, 5), tint = wisps.Fbm(v, u, 3);
        return Colour(Mix(Mix({0.4, 0.45, 0.8}, {0.8, 0.55, 0.85}, tint), {0.95, 0.92, 1.0}, n * n),
                      SmoothStep(0.35, 0.8, n) * 0.4);
    });
}

// Light baked for a point of the ground: the moon on the slope, the trees' and stumps'
// shade, the warm light of the doors.
Vec3 BakedLight(const Clearing& clearing, double x, double y)
{
    const double step = 4;
    const double dx = clearing.ground(x + step, y) - clearing.ground(x - step, y);
    const double dy = clearing.ground(x, y + step) - clearing.ground(x, y - step);
    const Vec3 normal = Normalize({-dx, -dy, 2 * step});
    const Vec3 toMoon = Normalize({0.3, -0.5, 0.8});
    const Vec3 ambient{0.1, 0.13, 0.25}, moon{0.34, 0.4, 0.6};
    const double trees = 1 - 0.55 * std::exp(-std::pow(clearing.TreeDistance(x, y) / 80, 2));
    const double stumps = 1 - 0.4 * std::exp(-std::pow(clearing.DoorDistance(x, y) / 40, 2));
    Vec3 light = (ambient + moon * std::fmax(0.0, Dot(normal, toMoon))) * (trees * stumps);
    for (size_t i = 0; i < clearing.doors.size(); ++i) {
        const Vec3 door = clearing.doors[i] + clearing.doorFacings[i] * 6.0;
        const double d = std::hypot(x - door.x, y - door.y);
        light = light + Vec3{1.0, 0.55, 0.22} * (0.9 * std::exp(-std::pow(d / 40, 2))) +
                Vec3{0.7, 0.38, 0.16} * (0.25 * std::exp(-std::pow(d / 110, 2)));
    }
    return light;
}

Image LightMap(const Clearing& clearing, const LightMapArea& area)
{
    return Paint(area.pixels, area.pixels, [&](double u, double v) {
        const double x = area.centre.x - area.size / 2 + u * area.size;
        const double y = area.centre.y + area.size / 2 - v * area.size;
        return Colour(BakedLight(clearing, x, y) * area.gain);
    });
}

// How much of each grass sample a point carries, 0..1, before the bare places. The
// samples' thresholds (the shipped "MinHeight" values, 80 to 220 of 255) decide where each
// grows: short blades almost everywhere, ferns in the shade of trees and stumps, reeds on
// the shore, flowers and clover in patches.
double SampleDensity(const Clearing& clearing, int sample, double x, double y, const ValueNoise& noise)
{
    const double n = noise.Fbm(x * 0.012, y * 0.012, 4) * 0.5 + 0.5;
    // Height above the water on the pond's banks; far from it, as if high and dry.
    const double shore =
        clearing.PondDistance(x, y) < clearing.bank ? clearing.ground(x, y) - clearing.waterLevel : 100;
    switch (sample) {
    case 1:
        return 0.4 + 0.6 * n;
    case 2:
        return 0.25 + 0.75 * n;
    case 3:
        return (1 - SmoothStep(1.5, 9, std::fabs(shore - 4))) * (0.75 + 0.25 * n);
    case 4: {
        const double shade = std::fmax(std::exp(-std::pow(clearing.TreeDistance(x, y) / 150, 2)),
                                       std::exp(-std::pow((clearing.DoorDistance(x, y) - 35) / 25, 2)));
        return shade * (0.8 + 0.2 * n) + 0.5 * n * (1 - shade);
    }
    case 5:
    case 6:
        return SmoothStep(0.52, 0.72, n);
    default:
        return SmoothStep(0.45, 0.7, n);
    }
}

// 0 where no blade may stand: in and at the pond, on a path, at a door.
double BareMask(const Clearing& clearing, double x, double y)
{
    if (clearing.PondDistance(x, y) < clearing.bank && clearing.ground(x, y) < clearing.waterLevel + 1.5)
        return 0;
    const double path = SmoothStep(9, 14, clearing.PathDistance(x, y));
    const double door = SmoothStep(18, 24, clearing.DoorDistance(x, y));
    return path * door;
}

Image DensityMap(const Clearing& clearing, int sample, uint64_t seed)
{
    const ValueNoise noise(seed);
    const double size = clearing.grassSize;
    return Paint(256, 256, [&](double u, double v) {
        const double x = clearing.pondCentre.x - size / 2 + u * size;
        const double y = clearing.pondCentre.y + size / 2 - v * size;
        const double d = SampleDensity(clearing, sample, x, y, noise) * BareMask(clearing, x, y);
        return Colour({d, d, d});
    });
}

} // namespace

void WriteClearingImages(const nlohmann::json& layout, const Clearing& clearing,
                         const std::vector<LightMapArea>& lightMaps, const std::filesystem::path& folder,
                         std::vector<std::string>& faults)
{
    const auto seed = layout.at("seed").get<uint64_t>();
    auto check = [&](bool written, const std::string& name) {
        if (!written)
            faults.push_back("cannot write " + name);
    };
    auto dds = [&](const std::string& name, const Image& image, BlockFormat format) {
        check(WriteCompressedDds(folder / name, {image}, format), name);
    };
    dds("Ground01.dds", GroundEarth(SeedOf("Ground01", seed)), BlockFormat::Dxt1);
    dds("Ground02.dds", GroundMoss(SeedOf("Ground02", seed)), BlockFormat::Dxt5);
    dds("Bark01.dds", Bark(SeedOf("Bark01", seed)), BlockFormat::Dxt1);
    dds("Door01.dds", DoorWood(SeedOf("Door01", seed)), BlockFormat::Dxt1);
    dds("Mushroom01.dds", Mushroom(SeedOf("Mushroom01", seed)), BlockFormat::Dxt1);
    dds("Grass01.dds", GrassAtlas(seed), BlockFormat::Dxt5);
    dds("Leaves01.dds", LeafSpray(SeedOf("Leaves01", seed), {1, 1, 1}), BlockFormat::Dxt5);
    // The swaying branches draw unlit by the scene's lights: their dusk is in the picture.
    dds("Leaves02.dds", LeafSpray(SeedOf("Leaves01", seed), {0.5, 0.6, 0.9}), BlockFormat::Dxt5);
    dds("Treeline01.dds", Treeline(SeedOf("Treeline01", seed)), BlockFormat::Dxt5);
    dds("Mountains01.dds", Mountains(SeedOf("Mountains01", seed)), BlockFormat::Dxt1);
    dds("Sunset01.dds", Sunset(SeedOf("Sunset01", seed)), BlockFormat::Dxt5);
    dds("Stars01.dds", SkyDome(SeedOf("Stars01", seed)), BlockFormat::Dxt1);
    dds("Mist01.dds", Mist(SeedOf("Mist01", seed)), BlockFormat::Dxt5);
    for (const LightMapArea& area : lightMaps)
        dds(area.file, LightMap(clearing, area), BlockFormat::Dxt1);
    for (int i = 1; i <= 7; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Grass_Surface01_%02d.jpg", i);
        check(WriteJpeg(folder / name, DensityMap(clearing, i, SeedOf(name, seed)), 90), name);
    }
}

} // namespace SceneGen
