// The processor clock, measured with the time-stamp counter across a 50 ms busy
// wait on the performance counter.
#pragma once

#include "Platform/Types.h"

class CCpuClock {
public:
    // Measures at once; takes about 50 ms.
    CCpuClock();

    // Megahertz; 0 when the counter can't be read.
    int GetMHz() const { return m_MHz; }

private:
    int m_MHz = -1;
};

// Measures the clock once more and returns it in megahertz.
int GetCpuMHz();
