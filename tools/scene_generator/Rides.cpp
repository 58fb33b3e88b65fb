/*
 * Turns control points into timed keys at an even speed. The curve is sampled into short chords
 * with a running length, the total length and the speed fix the number of frames, and each key
 * finds its place by distance travelled instead of by curve parameter. Both fault cases return
 * before a key is built.
 */
#include "Rides.h"

#include <cmath>

namespace SceneGen {

namespace {

constexpr int kSamplesPerSegment = 64;

// At t = 0 this gives p1 and at t = 1 p2; p0 and p3 just shape the bend between them, so
// neighbouring segments meet.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, double t)
{
    const double t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0 + (p2 - p0) * t + (p0 * 2.0 - p1 * 5.0 + p2 * 4.0 - p3) * t2 +
            (p1 * 3.0 - p0 - p2 * 3.0 + p3) * t3) *
           0.5;
}

// The curve sampled densely, with the running length at each sample.
struct Polyline {
    std::vector<Vec3> points;
    std::vector<double> lengths;

    Vec3 At(double length) const
    {
        // Stops at the first sample at or past the length, or at the last one, and needs two
        // samples or more.
        size_t i = 1;
        while (i + 1 < points.size() && lengths[i] < length)
            ++i;
        const double span = lengths[i] - lengths[i - 1];
        const double t = span > 0 ? (length - lengths[i - 1]) / span : 0;
        return points[i - 1] + (points[i] - points[i - 1]) * std::fmin(std::fmax(t, 0.0), 1.0);
    }
};

Polyline Sample(const std::vector<Vec3>& control)
{
    Polyline line;
    const size_t n = control.size();
    // Clamping the index repeats the ends: point(-1) is the first control point, point(n) the
    // last.
    auto point = [&](long i) { return control[size_t(std::min<long>(std::max<long>(i, 0), long(n) - 1))]; };
    line.points.push_back(control.front());
    line.lengths.push_back(0);
    for (long segment = 0; segment + 1 < long(n); ++segment)
        for (int s = 1; s <= kSamplesPerSegment; ++s) {
            const Vec3 p = CatmullRom(point(segment - 1), point(segment), point(segment + 1),
                                      point(segment + 2), double(s) / kSamplesPerSegment);
            line.lengths.push_back(line.lengths.back() + Length(p - line.points.back()));
            line.points.push_back(p);
        }
    return line;
}

} // namespace

std::vector<Key> RideKeys(const std::vector<Vec3>& points, const RideOptions& options, std::string& fault)
{
    if (points.size() < 2) {
        fault = "a ride needs two or more control points";
        return {};
    }
    const Polyline line = Sample(points);
    const double length = line.lengths.back();
    // 12 units at speed 3 take 4 seconds, so 120 frames.
    const auto frames = long(std::lround(length / options.speed * kFramesPerSecond));
    if (length <= 0 || frames <= 0) {
        fault = "a ride of zero length or duration";
        return {};
    }
    std::vector<long> keyFrames;
    for (long frame = 0; frame < frames; frame += options.keyFrames)
        keyFrames.push_back(frame);
    // The end gets its own key whatever the spacing: 40 frames at a spacing of 15 give keys at 0,
    // 15, 30 and 40.
    keyFrames.push_back(frames);

    std::vector<Key> keys;
    const double step = 0.5;
    for (long frame : keyFrames) {
        const double at = length * double(frame) / double(frames);
        // The heading follows a chord reaching half a unit to each side; at the ride's ends the
        // clamping makes it one-sided.
        const Vec3 ahead = line.At(std::fmin(at + step, length));
        const Vec3 behind = line.At(std::fmax(at - step, 0.0));
        keys.push_back({FrameTime(int(frame)), Heading(ahead - behind, line.At(at))});
    }
    return keys;
}

} // namespace SceneGen
