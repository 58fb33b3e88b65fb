// The skin of a geometry object: one record per vertex of every mesh the kernels can
// write, in world space of the bind pose, and the bones of the first mesh's list.
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/FormatString.h"
#include "Units/FVFVertexLayout.h"
#include "Units/SkeletalAnimationModifierSSE.h"

#include <xmmintrin.h>

#include <cstring>

namespace {

// Number of floats that CopyPair moves for one texture set, and the only set width KernelsCanWrite
// accepts.
constexpr uint32_t kTexturePairFloats = 2;
constexpr DWORD kSkinnedRangeUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;

// The kernels write position, normal and two-float texture pairs at fixed offsets.
bool KernelsCanWrite(const FVFVertexLayout& layout)
{
    // A colour would sit between the normal and the texture coordinates and push the first pair
    // away from byte 24, where the kernels write it.
    if (!layout.hasPosition || !layout.hasNormal || layout.hasDiffuse || layout.hasSpecular ||
        layout.textureSetCount == 0)
        return false;
    for (uint32_t set = 0; set < layout.textureSetCount; ++set)
        if (layout.textureSetFloats[set] != kTexturePairFloats)
            return false;
    return true;
}

// 1 / sum, the reciprocal estimate refined by one Newton step.
float Reciprocal(float sum)
{
    // The hardware estimate is good to about 12 bits and the step roughly doubles that: for a sum
    // of 2, an estimate of 0.4998 becomes 0.4998 x (2 - 0.9996), about 0.4999999. A sum of 0 must
    // not reach this.
    const float estimate = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(sum)));
    return estimate * (2.0f - sum * estimate);
}

// The bones the vertex follows lead the record, with their weights; a slot of 255 is
// skipped wherever it stands. The fourth weight is what the three stored ones leave.
void FillBlend(SkinRecord& record, const Mesh::BlendRecord& blend)
{
    // Stored weights of 0.5, 0.3 and 0.1 leave 0.1 for the fourth slot.
    const float stored[SkinRecord::kBoneSlots] = {
        blend.weights[0], blend.weights[1], blend.weights[2],
        1.0f - (blend.weights[0] + blend.weights[1] + blend.weights[2])};
    int32_t used = 0;
    float sum = 0.0f;
    for (uint32_t slot = 0; slot < SkinRecord::kBoneSlots; ++slot)
        record.bones[slot] = SkinRecord::kNoBone;
    // Packs the used slots to the front, so the kernels can loop to `count` without testing for
    // 255. Indices 7, 255, 3, 255 with weights 0.5, 0.2, 0.3 give bones 7, 3 and weights 0.5, 0.3;
    // their sum of 0.8 then scales them to 0.625 and 0.375.
    for (uint32_t slot = 0; slot < SkinRecord::kBoneSlots; ++slot) {
        if (blend.indices[slot] == SkinRecord::kNoBone)
            continue;
        record.bones[used] = blend.indices[slot];
        record.weights[used] = stored[slot];
        sum += stored[slot];
        ++used;
    }
    record.count = used;
    // No scale exists for a zero sum. The bones stay counted, and SkinVertex finds the zero sum
    // again and keeps the bind pose.
    if (sum == 0.0f)
        return;
    const float scale = Reciprocal(sum);
    for (int32_t j = 0; j < used; ++j)
        record.weights[j] *= scale;
}

void CopyPair(float* target, const uint8_t* source)
{
    std::memcpy(target, source, kTexturePairFloats * sizeof(float));
}

D3DXVECTOR3 ReadVector(const uint8_t* source)
{
    D3DXVECTOR3 v;
    std::memcpy(&v, source, sizeof(v));
    return v;
}

// Tangent and binormal of one tangent record through the normal matrix; their fourth
// floats stay.
void FillTangents(float* target, const uint8_t* source, const D3DXMATRIX& normalMatrix)
{
    // All eight floats are copied first; the loop then overwrites only three of each four, which
    // is how the fourth ones survive.
    std::memcpy(target, source, kTangentFloats * sizeof(float));
    for (int part = 0; part < 2; ++part) {
        float* vector = target + 4 * part;
        D3DXVECTOR3 transformed;
        const D3DXVECTOR3 original(vector[0], vector[1], vector[2]);
        D3DXVec3TransformNormal(&transformed, &original, &normalMatrix);
        std::memcpy(vector, &transformed, sizeof(transformed));
    }
}

} // namespace

