// The in-memory effect storage of the effects suite, for the mesh drawing tests: its one
// out-of-line function, built into this suite as well.
#include "Effects/EffectManagerTestStorage.cpp"
