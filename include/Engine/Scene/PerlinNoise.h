// Three-dimensional improved gradient noise (Perlin 2002) with the reference permutation.
// About -1..1; 0 at every integer lattice point. Main thread only (the table is built on
// the first call).
#pragma once

float PerlinNoise(float x, float y, float z);
