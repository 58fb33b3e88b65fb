/*
 * Paints a winged, glowing figure above a meadow with cairo and returns the picture as 32-bit
 * pixels. PaintEmblem creates the surface and runs the layers from back to front, each covering
 * the last: sky, meadow, figure. Placement follows the width and height, but the figure's size
 * follows unit, the shorter side, so it keeps its proportions in any format. The layers share one
 * cairo context, where each fill or stroke also clears the path for the next shape.
 */
#include "EmblemPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ProgramArt {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHorizon = 0.68; // of the height

struct Colour {
    double r, g, b, a;
};

void AddStop(cairo_pattern_t* pattern, double offset, const Colour& c)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a);
}

// Deep blue overhead to a warm glow at the horizon.
void PaintSky(cairo_t* cr, double width, double height)
{
    // The gradient ends at the horizon but the rectangle covers the whole image; cairo extends the
    // last colour downwards, which shows where the meadow dips under the horizon.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, height * kHorizon);
    AddStop(sky, 0.0, {0.05, 0.06, 0.22, 1});
    AddStop(sky, 0.55, {0.32, 0.18, 0.42, 1});
    AddStop(sky, 1.0, {0.96, 0.56, 0.30, 1});
    cairo_set_source(cr, sky);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
}

// A rolling meadow, darker towards the viewer, with a few blades against the sky.
void PaintMeadow(cairo_t* cr, double width, double height, double unit)
{
    const double horizon = height * kHorizon;
    cairo_move_to(cr, 0, horizon);
    constexpr int kSteps = 32;
    for (int i = 0; i <= kSteps; ++i) {
        const double x = width * i / kSteps;
        // One and a half waves across the width, at most 4% of unit up or down.
        cairo_line_to(cr, x, horizon - unit * 0.04 * std::sin(x / width * 2.0 * kPi * 1.5 + 0.7));
    }
    cairo_line_to(cr, width, height);
    cairo_line_to(cr, 0, height);
    cairo_close_path(cr);
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, horizon, 0, height);
    AddStop(ground, 0.0, {0.16, 0.30, 0.16, 1});
    AddStop(ground, 1.0, {0.03, 0.09, 0.05, 1});
    cairo_set_source(cr, ground);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);

    cairo_set_source_rgba(cr, 0.10, 0.22, 0.10, 1);
    // The floor of one pixel applies once unit falls below 125.
    cairo_set_line_width(cr, std::max(1.0, unit * 0.008));
    constexpr int kBlades = 40;
    for (int i = 0; i < kBlades; ++i) {
        const double x = width * (i + 0.5) / kBlades;
        const double base = horizon + unit * 0.03;
        // Sines of the index vary height and lean without random numbers, so each run paints the
        // same blades. They are 0.05 to 0.09 of unit tall and start 0.03 below the horizon, so the
        // tips end 0.02 to 0.06 above it.
        const double tall = unit * (0.05 + 0.04 * std::fabs(std::sin(i * 2.3)));
        cairo_move_to(cr, x, base);
        cairo_curve_to(cr, x, base - tall * 0.5, x + unit * 0.02 * std::sin(i * 1.7), base - tall,
                       x + unit * 0.03 * std::sin(i * 1.7), base - tall);
        cairo_stroke(cr);
    }
}

// The ellipse starts at the joint (cx, cy) and extends by length along angle. The y axis points
// down, so negative angles rise: -0.2 pi points up to the right, 0.8 pi down to the left.
void PaintWing(cairo_t* cr, double cx, double cy, double length, double breadth, double angle)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_translate(cr, length * 0.5, 0);
    cairo_scale(cr, length * 0.5, breadth * 0.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // The path survives the restore with its shape already transformed, so the gradient and fill
    // below work in plain image coordinates.
    cairo_restore(cr);
    cairo_pattern_t* shimmer = cairo_pattern_create_radial(cx, cy, 0, cx, cy, length);
    AddStop(shimmer, 0.0, {0.85, 0.97, 1.0, 0.85});
    AddStop(shimmer, 1.0, {0.45, 0.75, 0.95, 0.35});
    cairo_set_source(cr, shimmer);
    cairo_fill(cr);
    cairo_pattern_destroy(shimmer);
}

// The figure: a halo, four wings, a slender body and a head, centred above the meadow.
void PaintFigure(cairo_t* cr, double cx, double cy, double unit)
{
    cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, 0, cx, cy, unit * 0.45);
    AddStop(halo, 0.0, {1.0, 0.95, 0.70, 0.95});
    AddStop(halo, 0.35, {1.0, 0.85, 0.45, 0.45});
    // Zero alpha at the rim lets the halo fade out without a visible edge.
    AddStop(halo, 1.0, {1.0, 0.80, 0.40, 0.0});
    cairo_set_source(cr, halo);
    cairo_arc(cr, cx, cy, unit * 0.45, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);

    const double shoulder = cy - unit * 0.04;
    PaintWing(cr, cx, shoulder, unit * 0.30, unit * 0.12, -kPi * 0.80);
    PaintWing(cr, cx, shoulder, unit * 0.30, unit * 0.12, -kPi * 0.20);
    PaintWing(cr, cx, shoulder + unit * 0.05, unit * 0.22, unit * 0.09, kPi * 0.80);
    PaintWing(cr, cx, shoulder + unit * 0.05, unit * 0.22, unit * 0.09, kPi * 0.20);

    cairo_set_source_rgba(cr, 1.0, 0.93, 0.78, 1);
    cairo_save(cr);
    cairo_translate(cr, cx, cy + unit * 0.06);
    cairo_scale(cr, unit * 0.045, unit * 0.14);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_fill(cr);
    // The head reaches down to 0.07 of unit above cy and the body up to 0.08, so they overlap and
    // leave no gap.
    cairo_arc(cr, cx, cy - unit * 0.12, unit * 0.05, 0, 2 * kPi);
    cairo_fill(cr);
}

} // namespace

Image PaintEmblem(int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const double unit = std::min(width, height);
    PaintSky(cr, width, height);
    PaintMeadow(cr, width, height, unit);
    PaintFigure(cr, width * 0.5, height * 0.45, unit);
    cairo_destroy(cr);
    // Completes pending drawing before the pixels are read directly from memory.
    cairo_surface_flush(surface);

    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Copied row by row because cairo's stride may be longer than the width * 4 bytes of pixels.
    for (int y = 0; y < height; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * width], data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(width) * sizeof(uint32_t));
    // The surface owns data, so it has to last until the final row is copied.
    cairo_surface_destroy(surface);
    return image;
}

} // namespace ProgramArt
