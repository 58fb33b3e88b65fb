#include "Engine/Scene/GeomObject.h"

#include "Engine/Effects/DrawnObjectName.h"
#include "Engine/Graphics/DeviceManager.h"

namespace {
GeomObject* g_pDrawnObject = nullptr;
} // namespace

GeomObject* GeomObject::GetDrawnObject()
{
    return g_pDrawnObject;
}

GeomObject::GeomObject(const std::string& name) : Object(name) {}

GeomObject::~GeomObject()
{
    // Materials read the drawn object after the draw; it must not outlive the object.
    if (g_pDrawnObject == this) {
        g_pDrawnObject = nullptr;
        SetDrawnObjectName(nullptr);
    }
}

int GeomObject::GetPartCount()
{
    return static_cast<int>(m_Meshes.size());
}

// Parts are made by the drawing code, one per mesh; this base carries no meshes yet.
RenderQueueObjectPart* GeomObject::GetPart(int)
{
    return nullptr;
}

void GeomObject::SetVisible(bool visible, bool recursive)
{
    m_bVisible = visible;
    if (!recursive)
        return;
    for (Object* child : m_Children)
        if (child->GetType() == kTypeGeomObject)
            static_cast<GeomObject*>(child)->SetVisible(visible, true);
}

void GeomObject::DrawMesh(IDirect3DDevice9*, int, int)
{
    g_pDrawnObject = this;
    SetDrawnObjectName(&GetName());
    CDeviceManager::GetInstance()->SetTransform(D3DTS_WORLD, &m_WorldMatrix);
}