// Starts from scratch on each call: old bone pointers and skins go before new ones are made. A
// rejected mesh adds no entry, so a position in m_MeshSkinData need not equal the mesh index;
// SkinMeshData::meshIndex carries it.
void SkeletalAnimationModifierSSE::Initialise(GeomObject* object)
{
    for (BoneEntry& slot : m_Bones)
        slot.bone = nullptr;
    m_bInitialised = true;
    m_MeshSkinData.clear();
    for (int m = 0; m < object->GetMeshCount(); ++m)
        InitialiseMesh(object, static_cast<uint32_t>(m));
    AddBonesOf(object);
}

// Every check that can reject the mesh comes before anything is stored, so a rejected mesh gets no
// skin and keeps its own vertex range.
void SkeletalAnimationModifierSSE::InitialiseMesh(GeomObject* object, uint32_t meshIndex)
{
    Mesh* mesh = object->GetMesh(static_cast<int>(meshIndex));
    const char* objectName = object->GetName().c_str();
    mesh->EnsureTangentSpace();
    if (mesh->GetBoneCount() == 0) {
        LogPrintf("Error: mesh %u of object %s doesn't contain bones!\n", meshIndex, objectName);
        return;
    }
    const uint32_t count = mesh->GetVertexCount();
    // The vertex loop reads one blend record per vertex, so fewer would be read past the end. The
    // empty test also turns away a mesh with no vertices, for which the size test alone would
    // pass.
    if (mesh->GetBlendData().empty() || mesh->GetBlendData().size() < count) {
        LogPrintf("Error: mesh %u of object %s doesn't contain bone weights!\n", meshIndex, objectName);
        return;
    }
    const std::shared_ptr<CManagedVertexBuffer> source = mesh->GetVertexRange();
    // A missing range goes in as format 0, which declares no texture sets, so KernelsCanWrite
    // refuses it and the || below never reaches GetSize on a null pointer.
    const FVFVertexLayout layout(source != nullptr ? source->GetData(false) : nullptr,
                                 source != nullptr ? source->GetFormat() : 0);
    if (!KernelsCanWrite(layout) || size_t{source->GetSize()} < size_t{count} * layout.stride) {
        LogPrintf("Error: mesh %u of object %s has a vertex format the skinning does not support!\n",
                  meshIndex, objectName);
        return;
    }

    const D3DXMATRIX world = object->GetWorldMatrix();
    D3DXMATRIX inverse;
    // A world matrix that can't be inverted yields null; identity then leaves normals and tangents
    // as the mesh has them.
    if (D3DXMatrixInverse(&inverse, nullptr, &world) == nullptr)
        D3DXMatrixIdentity(&inverse);
    D3DXMATRIX normalMatrix;
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale:
    // stretching x by 2 halves the x of a normal.
    D3DXMatrixTranspose(&normalMatrix, &inverse);
    const std::shared_ptr<CManagedVertexBuffer>& tangentRange =
        mesh->GetTangentRange(mesh->HasSmoothedNormals());
    // A tangent stream too short for the vertex count is treated as absent, which leaves
    // skin.tangents empty.
    const bool hasTangents = tangentRange != nullptr &&
                             size_t{tangentRange->GetSize()} >= size_t{count} * Mesh::kTangentRecordSize;
    const uint8_t* tangents = hasTangents ? tangentRange->GetData(false) : nullptr;

    SkinMeshData skin;
    skin.meshIndex = meshIndex;
    skin.recordSize = layout.textureSetCount < 2 ? kShortSkinRecordSize : kLongSkinRecordSize;
    // The zero fill is what texCoord2 keeps when the mesh has exactly two texture sets.
    skin.records.assign(size_t{count} * skin.recordSize, 0);
    if (hasTangents)
        skin.tangents.assign(size_t{count} * kTangentFloats, 0.0f);

    // Two texture sets do not fit the vertices the kernels write: such a mesh moves to a
    // range of the skinned layout.
    std::shared_ptr<CManagedVertexBuffer> skinnedRange;
    uint8_t* skinnedVertices = nullptr;
    if (layout.textureSetCount == 2) {
        const std::string name = FormatString("%smesh%02u_skeletal", objectName, meshIndex);
        skinnedRange = CVertexBufferManager::GetInstance()->Allocate(count * kSkinnedVertexBytesWithExtraSets,
                                                                     kSkinnedFormat, kSkinnedRangeUsage,
                                                                     D3DPOOL_DEFAULT, false, name.c_str());
        skinnedVertices = skinnedRange->GetData();
    }

    for (uint32_t v = 0; v < count; ++v) {
        SkinRecord& record = skin.Record(v);
        const D3DXVECTOR3 position = ReadVector(layout.Position(v));
        const D3DXVECTOR3 normal = ReadVector(layout.Normal(v));
        D3DXVECTOR3 worldPosition;
        D3DXVECTOR3 worldNormal;
        D3DXVec3TransformCoord(&worldPosition, &position, &world);
        D3DXVec3TransformNormal(&worldNormal, &normal, &normalMatrix);
        std::memcpy(record.position, &worldPosition, sizeof(worldPosition));
        record.position[3] = 1.0f;
        std::memcpy(record.normal, &worldNormal, sizeof(worldNormal));
        record.normal[3] = 0.0f;
        FillBlend(record, mesh->GetBlendData()[v]);
        if (hasTangents)
            FillTangents(skin.tangents.data() + size_t{v} * kTangentFloats,
                         tangents + size_t{v} * Mesh::kTangentRecordSize, normalMatrix);
        CopyPair(record.texCoord0, layout.TextureSet(v, 0));
        // These tests guard memory as well as meaning: in a 64-byte record texCoord1 and texCoord2
        // would fall into the next vertex's record, or past the buffer for the last one.
        if (layout.textureSetCount >= 2)
            CopyPair(record.texCoord1, layout.TextureSet(v, 1));
        if (layout.textureSetCount >= 3)
            CopyPair(record.texCoord2, layout.TextureSet(v, 2));
        if (skinnedVertices != nullptr) {
            // Puts the bind pose into the new range: position at byte 0, normal at 12, first pair
            // at 24, second at 32.
            uint8_t* out = skinnedVertices + size_t{v} * kSkinnedVertexBytesWithExtraSets;
            std::memcpy(out, &worldPosition, sizeof(worldPosition));
            std::memcpy(out + sizeof(worldPosition), &worldNormal, sizeof(worldNormal));
            std::memcpy(out + 2 * sizeof(D3DXVECTOR3), record.texCoord0, sizeof(record.texCoord0));
            std::memcpy(out + kSkinnedVertexBytes, record.texCoord1, sizeof(record.texCoord1));
        }
    }
    // The swap waits until the loop is done, because `layout` reads the old range up to the last
    // vertex.
    if (skinnedRange != nullptr)
        mesh->ReplaceVertexRange(skinnedRange, kSkinnedFormat, kSkinnedVertexBytesWithExtraSets);
    m_MeshSkinData.push_back(std::move(skin));
}

void SkeletalAnimationModifierSSE::AddBonesOf(GeomObject* object)
{
    if (object->GetMeshCount() == 0)
        return;
    // Bones are looked up in the scene by name and stored under the entry's own index, so one that
    // isn't found leaves the others in their places.
    for (const MeshBone& entry : object->GetMesh(0)->GetBones()) {
        Object* bone = m_pScene->GetObject(entry.name, Object::kTypeObject);
        if (bone == nullptr) {
            LogPrintf("Error: can't find bone object %s\n", entry.name.c_str());
            continue;
        }
        if (bone->IsGeometry())
            static_cast<GeomObject*>(bone)->SetVisible(false, false);
        AddBone(bone, entry.index);
    }
}
