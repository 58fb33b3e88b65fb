/*
 * Writes the display adapter's identity and the device's capabilities to the log, taking both from
 * the application object.
 */
#include "AdapterReport.h"

#include "D3DApplication/Shared/AdapterLog.h"
#include "Engine/D3DApplication/D3DApplication.h"
#include "Engine/Utils/Log/LogPrintf.h"

void LogAdapterIdentifier(CD3DApplication* application, D3DADAPTER_IDENTIFIER9 identifier)
{
    LogAdapterIdentifier(application->GetVideoMemory(), identifier);
}

void LogDeviceCaps(CD3DApplication* application)
{
    // Without the Direct3D object nothing is logged, not even the capabilities.
    if (application->m_pD3D == nullptr)
        return;
    D3DADAPTER_IDENTIFIER9 identifier{};
    // Adapter 0 is Direct3D's default adapter.
    application->m_pD3D->GetAdapterIdentifier(0, 0, &identifier);
    LogPrintf("\n");
    LogAdapterIdentifier(application, identifier);
    LogPrintf("\n");
    LogCapsDump(application->m_d3dCaps);
    LogPrintf("\n");
}
