// Writes the loading screen's built-in logo: a 1024 x 512 JPEG on black, a rising
// sun behind two ranges of rolling hills, drawn from a few formulas so that no
// binary picture lives in the repository.
//
//     glimm_logo_generator <output.jpg>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 512;
constexpr int kQuality = 92;
constexpr double kPi = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

Colour Mix(const Colour& a, const Colour& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The height of a hill range at x (pixels from the top), from a few sines.
double Ridge(double x, double base, double amplitude, double phase)
{
    const double u = x / kWidth * 2.0 * kPi;
    return base - amplitude * (0.6 * std::sin(u * 1.3 + phase) + 0.3 * std::sin(u * 3.1 + phase * 2.0) +
                               0.1 * std::sin(u * 7.0 + phase));
}

Colour Pixel(int x, int y)
{
    const Colour black{0, 0, 0};
    const double cx = kWidth * 0.5;
    const double cy = kHeight * 0.62;
    const double distance = std::hypot(x - cx, y - cy);
    // The sun: a disc with a glow fading into the black.
    Colour sky = Mix(black, Colour{70, 100, 170}, std::exp(-distance / 140.0));
    if (distance < 90.0)
        sky = Mix(Colour{255, 214, 140}, Colour{255, 170, 90}, distance / 90.0);
    // Two hill ranges, the nearer one darker; both fade out at the picture's sides.
    const double edge = std::sin(kPi * x / kWidth);
    const double far = Ridge(x, kHeight * 0.70, 40.0, 0.4);
    const double near = Ridge(x, kHeight * 0.80, 30.0, 2.1);
    Colour result = sky;
    if (y > far)
        result = Mix(black, Colour{40, 90, 70}, edge * (1.0 - (y - far) / 120.0));
    if (y > near)
        result = Mix(black, Colour{25, 60, 45}, edge * (1.0 - (y - near) / 80.0));
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.jpg>\n", argv[0]);
        return 2;
    }
    FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    jpeg_stdio_dest(&compress, file);
    compress.image_width = kWidth;
    compress.image_height = kHeight;
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, kQuality, TRUE);
    jpeg_start_compress(&compress, TRUE);
    std::vector<JSAMPLE> row(kWidth * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Colour c = Pixel(x, y);
            row[x * 3 + 0] = static_cast<JSAMPLE>(std::clamp(c.r, 0.0, 255.0));
            row[x * 3 + 1] = static_cast<JSAMPLE>(std::clamp(c.g, 0.0, 255.0));
            row[x * 3 + 2] = static_cast<JSAMPLE>(std::clamp(c.b, 0.0, 255.0));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&compress, rows, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    return std::fclose(file) == 0 ? 0 : 1;
}
