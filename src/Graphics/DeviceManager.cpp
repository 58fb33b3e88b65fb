// CDeviceManager: the instance, the device and the state caches with their save levels.
#include "Engine/Graphics/DeviceManager.h"

#include "Engine/Graphics/DeviceStateTable.h"
#include "Engine/Utils/Log/LogPrintf.h"

namespace {

// A static inside the function is built on first use, so it does not depend on the start-up order
// of other globals. The reference lets callers fill or reset the pointer itself.
std::unique_ptr<CDeviceManager>& Instance()
{
    static std::unique_ptr<CDeviceManager> instance;
    return instance;
}

} // namespace

CDeviceManager* CDeviceManager::GetInstance()
{
    auto& instance = Instance();
    // Creation happens on demand, so a call after DestroyInstance makes a new manager that has no
    // device until SetDevice.
    if (!instance)
        instance.reset(new CDeviceManager());
    return instance.get();
}

CDeviceManager* CDeviceManager::GetExistingInstance()
{
    // Null when no manager exists; unlike GetInstance, this never creates one.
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
    // The device must be new or just reset, because the seeds describe those defaults and are not
    // read from it.
    m_pDevice = device;
    SeedStates();
}

void CDeviceManager::SeedStates()
{
    // The seeds are what a new device holds, with its automatic depth surface.
    constexpr bool kAutoDepthStencil = true;
    for (const DeviceStateInfo& state : GetRenderStateTable())
        m_RenderStates.Seed(state.id, Platform::InitialRenderState(state.id, kAutoDepthStencil));

    for (DWORD stage = 0; stage < kStageCount; ++stage) {
        // Stage and type share one flat slot number, stage * kTextureStageTypeCount + type.
        // PopStates splits it again with / and %, so both places must keep the same layout.
        const DWORD base = stage * kTextureStageTypeCount;
        for (const DeviceStateInfo& type : GetTextureStageStateTable())
            m_TextureStageStates.Seed(base + type.id, Platform::InitialStageState(stage, type.id));
    }

    // A fresh or reset device binds nothing.
    m_Textures.fill(nullptr);
    m_pPixelShader = nullptr;
    m_pVertexShader = nullptr;
    m_pDeclaration = nullptr;
    m_bDeclarationKnown = true;

    for (DWORD sampler = 0; sampler < kStageCount; ++sampler)
        for (const DeviceStateInfo& type : GetSamplerStateTable())
            m_SamplerStates.Seed(sampler * kSamplerTypeCount + type.id,
                                 Platform::InitialSamplerState(type.id));
}

void CDeviceManager::PushStates()
{
    // Asking one cache is enough: the three are pushed and popped together here, so they stay at
    // the same depth. Pushing one alone would break that.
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
    // A pop without a matching push is logged and changes nothing.
    if (!m_RenderStates.CanPop()) {
        LogPrintf("FAILED to pop states: no save level is open\n");
        return;
    }
    // The cache hands back slots with the values to restore, and the callback writes them to the
    // device, so a device must be set by then. A render state's slot is simply its id.
    m_RenderStates.Pop([this](uint32_t slot, DWORD value) {
        m_pDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(slot), value);
    });
    // The quotient gives back the stage and the remainder the type, undoing the slot numbering of
    // SeedStates.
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
    // An unknown id gives an empty string and not null, so the result can go straight into a log
    // format.
    const DeviceStateInfo* info = FindDeviceState(GetRenderStateTable(), state);
    return info != nullptr ? info->name : "";
}

const char* CDeviceManager::GetTextureStageStateName(DWORD type)
{
    const DeviceStateInfo* info = FindDeviceState(GetTextureStageStateTable(), type);
    return info != nullptr ? info->name : "";
}
