// Simplified copies of an object's materials for the water's reflection and refraction
// passes: a mesh whose material uses environment, bump, environment-alpha, projection or
// specular maps is drawn there with a copy that has none of them and takes a basic effect.
// The set also remembers each mesh's own material, so a pass can give it back.
#pragma once

#include <memory>
#include <vector>

class GeomObject;
class Material;
class Mesh;

class MaterialCloneSet {
public:
    static constexpr const char* kCloneSuffix = "_clone";
    static constexpr const char* kClonePattern = "Basic.*";

    explicit MaterialCloneSet(GeomObject* object);
    MaterialCloneSet(MaterialCloneSet&&) noexcept;
    MaterialCloneSet& operator=(MaterialCloneSet&&) noexcept;
    ~MaterialCloneSet();

    GeomObject* GetObject() const { return m_pObject; }
    bool HasClones() const { return !m_Clones.empty(); }
    // Both null for a mesh without clone and for every mesh of a set without clones.
    Material* GetClone(int mesh) const;
    Material* GetOwnMaterial(int mesh) const;
    int GetEntryCount() const { return static_cast<int>(m_Clones.size()); }

    // Each cloned mesh's current material becomes its recorded one, then the mesh gets
    // its clone; SwapOut gives every cloned mesh its recorded material back. The Mesh
    // forms do the same for one mesh (nothing for a mesh without clone).
    void RecordAndSwapIn();
    void SwapOut();
    void SwapInMesh(int mesh);
    void SwapOutMesh(int mesh);

    // True when the material uses any map slot that the passes leave out.
    static bool NeedsClone(const Material& material);

private:
    Mesh* MeshAt(int index) const;

    GeomObject* m_pObject = nullptr;
    std::vector<Material*> m_OwnMaterials;
    std::vector<std::unique_ptr<Material>> m_Clones;
};
