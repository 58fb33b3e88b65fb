#include "Engine/Graphics/DeviceObject.h"

#include "Engine/Graphics/DeviceManager.h"

CDeviceObject::CDeviceObject()
{
    CDeviceManager::GetInstance()->RegisterDeviceObject(this);
}

CDeviceObject::~CDeviceObject()
{
    // The final clean-up may have destroyed the manager already.
    if (CDeviceManager* manager = CDeviceManager::GetExistingInstance())
        manager->UnregisterDeviceObject(this);
}
