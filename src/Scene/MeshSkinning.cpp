// Skinned meshes: the "BoneInfo" stream made from the blend data, the bone objects found
// in the scene by name, and the "BoneMatrices" rows handed to the effect before a draw.
//
// Bone lists come from packs: a slot index may exceed the number of bones and a bone may
// name an object the scene does not have. The slots are therefore sized to the largest
// index + 1, and a slot without an object keeps the identity (the missing name is logged
// once).
#include "Engine/Scene/Mesh.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

// D3DFVF_XYZ | D3DFVF_DIFFUSE: an effect reads the weights as a position and the
// indices as a colour.
constexpr DWORD kBoneInfoFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr UINT kBoneInfoStride = sizeof(Mesh::BlendRecord);
constexpr uint8_t kUnusedBoneIndex = 255;
constexpr UINT kRowsPerBone = 3;
constexpr char kBoneMatricesVariable[] = "BoneMatrices";

D3DXMATRIX KeyZeroMatrix(const Object* object)
{
    return object->GetAnimationKey(0).matrix;
}

} // namespace

D3DXMATRIX GetBindPoseMatrix(const Object* object)
{
    D3DXMATRIX pose = KeyZeroMatrix(object);
    for (const Object* ancestor = object->GetParent(); ancestor != nullptr;
         ancestor = ancestor->GetParent()) {
        const D3DXMATRIX key = KeyZeroMatrix(ancestor);
        D3DXMatrixMultiply(&pose, &pose, &key);
    }
    return pose;
}

void Mesh::SetSkinning(bool skinning)
{
    m_bSkinning = skinning;
    if (!skinning)
        return;
    if (!m_BlendData.empty() && m_BoneInfoBuffer == nullptr) {
        CreateBoneInfoBuffer();
        m_bBonesResolved = false;
    }
    m_bCulling = false;
}

void Mesh::CreateBoneInfoBuffer()
{
    const UINT bytes =
        static_cast<UINT>(m_BlendData.size() * sizeof(BlendRecord)) / kBoneInfoStride * kBoneInfoStride;
    m_BoneInfoBuffer = CVertexBufferManager::GetInstance()->Allocate(bytes, kBoneInfoFormat, 0,
                                                                     D3DPOOL_DEFAULT, false, "BoneInfo");
    if (m_BoneInfoBuffer == nullptr || m_BoneInfoBuffer->GetSize() == 0)
        return;
    BYTE* out = m_BoneInfoBuffer->GetData();
    const size_t count = std::min<size_t>(m_BlendData.size(), m_BoneInfoBuffer->GetSize() / kBoneInfoStride);
    for (size_t v = 0; v < count; ++v) {
        BlendRecord record = m_BlendData[v];
        for (int k = 0; k < 3; ++k) {
            if (record.indices[k] == kUnusedBoneIndex)
                record.weights[k] = 0.0f;
        }
        for (uint8_t& index : record.indices) {
            if (index == kUnusedBoneIndex)
                index = 0;
        }
        std::memcpy(out + v * kBoneInfoStride, &record, kBoneInfoStride);
    }
}

void Mesh::ResolveBones()
{
    size_t slots = 0;
    for (const MeshBone& bone : m_Bones)
        slots = std::max<size_t>(slots, size_t(bone.index) + 1);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_BoneObjects.assign(slots, nullptr);
    m_BoneOffsets.assign(slots, identity);
    const D3DXMATRIX ownerPose = m_pOwner != nullptr ? GetBindPoseMatrix(m_pOwner) : identity;
    for (const MeshBone& bone : m_Bones) {
        Object* object = m_pScene != nullptr ? m_pScene->GetObject(bone.name, Object::kTypeObject) : nullptr;
        if (object == nullptr) {
            if (std::find(m_MissingBonesLogged.begin(), m_MissingBonesLogged.end(), bone.name) ==
                m_MissingBonesLogged.end()) {
                m_MissingBonesLogged.push_back(bone.name);
                LogPrintf("Warning: bone object %s not found, its vertices stay in place\n",
                          bone.name.c_str());
            }
            continue;
        }
        m_BoneObjects[bone.index] = object;
        D3DXMATRIX bonePose = GetBindPoseMatrix(object);
        D3DXMatrixInverse(&bonePose, nullptr, &bonePose);
        D3DXMatrixMultiply(&m_BoneOffsets[bone.index], &ownerPose, &bonePose);
    }
    m_bBonesResolved = true;
}

