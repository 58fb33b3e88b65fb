/*
 * Builds the closed outline as one run of points, beginning and ending at the middle of one long
 * side. It goes along half of that side, round the second centre, back along the whole other side,
 * round the first centre and up the remaining half. Each stretch leaves out the points its
 * neighbours supply, so the loop bounds depend on each other.
 */
#include "Units/FilletRectPoints.h"

#include "Units/UnitMath.h"

#include "Engine/Scene/GeometryMath.h"

#include <cmath>
#include <numbers>

namespace {

float YawOf(const D3DXVECTOR3& direction)
{
    float yaw = 0.0f;
    DirectionToYawPitch(direction, &yaw, nullptr);
    return yaw;
}

// Points on the circle of `radius` around `centre` at falling angles from `startAngle`,
// for steps first..last.
void AppendArc(std::vector<D3DXVECTOR3>& points, const D3DXVECTOR3& centre, float radius, float startAngle,
               float step, int first, int last)
{
    for (int j = first; j <= last; ++j) {
        const float angle = startAngle - static_cast<float>(j) * step;
        points.emplace_back(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle),
                            centre.z);
    }
}

} // namespace

std::vector<D3DXVECTOR3> FilletRectPoints(const D3DXVECTOR3& firstCentre, const D3DXVECTOR3& secondCentre,
                                          float halfWidth, int samples)
{
    const D3DXVECTOR3 between = secondCentre - firstCentre;
    const D3DXVECTOR3 along = UnitMath::Normalised(between);
    const float length = D3DXVec3Length(&between);
    // The side normal is the axis crossed with up; it keeps the axis's length on purpose.
    const D3DXVECTOR3 side(along.y, -along.x, 0.0f);
    const D3DXVECTOR3 middle = (firstCentre + secondCentre) * 0.5f;
    const int half = samples / 2;
    // An arc is samples + 2 steps of a half turn: 6 samples give 22.5 degrees a step. The halves
    // of the first side divide by half, so samples must be at least 2.
    const float step = std::numbers::pi_v<float> / static_cast<float>(samples + 2);
    const float halfLength = length * 0.5f;

    std::vector<D3DXVECTOR3> points;
    for (int i = 0; i <= half; ++i)
        points.push_back(middle - side * halfWidth + along * (halfLength * static_cast<float>(i) / half));
    // Steps 0 and samples + 2 would repeat the ends of the two straight sides.
    AppendArc(points, secondCentre, halfWidth, YawOf(-side), step, 1, samples + 1);
    for (int j = 0; j <= samples; ++j)
        points.push_back(middle + side * halfWidth +
                         along * (halfLength - static_cast<float>(j) * length / static_cast<float>(samples)));
    // This arc includes its last step, because the closing half side starts at k = 1.
    AppendArc(points, firstCentre, halfWidth, YawOf(side), step, 1, samples + 2);
    for (int k = 1; k <= half - 1; ++k)
        points.push_back(firstCentre - side * halfWidth +
                         along * (halfLength * static_cast<float>(k) / half));
    // k = half would land on the middle, which this exact copy of the first point supplies
    // instead.
    points.push_back(points.front());
    return points;
}
