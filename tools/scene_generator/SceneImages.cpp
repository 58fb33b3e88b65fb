/*
 * Computes the scene's textures from formulas and seeded noise and writes them into one folder.
 * Each picture is a function of the texel centre's (u, v) that Paint evaluates over the whole
 * image. Random pictures take their seed from their own name and the layout's seed, so adding or
 * reordering images leaves the others as they were. A failed write is recorded by name and the
 * remaining images are still attempted.
 */
#include "SceneImages.h"

#include "BlockCompression.h"
#include "Maths.h"
#include "Painting.h"
#include "Random.h"
#include "Writers.h"

#include <cstdio>
#include <functional>

namespace SceneGen {

namespace {

// The dusk sky in a direction (y up, as cube maps are addressed): deep blue overhead, an
// orange glow low in the west (-x), dark below the horizon.
Rgba Sky(Vec3 direction)
{
    const Vec3 d = Normalize(direction);
    const Vec3 zenith{0.05, 0.08, 0.22}, horizon{0.35, 0.3, 0.4}, glow{0.95, 0.5, 0.22},
        ground{0.04, 0.05, 0.05};
    // The ground colour is reached at d.y = -0.25. Just under the horizon the colour starts from
    // 0.4 of the horizon's, so there is a visible step at d.y = 0.
    if (d.y < 0)
        return Colour(Mix(horizon * 0.4, ground, std::fmin(1.0, -d.y * 4)));
    // Cubing keeps the glow narrow: straight west gives 1, while 45 degrees away from it, at 0.71,
    // gives about 0.35.
    const double west = std::fmax(0.0, -d.x);
    const Vec3 low = Mix(horizon, glow, west * west * west);
    // The square root leaves the horizon colours quickly: at d.y = 0.25 the mix is already halfway
    // to the zenith.
    return Colour(Mix(low, zenith, std::sqrt(d.y)));
}

std::vector<Image> SkyCube(int size)
{
    // Face directions for (u, v) in [-1, 1], in the order +X, -X, +Y, -Y, +Z, -Z.
    const std::function<Vec3(double, double)> faces[6] = {[](double u, double v) { return Vec3{1, -v, -u}; },
                                                          [](double u, double v) { return Vec3{-1, -v, u}; },
                                                          [](double u, double v) { return Vec3{u, 1, v}; },
                                                          [](double u, double v) { return Vec3{u, -1, -v}; },
                                                          [](double u, double v) { return Vec3{u, -v, 1}; },
                                                          [](double u, double v) { return Vec3{-u, -v, -1}; }};
    std::vector<Image> cube;
    // Paint's (u, v) runs over [0, 1] with v growing downwards, so it is stretched to [-1, 1]; on
    // the side faces -v then puts up at the top. The order of the faces is the order of the images
    // in the file.
    for (const auto& face : faces)
        cube.push_back(Paint(size, [&](double u, double v) { return Sky(face(u * 2 - 1, v * 2 - 1)); }));
    return cube;
}

// Tileable waves: whole periods across the tile, so the normals wrap at the edges.
Image WaveNormals(int size, uint64_t seed)
{
    Random random(seed);
    struct Wave {
        // Cycles across the tile. They must stay whole numbers, or the left and right or top and
        // bottom edges would no longer match.
        int fx, fy;
        double amplitude, phase;
    };
    std::vector<Wave> waves;
    // The braces evaluate their draws from left to right, so each wave takes its four numbers in a
    // fixed order; reordering the fields changes the images. Later waves are weaker through the
    // division by i + 1. The conversion to int cuts towards zero, so fx is 1 to 4 and fy comes out
    // as 0 more often than as any other value.
    for (int i = 0; i < 6; ++i)
        waves.push_back({int(random.Range(1, 5)), int(random.Range(-4, 5)),
                         random.Range(0.02, 0.06) / (i + 1), random.Range(0, 2 * kPi)});
    return Paint(size, [&](double u, double v) {
        double dx = 0, dy = 0;
        for (const Wave& w : waves) {
            // The slope of a sum of sines, taken analytically: the derivative of amplitude * sin(2
            // pi (fx u + fy v) + phase) is this cosine term times fx along u and fy along v.
            const double c = Cos(2 * kPi * (w.fx * u + w.fy * v) + w.phase) * w.amplitude * 2 * kPi;
            dx += c * w.fx;
            dy += c * w.fy;
        }
        // The normal of a height field leans against its slope. Its components in [-1, 1] are then
        // packed into [0, 1], so a flat spot is stored as the bytes 128, 128, 255.
        const Vec3 n = Normalize({-dx, -dy, 1});
        return Colour({n.x * 0.5 + 0.5, n.y * 0.5 + 0.5, n.z * 0.5 + 0.5});
    });
}

// `cells` is the number of lattice cells across the image in the first octave. Four octaves sum to
// at most 0.9375 either way, so the value handed to `colour` stays between about 0.03 and 0.97.
Image Noise(int size, uint64_t seed, double cells, const std::function<Rgba(double)>& colour)
{
    const ValueNoise noise(seed);
    return Paint(size,
                 [&](double u, double v) { return colour(noise.Fbm(u * cells, v * cells, 4) * 0.5 + 0.5); });
}

} // namespace

void WriteSceneImages(const nlohmann::json& layout, const std::filesystem::path& folder,
                      std::vector<std::string>& faults)
{
    // A layout without a seed throws here, before any file is written.
    const auto seed = layout.at("seed").get<uint64_t>();
    auto check = [&](bool written, const std::string& name) {
        if (!written)
            faults.push_back("cannot write " + name);
    };
    check(WriteCompressedDds(folder / "Environment.dds", SkyCube(64), BlockFormat::Dxt1), "Environment.dds");
    for (int i = 1; i <= 3; ++i) {
        // The seed includes the file name, extension and all, which makes the three wave maps
        // differ; renaming one changes its waves.
        const std::string name = "Bump" + std::to_string(i) + ".dds";
        check(WriteDds(folder / name, {WaveNormals(64, SeedOf(name, seed))}), name);
    }
    check(WriteTga(folder / "Spark.tga",
                   Paint(32,
                         [](double u, double v) {
                             // Distance from the centre, scaled to 1 at the middle of each side.
                             // The corners lie at about 1.41, so the clamp below keeps them fully
                             // transparent. Squaring softens the falloff: halfway out the alpha is
                             // 0.25.
                             const double r = std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) * 2;
                             const double a = std::fmax(0.0, 1 - r);
                             return Colour({1, 0.9, 0.6}, a * a);
                         })),
          "Spark.tga");
    // Textures of the packs.
    // Dark water with lighter ripples drifting across it.
    const ValueNoise water(SeedOf("Water01", seed));
    check(WriteCompressedDds(
              folder / "Water01.dds",
              {Paint(256,
                     [&](double u, double v) {
                         // The noise sets the colour and also shifts the phase of the stripes by
                         // up to about two periods, which bends them into ripples. Brightness
                         // swings between 0.55 and 1.05 of the mixed colour.
                         const double d = water.Fbm(u * 8, v * 8, 4) * 0.5 + 0.5;
                         const double ripple = std::sin((u * 3 + v * 5 + d * 2) * 2 * kPi);
                         return Colour(Mix({0.03, 0.07, 0.16}, {0.24, 0.3, 0.46}, d) * (0.8 + 0.25 * ripple));
                     })},
              BlockFormat::Dxt1),
          "Water01.dds");
    check(WriteCompressedDds(folder / "Glimm_Body.dds",
                             {Noise(64, SeedOf("Glimm_Body", seed), 8,
                                    [](double d) {
                                        return Colour(Mix({0.85, 0.72, 0.6}, {0.95, 0.85, 0.75}, d));
                                    })},
                             BlockFormat::Dxt1),
          "Glimm_Body.dds");
    // Wings fade out towards their edges; the body stays opaque.
    check(WriteCompressedDds(folder / "Glimm_Alpha.dds",
                             {Paint(64,
                                    [](double u, double v) {
                                        // Four times the distance to the nearest border: alpha is
                                        // about 0.3 at the border and reaches 1 at 0.175 of the
                                        // image's width inside it.
                                        const double edge =
                                            std::fmin(std::fmin(u, 1 - u), std::fmin(v, 1 - v)) * 4;
                                        return Colour({1, 1, 1}, std::fmin(1.0, 0.3 + edge));
                                    })},
                             BlockFormat::Dxt5),
          "Glimm_Alpha.dds");
    check(WriteCompressedDds(folder / "Glimm_Hair.dds",
                             {Noise(64, SeedOf("Glimm_Hair", seed), 16,
                                    [](double d) {
                                        return Colour(Mix({0.5, 0.3, 0.1}, {0.95, 0.7, 0.3}, d));
                                    })},
                             BlockFormat::Dxt1),
          "Glimm_Hair.dds");
    for (int i = 1; i <= 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Butterfly%02d.dds", i);
        // The tints go with the file numbers 1, 2 and 3 in that order.
        const Vec3 tint =
            i == 1 ? Vec3{0.9, 0.8, 0.5} : (i == 2 ? Vec3{0.6, 0.7, 0.95} : Vec3{0.95, 0.6, 0.7});
        check(WriteCompressedDds(folder / name,
                                 {Paint(64,
                                        [&](double u, double v) {
                                            // A disc touching the image's sides: the tint darkens
                                            // to half at the rim, where alpha drops from 1 to 0
                                            // without a soft edge.
                                            const double r =
                                                std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) * 2;
                                            return Colour(tint * (1 - 0.5 * r), r < 1 ? 1.0 : 0.0);
                                        })},
                                 BlockFormat::Dxt5),
              name);
    }
}

} // namespace SceneGen
