// CDeviceManager: the instance, the device and the state caches with their save levels.
#include "Engine/Graphics/DeviceManager.h"

#include "DeviceStateTables.h"
#include "Engine/Utils/Log/LogPrintf.h"

namespace {

std::unique_ptr<CDeviceManager>& Instance()
{
    static std::unique_ptr<CDeviceManager> instance;
    return instance;
}

struct SamplerSeed {
    D3DSAMPLERSTATETYPE type;
    DWORD value;
};

constexpr SamplerSeed kSamplerSeeds[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
    {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
    {D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP},
    {D3DSAMP_BORDERCOLOR, 0},
    {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
    {D3DSAMP_MINFILTER, D3DTEXF_POINT},
    {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
    {D3DSAMP_MIPMAPLODBIAS, 0},
    {D3DSAMP_MAXMIPLEVEL, 0},
    {D3DSAMP_MAXANISOTROPY, 1},
    {D3DSAMP_SRGBTEXTURE, 0},
    {D3DSAMP_ELEMENTINDEX, 0},
    {D3DSAMP_DMAPOFFSET, 0},
};

} // namespace

CDeviceManager* CDeviceManager::GetInstance()
{
    auto& instance = Instance();
    if (!instance)
        instance.reset(new CDeviceManager());
    return instance.get();
}

CDeviceManager* CDeviceManager::GetExistingInstance()
{
    return Instance().get();
}

void CDeviceManager::DestroyInstance()
{
    // Every registered owner gives its default-pool resources back before the manager
    // goes, as before a reset: nothing keeps a surface of the device past the clean-up.
    if (CDeviceManager* manager = Instance().get())
        manager->NotifyDeviceObjectsLost();
    Instance().reset();
}

CDeviceManager::CDeviceManager()
{
    // The device's own default for every transform.
    for (D3DMATRIX& matrix : m_Transforms)
        for (int i = 0; i < 4; ++i)
            matrix.m[i][i] = 1.0f;
}

CDeviceManager::~CDeviceManager() = default;

void CDeviceManager::SetDevice(IDirect3DDevice9* device)
{
    m_pDevice = device;
    SeedStates();
}

void CDeviceManager::SeedStates()
{
    for (const StateInfo& state : GetRenderStateTable())
        m_RenderStates.Seed(state.id, state.seed);

    for (DWORD stage = 0; stage < kStageCount; ++stage) {
        const DWORD base = stage * kTextureStageTypeCount;
        for (const StateInfo& type : GetTextureStageStateTable())
            m_TextureStageStates.Seed(base + type.id, type.seed);
        if (stage > 0) {
            m_TextureStageStates.Seed(base + D3DTSS_COLOROP, D3DTOP_DISABLE);
            m_TextureStageStates.Seed(base + D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        }
        m_TextureStageStates.Seed(base + D3DTSS_TEXCOORDINDEX, stage);
    }

    for (DWORD sampler = 0; sampler < kStageCount; ++sampler)
        for (const SamplerSeed& seed : kSamplerSeeds)
            m_SamplerStates.Seed(sampler * kSamplerTypeCount + seed.type, seed.value);
}

void CDeviceManager::PushStates()
{
    if (!m_RenderStates.CanPush()) {
        LogPrintf("FAILED to push states: all %u save levels are in use\n", m_RenderStates.GetOpenLevels());
        return;
    }
    m_RenderStates.Push();
    m_TextureStageStates.Push();
    m_SamplerStates.Push();
}

void CDeviceManager::PopStates()
{
    if (!m_RenderStates.CanPop()) {
        LogPrintf("FAILED to pop states: no save level is open\n");
        return;
    }
    m_RenderStates.Pop([this](uint32_t slot, DWORD value) {
        m_pDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(slot), value);
    });
    m_TextureStageStates.Pop([this](uint32_t slot, DWORD value) {
        m_pDevice->SetTextureStageState(slot / kTextureStageTypeCount,
                                        static_cast<D3DTEXTURESTAGESTATETYPE>(slot % kTextureStageTypeCount),
                                        value);
    });
    m_SamplerStates.Pop([this](uint32_t slot, DWORD value) {
        m_pDevice->SetSamplerState(slot / kSamplerTypeCount,
                                   static_cast<D3DSAMPLERSTATETYPE>(slot % kSamplerTypeCount), value);
    });
}

const char* CDeviceManager::GetRenderStateName(DWORD state)
{
    for (const StateInfo& info : GetRenderStateTable())
        if (info.id == state)
            return info.name;
    return "";
}

const char* CDeviceManager::GetTextureStageStateName(DWORD type)
{
    for (const StateInfo& info : GetTextureStageStateTable())
        if (info.id == type)
            return info.name;
    return "";
}
