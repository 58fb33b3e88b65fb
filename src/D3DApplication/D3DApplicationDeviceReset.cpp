// What a reset of the device needs around it when it drives several heads: the
// parameters of every head, the additional swap chains out of the way, and the heads'
// chains, depth surface and main target back afterwards.
#include "Engine/D3DApplication/D3DApplication.h"

D3DPRESENT_PARAMETERS* CD3DApplication::GetPresentParameterSet()
{
    return m_pPresentParameters != nullptr ? m_pPresentParameters : &m_d3dpp;
}

// The additional-swap-chain form of multi-head mode: one device on the main set.
bool CD3DApplication::UsesAdditionalSwapChains() const
{
    return m_bMultiHead && m_pPresentParameters == &m_d3dpp;
}

void CD3DApplication::RestoreHeadsAfterReset(bool resetSucceeded)
{
    if (m_pd3dDevice == nullptr || !m_bMultiHead)
        return;
    // The next reset releases them again; until then the other heads keep showing.
    if (UsesAdditionalSwapChains())
        CreateAdditionalSwapChains();
    if (!resetSucceeded)
        return;
    if (m_bUseDepthBuffer) {
        const D3DAdapterInfo& adapter = m_Adapters[m_dwCurrentMonitor];
        const D3DDeviceInfo& device = adapter.devices[adapter.dwCurrentDevice];
        BindHeadsDepthSurface(device.modes[device.dwCurrentMode]);
    }
    BindMainChainTarget();
}
