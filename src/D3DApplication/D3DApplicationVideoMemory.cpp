// The adapter memory the application reports: the start-up's WMI answer, else the
// total video memory of the primary DirectDraw driver.
#include "Engine/D3DApplication/D3DApplication.h"

#include "D3DApplication/Shared/DirectDrawVideoMemory.h"

DWORD CD3DApplication::GetVideoMemory()
{
    if (m_bVideoMemoryAsked && m_nVideoMemory != 0)
        return m_nVideoMemory;
    return DirectDrawVideoMemory();
}
