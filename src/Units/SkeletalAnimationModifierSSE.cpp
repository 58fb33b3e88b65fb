/*
 * Skins a geometry object in place each time its modifier is applied. Apply first makes sure the
 * skin data matches the object's meshes, then turns the current bone matrices into the palette and
 * lets the kernels rewrite the vertex ranges from the skin records. The timer is reset at each
 * skinning, so a further Apply before time advances does no vertex work. Bones are held as plain
 * pointers and must outlive their slot.
 */
#include "Units/SkeletalAnimationModifierSSE.h"

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <algorithm>

namespace {

// Shared by all modifiers; while it is false Apply returns before touching the object, whose
// vertices and matrix stay as last written.
bool g_bGlobalSkinningEnabled = true;

// Under one float step of the timer no time has passed: the vertices are current.
constexpr double kSmallestSkinningInterval = 1.1920929e-7;

} // namespace

SkeletalAnimationModifierSSE::SkeletalAnimationModifierSSE(Scene* scene)
    : m_Bones(kBoneSlotCount), m_Palette(kBoneSlotCount), m_pScene(scene),
      m_Timer(1.0f, 0.0, GetGlobalTimer())
{
    // Slots that never receive a bone keep the identity, so they leave a vertex where it is.
    for (D3DXMATRIXA16& matrix : m_Palette)
        D3DXMatrixIdentity(&matrix);
    for (BoneEntry& entry : m_Bones)
        D3DXMatrixIdentity(&entry.offset);
    m_Timer.SetTime(0.0f);
}

void SkeletalAnimationModifierSSE::SetGlobalSkinningEnabled(bool enabled)
{
    g_bGlobalSkinningEnabled = enabled;
}

bool SkeletalAnimationModifierSSE::IsGlobalSkinningEnabled()
{
    return g_bGlobalSkinningEnabled;
}

// The bone's world matrix at this moment becomes its bind pose, so it has to be in that pose when
// added. An occupied slot is refused; RemoveBone must free it first.
void SkeletalAnimationModifierSSE::AddBone(Object* bone, uint8_t index)
{
    // The palette has no slot for the index that names no bone.
    if (index >= kBoneSlotCount) {
        LogPrintf("Error: bone %s with index %i is out of range!\n", bone->GetName().c_str(), int{index});
        return;
    }
    BoneEntry& slot = m_Bones[index];
    if (slot.bone != nullptr) {
        LogPrintf("Error: bone %s with index %i is already present!\n", bone->GetName().c_str(), int{index});
        return;
    }
    // The count is the highest index plus one, not the number of bones: adding index 7 first makes
    // it 8, and the empty slots below are skipped later.
    m_BoneCount = std::max(m_BoneCount, int32_t{index} + 1);
    // A matrix without an inverse, such as one scaled to zero, falls back to the identity.
    if (D3DXMatrixInverse(&slot.offset, nullptr, &bone->GetWorldMatrix()) == nullptr)
        D3DXMatrixIdentity(&slot.offset);
    slot.bone = bone;
}

// The bone count and the palette matrix stay as they are, so vertices weighted to this slot keep
// following the bone's last pose.
void SkeletalAnimationModifierSSE::RemoveBone(uint8_t index)
{
    if (index < kBoneSlotCount)
        m_Bones[index].bone = nullptr;
}

void SkeletalAnimationModifierSSE::Apply(Object* object)
{
    if (!g_bGlobalSkinningEnabled || object == nullptr || !object->IsGeometry())
        return;
    auto* geometry = static_cast<GeomObject*>(object);
    if (!m_bInitialised || NeedsInitialise(geometry))
        Initialise(geometry);
    if (!m_bEnabled)
        return;
    // The vertices are written in world space, so any other matrix here would transform them a
    // second time. This runs even when the skinning below is skipped.
    D3DXMatrixIdentity(&object->GetWorldMatrix());
    if (object->IsStatic())
        object->MakeDynamic();
    if (m_Timer.GetTime() < kSmallestSkinningInterval)
        return;
    m_Timer.SetTime(0.0f);
    UpdatePalette();
    SkinMeshes(geometry);
}

// Skin records are tied to a mesh by index and vertex count, and these two alone are compared.
// Without skin data the answer is false.
bool SkeletalAnimationModifierSSE::NeedsInitialise(GeomObject* object) const
{
    for (const SkinMeshData& skin : m_MeshSkinData) {
        if (skin.meshIndex >= static_cast<uint32_t>(object->GetMeshCount()))
            return true;
        if (skin.GetRecordCount() != object->GetMesh(static_cast<int>(skin.meshIndex))->GetVertexCount())
            return true;
    }
    return false;
}

// The offset undoes the bind pose and the world matrix applies the current one. A bone bound at x
// = 10 and now at x = 15 gives a shift of 5; one that has not moved gives the identity up to
// rounding.
void SkeletalAnimationModifierSSE::UpdatePalette()
{
    for (int32_t i = 0; i < m_BoneCount; ++i) {
        const BoneEntry& slot = m_Bones[static_cast<size_t>(i)];
        if (slot.bone != nullptr)
            D3DXMatrixMultiply(&m_Palette[static_cast<size_t>(i)], &slot.offset,
                               &slot.bone->GetWorldMatrix());
    }
}

void SkeletalAnimationModifierSSE::SkinMeshes(GeomObject* object)
{
    for (const SkinMeshData& skin : m_MeshSkinData) {
        Mesh* mesh = object->GetMesh(static_cast<int>(skin.meshIndex));
        const std::shared_ptr<CManagedVertexBuffer>& range = mesh->GetVertexRange();
        const uint32_t count = skin.GetRecordCount();
        const uint32_t stride = mesh->GetVertexSize();
        // Long records make the kernels write the extra sets as well, so the vertex must have room
        // for the larger size.
        const uint32_t written =
            skin.recordSize == kLongSkinRecordSize ? kSkinnedVertexBytesWithExtraSets : kSkinnedVertexBytes;
        // The kernels write whole vertices at fixed offsets: a range they would overrun
        // is left alone.
        if (range == nullptr || stride < written || size_t{range->GetSize()} < size_t{count} * stride)
            continue;
        BYTE* vertices = range->GetData();
        if (vertices == nullptr)
            continue;
        SkinningKernelInput input{&skin, m_Palette.data(), count, vertices, stride, nullptr};
        const std::shared_ptr<CManagedVertexBuffer>& tangents =
            mesh->GetTangentRange(mesh->HasSmoothedNormals());
        // Tangents are optional: if the skin has none, or the mesh's range is absent or too short
        // for the record count, the vertices are still skinned without them.
        const bool tangentsFit = !skin.tangents.empty() && tangents != nullptr &&
                                 size_t{tangents->GetSize()} >= size_t{count} * Mesh::kTangentRecordSize;
        if (tangentsFit)
            input.tangents = reinterpret_cast<float*>(tangents->GetData());
        // Tests the pointer rather than the size check, so a range that yields no data also takes
        // the plain kernel.
        if (input.tangents != nullptr)
            SkinVerticesAndTangents(input);
        else
            SkinVertices(input);
    }
}