// Looks "BoneMatrices" up again when the material changed or its technique is gone; true
// when a variable is at hand.
bool Mesh::RefreshBoneVariable()
{
    if (m_pMaterial != m_pBoneVariableMaterial || m_BoneVariable.expired()) {
        m_pBoneVariableMaterial = m_pMaterial;
        m_BoneVariable.reset();
        if (m_pMaterial != nullptr) {
            if (m_pMaterial->IsDirty())
                m_pMaterial->UpdateEffect();
            Technique* technique = m_pMaterial->IsReady() ? m_pMaterial->GetEffect().GetTechnique() : nullptr;
            if (technique != nullptr)
                m_BoneVariable = technique->GetVariable(kBoneMatricesVariable);
        }
    }
    return !m_BoneVariable.expired();
}

// Per slot the first three columns of offset x bone world, so that an effect gets
// x' = dot((x, y, z, 1), row 3k) and so on.
void Mesh::WriteBoneConstants()
{
    m_BoneConstants.resize(m_BoneObjects.size() * kRowsPerBone);
    for (size_t k = 0; k < m_BoneObjects.size(); ++k) {
        D3DXMATRIX m = m_BoneOffsets[k];
        if (m_BoneObjects[k] != nullptr)
            D3DXMatrixMultiply(&m, &m_BoneOffsets[k], &m_BoneObjects[k]->GetWorldMatrix());
        for (UINT column = 0; column < kRowsPerBone; ++column)
            m_BoneConstants[k * kRowsPerBone + column] =
                D3DXVECTOR4(m.m[0][column], m.m[1][column], m.m[2][column], m.m[3][column]);
    }
}

UINT Mesh::ApplyBones(IDirect3DDevice9* device, UINT stream)
{
    if (!m_bBonesResolved)
        ResolveBones();
    if (!RefreshBoneVariable() || m_BoneInfoBuffer == nullptr)
        return stream;
    WriteBoneConstants();
    m_BoneVariable.lock()->SetVectorArray(m_BoneConstants.data(),
                                          static_cast<unsigned>(m_BoneConstants.size()));
    device->SetStreamSource(stream, m_BoneInfoBuffer->GetBuffer(), m_BoneInfoBuffer->GetOffset(),
                            kBoneInfoStride);
    return stream + 1;
}

void Mesh::AppendBoneNameSuffix(const std::string& suffix)
{
    for (MeshBone& bone : m_Bones)
        bone.name += suffix;
    m_bBonesResolved = false;
}

void Mesh::RenameBone(const std::string& oldName, const std::string& newName)
{
    if (&oldName == &newName)
        return;
    auto bone =
        std::find_if(m_Bones.begin(), m_Bones.end(), [&](const MeshBone& b) { return b.name == oldName; });
    if (bone != m_Bones.end())
        bone->name = newName;
    m_bBonesResolved = false;
}

void Mesh::DebugDrawBones()
{
    if (!m_bBonesResolved)
        ResolveBones();
    const D3DXVECTOR3 extent = m_BoundsMax - m_BoundsMin;
    const float padding = std::min({extent.x, extent.y, extent.z}) * 0.1f * 0.5f;
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    for (Object* bone : m_BoneObjects) {
        if (bone == nullptr)
            continue;
        D3DXVECTOR3 low(-padding, -padding, -padding);
        D3DXVECTOR3 high(padding, padding, padding);
        for (const Object* child : bone->GetChildren()) {
            const D3DXMATRIX& local = child->GetLocalMatrix();
            const D3DXVECTOR3 position(local._41, local._42, local._43);
            D3DXVec3Minimize(&low, &low, &position);
            D3DXVec3Maximize(&high, &high, &position);
        }
        CDebugInfo::GetInstance()->DrawBox((low + high) * 0.5f, high - low, bone->GetWorldMatrix(), white);
    }
}
