/*
 * Clones are built once, in the constructor, and later exchanged with the meshes' own materials
 * around a pass. Two vectors indexed by mesh number run in step: one owns the clones, the other
 * holds plain pointers to the materials they stand in for. A swap-in has to be followed by a
 * swap-out before the next swap-in, because swapping in twice would record the clone as the mesh's
 * own material.
 */
#include "Nature/MaterialCloneSet.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"

#include <array>

namespace {

// The slots the water's passes cannot draw: what reads them is cleared from the clones.
constexpr std::array<int, 5> kLeftOutSlots = {kSlotEnvironment, kSlotBump, kSlotEnvironmentAlpha,
                                              kSlotProjection, kSlotSpecular};

std::unique_ptr<Material> MakeClone(const Material& source)
{
    auto clone = std::make_unique<Material>(source, source.GetName() + MaterialCloneSet::kCloneSuffix);
    for (int slot : kLeftOutSlots)
        clone->SetMapUsed(slot, false);
    clone->SetEffectPattern(MaterialCloneSet::kClonePattern);
    return clone;
}

} // namespace

MaterialCloneSet::MaterialCloneSet(GeomObject* object) : m_pObject(object)
{
    if (object == nullptr)
        return;
    const int meshCount = object->GetMeshCount();
    for (int i = 0; i < meshCount; ++i) {
        Material* material = MeshAt(i)->GetMaterial();
        if (material == nullptr || !NeedsClone(*material))
            continue;
        // Both vectors stay empty until a mesh needs a clone, which is what HasClones tests, and
        // then grow to the full mesh count at once. With five meshes of which only mesh 2
        // qualifies, the size 0 is below 3 at i = 2, both become five long, and entries 0, 1, 3
        // and 4 stay null.
        if (m_Clones.size() < static_cast<size_t>(i) + 1) {
            m_Clones.resize(static_cast<size_t>(meshCount));
            m_OwnMaterials.resize(static_cast<size_t>(meshCount), nullptr);
        }
        m_OwnMaterials[static_cast<size_t>(i)] = material;
        m_Clones[static_cast<size_t>(i)] = MakeClone(*material);
    }
}

// Defaulted here because destroying the clones needs the complete Material type, which the header
// only declares.
MaterialCloneSet::MaterialCloneSet(MaterialCloneSet&&) noexcept = default;
MaterialCloneSet& MaterialCloneSet::operator=(MaterialCloneSet&&) noexcept = default;
MaterialCloneSet::~MaterialCloneSet() = default;

bool MaterialCloneSet::NeedsClone(const Material& material)
{
    for (int slot : kLeftOutSlots)
        if (material.IsMapUsed(slot))
            return true;
    return false;
}

Mesh* MaterialCloneSet::MeshAt(int index) const
{
    return m_pObject->GetMesh(index);
}

Material* MaterialCloneSet::GetClone(int mesh) const
{
    return mesh >= 0 && mesh < GetEntryCount() ? m_Clones[static_cast<size_t>(mesh)].get() : nullptr;
}

Material* MaterialCloneSet::GetOwnMaterial(int mesh) const
{
    return mesh >= 0 && mesh < GetEntryCount() ? m_OwnMaterials[static_cast<size_t>(mesh)] : nullptr;
}

void MaterialCloneSet::RecordAndSwapIn()
{
    for (int i = 0; i < GetEntryCount(); ++i)
        SwapInMesh(i);
}

void MaterialCloneSet::SwapOut()
{
    for (int i = 0; i < GetEntryCount(); ++i)
        SwapOutMesh(i);
}

void MaterialCloneSet::SwapInMesh(int mesh)
{
    Material* clone = GetClone(mesh);
    if (clone == nullptr)
        return;
    // Recorded at every swap, so a material given to the mesh after set-up is the one
    // that comes back.
    m_OwnMaterials[static_cast<size_t>(mesh)] = MeshAt(mesh)->GetMaterial();
    MeshAt(mesh)->SetMaterial(clone);
}

void MaterialCloneSet::SwapOutMesh(int mesh)
{
    if (GetClone(mesh) == nullptr)
        return;
    if (Material* own = GetOwnMaterial(mesh))
        MeshAt(mesh)->SetMaterial(own);
}
