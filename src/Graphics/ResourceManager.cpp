/*
 * Holds the one resource manager of the process and its running total of texture bytes. The
 * manager is made at the first GetInstance call unless SetInstance has supplied one, and
 * AddTexture adds to the total without keeping the resource.
 */
#include "Engine/Graphics/ResourceManager.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"

namespace {

std::unique_ptr<CResourceManager>& Instance()
{
    static std::unique_ptr<CResourceManager> instance;
    return instance;
}

} // namespace

CResourceManager* CResourceManager::GetInstance()
{
    auto& instance = Instance();
    if (!instance)
        instance = std::make_unique<CResourceManager>();
    return instance.get();
}

// Takes ownership and destroys the previous manager, so pointers to that one become invalid. After
// null, the next GetInstance makes a new one.
void CResourceManager::SetInstance(CResourceManager* instance)
{
    Instance().reset(instance);
}

// Never creates: null means there is no manager at the moment.
CResourceManager* CResourceManager::PeekInstance()
{
    return Instance().get();
}

void CResourceManager::AddTexture(const char* /*name*/, IDirect3DResource9* resource)
{
    const D3DRESOURCETYPE type = resource->GetType();
    // The reported type decides which cast is valid; other types are logged and not counted.
    switch (type) {
    case D3DRTYPE_TEXTURE:
        m_TotalTextureBytes +=
            CDeviceManager::GetTextureMemorySize(static_cast<IDirect3DTexture9*>(resource));
        break;
    case D3DRTYPE_CUBETEXTURE:
        m_TotalTextureBytes +=
            CDeviceManager::GetCubeTextureMemorySize(static_cast<IDirect3DCubeTexture9*>(resource));
        break;
    default:
        LogPrintf("CResourceManager: unknown texture type: %u\n", static_cast<unsigned>(type));
        break;
    }
}
