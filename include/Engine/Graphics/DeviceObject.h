// Base of every owner of default-pool Direct3D resources.
//
// An object registers with the CDeviceManager when constructed (in construction
// order) and unregisters when destroyed. Before a device reset the manager calls
// OnLostDevice, which releases the resources; there is no restore call: each owner
// creates its resources again on their next use.
#pragma once

class CDeviceObject {
public:
    CDeviceObject();
    CDeviceObject(const CDeviceObject&) = delete;
    CDeviceObject& operator=(const CDeviceObject&) = delete;
    virtual ~CDeviceObject();

    virtual void OnLostDevice() = 0;
};
