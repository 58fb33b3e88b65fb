// Clones of geometry objects under suffixed names, with their materials and children.
#include "Engine/Scene/GeomObject.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <memory>

// Copies the object under its name plus the suffix, then optionally gives it separate materials, a
// parent and copies of its children. Without a scene the copy keeps the source's materials and is
// not registered.
GeomObject* GeomObject::Clone(const std::string& suffix, Scene* scene, Object* parent, bool copyMaterials,
                              bool ownVertexData, bool link, bool recursive)
{
    auto* copy = new GeomObject(*this, m_Name + suffix, ownVertexData);
    if (copyMaterials && scene != nullptr) {
        for (Mesh* mesh : copy->m_Meshes) {
            Material* material = mesh->GetMaterial();
            if (material == nullptr)
                continue;
            const std::string name = material->GetName() + suffix;
            // Looked up before it is created, so meshes that shared a material share its copy too:
            // with suffix "_2", two meshes using "wood" both get one "wood_2".
            std::shared_ptr<Material> suffixed = scene->GetMaterial(name);
            if (suffixed == nullptr) {
                suffixed = std::make_shared<Material>(*material, name);
                scene->SetMaterial(name, suffixed);
            }
            mesh->SetMaterial(suffixed.get());
        }
    }
    // Without an explicit parent the copy becomes a sibling of the original.
    Object* linkTo = parent != nullptr ? parent : m_pParent;
    if (link && linkTo != nullptr)
        linkTo->AddChild(copy);
    if (recursive) {
        // Copied first: cloning appends to this object's parent, never to its children,
        // but a linked clone may become a child of this object.
        const std::vector<Object*> children = m_Children;
        for (Object* child : children) {
            if (child->GetType() != kTypeGeomObject) {
                LogPrintf("ERROR: clone of %s skips child %s: it is no geometry object\n", m_Name.c_str(),
                          child->GetName().c_str());
                continue;
            }
            // The new copy is passed as the parent, so the clones repeat the original hierarchy.
            static_cast<GeomObject*>(child)->Clone(suffix, scene, copy, copyMaterials, ownVertexData, link,
                                                   true);
        }
    }
    // Runs after the recursion, so cloned children enter the scene before their parent.
    if (scene != nullptr && link)
        scene->AddObject(copy);
    return copy;
}
