// The runtime library's pseudo-random generator as the system was built with: the
// same sequence for the same seed, results 0 to 32767. One sequence serves the whole
// process, shared by all threads. Code above the layer calls these, never the C
// library's rand, whose sequence and range differ.
#pragma once

namespace crt {

inline constexpr int RAND_MAX_VALUE = 32767;

// The next value, 0 to RAND_MAX_VALUE.
int rand();
// Restarts the sequence; a process starts as if srand(1) had been called.
void srand(unsigned int seed);

} // namespace crt
