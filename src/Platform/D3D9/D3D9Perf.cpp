// Performance-analysis markers: no analysis tool attaches here, so they only keep
// the nesting depth and appear in the call log.
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9TestHooks.h"

namespace {
int g_eventDepth = 0;
}

int D3DPERF_BeginEvent(D3DCOLOR col, LPCWSTR wszName)
{
    Platform::GetD3D9TestHooks().Enter(Platform::D3D9Call::D3DPERF_BeginEvent, nullptr, col, wszName);
    return g_eventDepth++;
}

int D3DPERF_EndEvent()
{
    Platform::GetD3D9TestHooks().Enter(Platform::D3D9Call::D3DPERF_EndEvent, nullptr);
    if (g_eventDepth == 0)
        return -1;
    return --g_eventDepth;
}

void D3DPERF_SetMarker(D3DCOLOR col, LPCWSTR wszName)
{
    Platform::GetD3D9TestHooks().Enter(Platform::D3D9Call::D3DPERF_SetMarker, nullptr, col, wszName);
}

DWORD D3DPERF_GetStatus()
{
    return 0;
}
