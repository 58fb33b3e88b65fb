// The render-queue entry of one mesh of a geometry object.
//
// Opaque parts sort by the shared vertex buffer that holds their mesh (one group per
// buffer, numbered in the order the buffers are first seen), then near to far;
// transparent parts come after every opaque group, far to near. A part's transparency
// and group are fixed when they are first known.
#pragma once

#include "Engine/Scene/RenderQueueObjectPart.h"

#include <cstdint>

class CDeviceManager;
class GeomObject;

class GeomObjectPart : public RenderQueueObjectPart {
public:
    GeomObjectPart(GeomObject* owner, uint32_t meshIndex, bool transparent);
    virtual ~GeomObjectPart() = default;

    // Sets the blending of opaque or transparent drawing, then draws the mesh.
    void Render() override;
    void UpdateSortKeys() override;

    bool IsTransparent() const { return m_bTransparent; }
    uint32_t GetMeshIndex() const { return m_MeshIndex; }

private:
    GeomObject* m_pOwner;
    uint32_t m_MeshIndex;
    bool m_bGroupAssigned = false;
    bool m_bTransparent;
    CDeviceManager* m_pDeviceManager = nullptr;
};
