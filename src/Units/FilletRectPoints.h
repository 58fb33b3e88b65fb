// The points of a closed stadium-shaped route: two straight sides joined by half circles
// around two centres, run clockwise seen from above with the second centre to the right
// of the first, closing on its first point.
#pragma once

#include "Platform/D3DX9Math.h"

#include <vector>

// The fewest samples a half circle gets; fewer would no longer read as round.
inline constexpr int kFilletRectMinSamples = 5;
// Scripts give the sample count; more than this only burns memory and time.
inline constexpr int kFilletRectMaxSamples = 1000;

// `halfWidth` is the distance of each side from the centre line, `samples` the count
// that shapes both the sides and the half circles (at least kFilletRectMinSamples).
std::vector<D3DXVECTOR3> FilletRectPoints(const D3DXVECTOR3& firstCentre, const D3DXVECTOR3& secondCentre,
                                          float halfWidth, int samples);
