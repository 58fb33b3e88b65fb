// The offset table the random blurs share: standard normal (x, y) pairs, refilled by
// every blur's construction.
#pragma once

#include <array>
#include <vector>

inline constexpr int kBlurOffsetTableSize = 10000;

extern std::vector<std::array<float, 2>> g_BlurOffsetTable;
