/*
 * Measures how far a point lies from the clearing's paths, doors, trees and pond. Heights are
 * ignored throughout, which is why the queries pass a z of 0.
 */
#include "Clearing.h"

#include <cmath>
#include <limits>

namespace SceneGen {

namespace {

double Flat(Vec3 a, Vec3 b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// With no points the result is the largest double, so callers see everything as far away.
double Nearest(const std::vector<Vec3>& points, Vec3 at)
{
    double best = std::numeric_limits<double>::max();
    for (const Vec3& point : points)
        best = std::fmin(best, Flat(point, at));
    return best;
}

double SegmentDistance(Vec3 a, Vec3 b, Vec3 p)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // Position of the nearest point along the segment, clamped to its ends: from (0, 0) to (10,
    // 0), the point (15, 5) gives 1.5, cut to 1. A segment without length counts as its start
    // point.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::fmin(std::fmax(t, 0.0), 1.0);
    return std::hypot(a.x + dx * t - p.x, a.y + dy * t - p.y);
}

} // namespace

double Clearing::PathDistance(double x, double y) const
{
    double best = std::numeric_limits<double>::max();
    for (const std::vector<Vec3>& path : paths)
        for (size_t i = 1; i < path.size(); ++i)
            best = std::fmin(best, SegmentDistance(path[i - 1], path[i], {x, y, 0}));
    return best;
}

double Clearing::DoorDistance(double x, double y) const
{
    return Nearest(doors, {x, y, 0});
}

double Clearing::TreeDistance(double x, double y) const
{
    return Nearest(trees, {x, y, 0});
}

// Negative inside the pond: 30 from the centre with a radius of 50 gives -20.
double Clearing::PondDistance(double x, double y) const
{
    return Flat(pondCentre, {x, y, 0}) - pondRadius;
}

} // namespace SceneGen
