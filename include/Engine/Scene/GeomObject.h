// The drawable scene node: an Object with meshes, a visible flag and render-queue parts.
//
// This holds the base the device helpers and materials rely on: the type, the mesh list,
// the visible flag, and the process-wide drawn object that DrawMesh publishes before the
// mesh's material is applied. The scene's root is a GeomObject made by name.
#pragma once

#include "Engine/Scene/Object.h"
#include "Engine/Scene/RenderQueueObject.h"
#include "Platform/D3D9.h"

#include <vector>

class Mesh;

class GeomObject : public Object, public RenderQueueObject {
public:
    explicit GeomObject(const std::string& name);

    int GetType() override { return kTypeGeomObject; }
    bool IsGeometry() override { return true; }
    ~GeomObject() override;
    bool IsVisible() override { return m_bVisible; }

    int GetPartCount() override;
    RenderQueueObjectPart* GetPart(int index) override;

    int GetMeshCount() const { return static_cast<int>(m_Meshes.size()); }
    Mesh* GetMesh(int index) const { return m_Meshes[index]; }

    void SetVisible(bool visible, bool recursive);
    void SetOcclusionTested(bool on) { m_bOcclusionTested = on; }
    bool IsOcclusionTested() const { return m_bOcclusionTested; }

    // Draws mesh `meshIndex`: publishes this object as the drawn object, then sets the
    // world matrix through the device-state cache. The third value is ignored.
    void DrawMesh(IDirect3DDevice9* device, int meshIndex, int unused);

    // The object whose mesh is being drawn; set by DrawMesh and never cleared.
    static GeomObject* GetDrawnObject();

protected:
    std::vector<Mesh*> m_Meshes;
    bool m_bVisible = true;
    bool m_bOcclusionTested = true;
};
