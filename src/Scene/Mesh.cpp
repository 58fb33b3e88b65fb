// Building a mesh from its pack record, copies, the material, and the process-wide
// counters.
#include "Engine/Scene/Mesh.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/GeometryMath.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/D3D9/D3D9Fvf.h"

#include "Scene.pb.h"

#include <algorithm>
#include <cstring>

namespace {

// Skinned position formats (XYZB1..XYZB5) and the byte-index flag.
constexpr DWORD kBlendFormatBits = 0x100C;
// Position, then 12 bytes of weights and 4 bytes of indices.
constexpr uint32_t kSkinnedVertexHead = 28;
constexpr uint32_t kPositionBytes = 12;
// The highest number a 16-bit index can hold.
constexpr uint32_t kMaxAddressableVertices = 65535;

// Plain integers without locking: draw, read and reset them on one thread.
uint32_t g_DrawnTriangleCount = 0;
uint32_t g_DrawnMeshCount = 0;
// Read once in Load, so a change affects only meshes loaded afterwards.
bool g_bOptimizeMeshes = true;

// The result is a reference, so the case without an owner needs a string that outlives the call,
// hence the static one.
const std::string& NameOf(const GeomObject* owner)
{
    static const std::string kNoName;
    return owner != nullptr ? owner->GetName() : kNoName;
}

} // namespace

// The smoothing flag has to be set before Load, which uses it to choose the vertices it uploads.
Mesh::Mesh(const ScenePack::Mesh& record, Scene* scene, GeomObject* owner, uint32_t meshIndex, bool optimize)
    : m_Vertices(std::make_shared<std::vector<BYTE>>()), m_Indices(std::make_shared<std::vector<uint16_t>>()),
      m_pOwner(owner), m_MeshIndex(meshIndex), m_pScene(scene)
{
    m_bSmoothedNormals = scene != nullptr && scene->MatchesNamePattern(NameOf(owner));
    Load(record, optimize);
}

// The copy shares the vertex and index arrays and the buffer ranges with its source through shared
// pointers, so a write to either is seen by both; CloneWithOwnVertices separates the vertices. The
// reference count starts anew and the occlusion state is reset. The list is written by hand: a
// member added to the class but not here would get its default value in copies.
Mesh::Mesh(const Mesh& source)
    : RefCounter(), m_Vertices(source.m_Vertices), m_SmoothedVertices(source.m_SmoothedVertices),
      m_bSmoothedNormalsComputed(source.m_bSmoothedNormalsComputed), m_VertexCount(source.m_VertexCount),
      m_Indices(source.m_Indices), m_TriangleCount(source.m_TriangleCount), m_pMaterial(source.m_pMaterial),
      m_pLastTechnique(source.m_pLastTechnique), m_bOmniPassTechnique(source.m_bOmniPassTechnique),
      m_OwnMaterial(source.m_OwnMaterial), m_VertexFormat(source.m_VertexFormat),
      m_BlendData(source.m_BlendData), m_bTransparent(source.m_bTransparent),
      m_VertexBuffer(source.m_VertexBuffer), m_VertexSize(source.m_VertexSize),
      m_IndexBuffer(source.m_IndexBuffer), m_CullMode(source.m_CullMode), m_BoundsMin(source.m_BoundsMin),
      m_BoundsMax(source.m_BoundsMax), m_Corners(source.m_Corners),
      m_FrustumCachePlanes(source.m_FrustumCachePlanes), m_bFrustumResult(source.m_bFrustumResult),
      m_FrustumCacheWorld(source.m_FrustumCacheWorld), m_bCulling(source.m_bCulling),
      m_bFixedFunctionFormat(source.m_bFixedFunctionFormat), m_bUseMaterial(source.m_bUseMaterial),
      m_Bones(source.m_Bones), m_bRenderInformation(source.m_bRenderInformation), m_pOwner(source.m_pOwner),
      m_MeshIndex(source.m_MeshIndex), m_TangentBuffer(source.m_TangentBuffer),
      m_SmoothedTangentBuffer(source.m_SmoothedTangentBuffer), m_UploadedMode(source.m_UploadedMode),
      m_pOccluders(nullptr), m_bOccluded(false), m_bUsageOverrideSet(source.m_bUsageOverrideSet),
      m_UsageOverride(source.m_UsageOverride), m_pScene(source.m_pScene), m_bSkinning(source.m_bSkinning),
      m_bSmoothedNormals(source.m_bSmoothedNormals), m_BoneInfoBuffer(source.m_BoneInfoBuffer)
{
}

Mesh::~Mesh() = default;

// --- construction -------------------------------------------------------------------------

void Mesh::Load(const ScenePack::Mesh& record, bool optimize)
{
    // Order matters here. Splitting changes the vertex format and size, and the buffers are
    // allocated from both, so it comes before CreateBuffers. The index check needs the final
    // vertex count and has to pass before anything reaches the buffers.
    if (ReadVertices(record)) {
        if ((m_VertexFormat & kBlendFormatBits) != 0)
            SplitBlendData();
        ReadIndices(record);
        if (!IndicesAddressVertices()) {
            LogPrintf("ERROR: Object %s mesh %u has an index past its %u vertices\n",
                      NameOf(m_pOwner).c_str(), m_MeshIndex, m_VertexCount);
            // One bad index empties the whole mesh. The remaining steps still run, with zero
            // vertices and zero triangles, so that the mesh ends up with a material and bounds
            // like others.
            m_Vertices->clear();
            m_Indices->clear();
            m_BlendData.clear();
            m_VertexCount = 0;
            m_TriangleCount = 0;
        }
    }
    // Skinned meshes keep their order: blend records match vertices by position in the array, and
    // OptimizeVertices moves the vertices without moving those records.
    const bool reorder = optimize && m_BlendData.empty() && g_bOptimizeMeshes;
    CreateBuffers(reorder);
    // Needs the range made by CreateBuffers, since UploadVertices returns at once without one.
    UploadVertices(m_bSmoothedNormals ? 1 : 0);
    FindMaterial(record.materialname());
    if (!m_BlendData.empty())
        ReadBones(record);
    ComputeBounds();
}

// False when the record's layout cannot be read: the mesh stays empty.
bool Mesh::ReadVertices(const ScenePack::Mesh& record)
{
    m_VertexFormat = static_cast<uint32_t>(record.vertexformat());
    if ((m_VertexFormat & D3DFVF_DIFFUSE) != 0)
        LogPrintf("Object %s[%u] have vertex color.\n", NameOf(m_pOwner).c_str(), m_MeshIndex);
    m_VertexSize = D3DXGetFVFVertexSize(m_VertexFormat);
    // This only reports the count; loading goes on.
    if (record.numvertices() > static_cast<int32_t>(kMaxAddressableVertices))
        LogPrintf("ERROR: Object %s contain more than 65535 vertices\n", NameOf(m_pOwner).c_str());
    // Every vertex needs its position; a skinned one also its blend data.
    const uint32_t needed = (m_VertexFormat & kBlendFormatBits) != 0 ? kSkinnedVertexHead : kPositionBytes;
    if (m_VertexSize < needed) {
        LogPrintf("ERROR: Object %s mesh %u: vertex format 0x%x of %u bytes has no room for its data\n",
                  NameOf(m_pOwner).c_str(), m_MeshIndex, m_VertexFormat, m_VertexSize);
        return false;
    }
    // Only the whole vertices the record holds.
    const uint32_t stated = static_cast<uint32_t>(std::max(record.numvertices(), 0));
    const uint32_t present =
        m_VertexSize != 0 ? static_cast<uint32_t>(record.vertices().size() / m_VertexSize) : 0;
    // The smaller count wins, so the copy stays inside the record. If 100 vertices of 32 bytes are
    // stated but 3000 bytes are present, 3000 / 32 gives 93 whole vertices and the last 24 bytes
    // are ignored.
    m_VertexCount = std::min(stated, present);
    const auto* bytes = reinterpret_cast<const BYTE*>(record.vertices().data());
    m_Vertices->assign(bytes, bytes + size_t{m_VertexCount} * m_VertexSize);
    return true;
}

// Skinned vertices: position, 16 bytes of blend data, the rest. The blend data goes into
// the blend records and the vertices keep a plain position.
void Mesh::SplitBlendData()
{
    // For example 0x111C (four blend values with byte indices, a normal, one texture set) becomes
    // 0x0112. The vertex shrinks from 48 to 32 bytes, and the 20 bytes after the blend data are
    // kept.
    const uint32_t format = (m_VertexFormat & ~kBlendFormatBits) | D3DFVF_XYZ;
    const uint32_t size = D3DXGetFVFVertexSize(format);
    // What follows the blend data; a layout with more position bytes than the plain
    // format keeps only what fits.
    const uint32_t rest = std::min(m_VertexSize - kSkinnedVertexHead, size - kPositionBytes);
    // Zero-filled, so that target bytes with no counterpart in the source have a defined value.
    // The subtraction above cannot wrap, because ReadVertices refuses blended vertices shorter
    // than 28 bytes.
    std::vector<BYTE> split(size_t{m_VertexCount} * size, 0);
    // One record per vertex, in vertex order. From here on a non-empty array is what marks the
    // mesh as skinned.
    m_BlendData.resize(m_VertexCount);
    for (uint32_t v = 0; v < m_VertexCount; ++v) {
        const BYTE* source = m_Vertices->data() + size_t{v} * m_VertexSize;
        BYTE* target = split.data() + size_t{v} * size;
        std::memcpy(target, source, kPositionBytes);
        std::memcpy(&m_BlendData[v], source + kPositionBytes, sizeof(BlendRecord));
        std::memcpy(target + kPositionBytes, source + kSkinnedVertexHead, rest);
    }
    *m_Vertices = std::move(split);
    // Changed only now, because the loop steps through the source with the old vertex size.
    m_VertexFormat = format;
    m_VertexSize = size;
}

void Mesh::ReadIndices(const ScenePack::Mesh& record)
{
    const std::string& bytes = record.indices();
    // An odd last byte is dropped: 7 bytes give 3 indices.
    m_Indices->resize(bytes.size() / sizeof(uint16_t));
    if (!m_Indices->empty())
        std::memcpy(m_Indices->data(), bytes.data(), m_Indices->size() * sizeof(uint16_t));
    const size_t stated = static_cast<size_t>(std::max(record.numindices(), 0));
    // Only whole triangles count. With 10 indices stated and 8 present, 8 / 3 gives 2 triangles;
    // the 2 leftover indices stay in the array but are not drawn.
    m_TriangleCount = static_cast<uint32_t>(std::min(stated, m_Indices->size()) / 3);
}

bool Mesh::IndicesAddressVertices() const
{
    // Checks only the indices of whole triangles. Leftover ones at the end may have any value, so
    // code that walks the full array must test them itself.
    const auto drawn = m_Indices->begin() + static_cast<ptrdiff_t>(m_TriangleCount) * 3;
    return std::all_of(m_Indices->begin(), drawn, [this](uint16_t index) { return index < m_VertexCount; });
}

// Tries three sources in turn: the scene's material of that name, a default one made by the scene,
// and without a scene one the mesh makes itself.
void Mesh::FindMaterial(const std::string& name)
{
    const std::shared_ptr<Material> found = m_pScene != nullptr ? m_pScene->GetMaterial(name) : nullptr;
    if (found != nullptr) {
        // A light map of a mesh with one texture-coordinate set can only use set 0.
        if (found->IsMapUsed(kSlotLight) && GetVertexLayout(m_VertexFormat).texCoordCount == 1)
            found->GetEffect().GetLightMap().ResetTexCoordIndex();
        SetMaterial(found.get());
        return;
    }
    if (m_pScene != nullptr) {
        SetMaterial(m_pScene->MakeDefaultMaterial(name));
        return;
    }
    // Without a scene the mesh must hold the material itself, since m_pMaterial is a raw pointer
    // that keeps nothing alive.
    m_OwnMaterial = std::make_shared<Material>();
    m_OwnMaterial->SetName(name);
    SetMaterial(m_OwnMaterial.get());
}

// Appends to the list, so it is meant to run once per mesh. The index is narrowed to a byte, the
// size of an index in the blend data.
void Mesh::ReadBones(const ScenePack::Mesh& record)
{
    for (const ScenePack::Bone& bone : record.bone())
        m_Bones.push_back({bone.name(), static_cast<uint8_t>(bone.index())});
}

void Mesh::ComputeBounds()
{
    // With the identity as transform, the box comes out in the mesh's own space.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_BoundsMin = GetBoundingBoxMin(identity);
    m_BoundsMax = GetBoundingBoxMax(identity);
    const D3DXVECTOR3& a = m_BoundsMin;
    const D3DXVECTOR3& b = m_BoundsMax;
    // The first two entries are the opposite corners min and max, the other six mix their
    // coordinates. With min (0,0,0) and max (1,2,3), the third is (0,0,3).
    m_Corners = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z},
                 {b.x, a.y, b.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}};
}

// --- material, owner, counters ------------------------------------------------------------

void Mesh::SetMaterial(Material* material)
{
    // Does not take ownership. The transparency flag is read from the material at this moment, so
    // set the material again if its use of alpha changes; null leaves the flag as it was.
    m_pMaterial = material;
    if (material != nullptr)
        m_bTransparent = material->UsesAlpha();
}

// Owner and index make up the names of later buffer allocations and log lines; ranges already
// allocated are not renamed.
void Mesh::SetOwner(GeomObject* owner, uint32_t meshIndex)
{
    m_pOwner = owner;
    m_MeshIndex = meshIndex;
}

// An ordering for sorts: it brings meshes that share one Direct3D buffer next to each other.
// std::less is used because a plain < on unrelated pointers has no guaranteed order.
bool Mesh::CompareVertexBuffers(const Mesh* a, const Mesh* b)
{
    return std::less<const void*>()(a->GetVertexBuffer(), b->GetVertexBuffer());
}

void Mesh::SetOptimizeMeshes(bool optimize)
{
    g_bOptimizeMeshes = optimize;
}

bool Mesh::GetOptimizeMeshes()
{
    return g_bOptimizeMeshes;
}

uint32_t Mesh::GetDrawnTriangleCount()
{
    return g_DrawnTriangleCount;
}

void Mesh::ResetDrawnTriangleCount()
{
    g_DrawnTriangleCount = 0;
}

// Adds up until ResetDrawnTriangleCount. Each pass adds its triangles again, and the wireframe of
// DrawDebugVectors is included.
void Mesh::AddDrawnTriangles(uint32_t count)
{
    g_DrawnTriangleCount += count;
}

uint32_t Mesh::GetDrawnMeshCount()
{
    return g_DrawnMeshCount;
}

void Mesh::ResetDrawnMeshCount()
{
    g_DrawnMeshCount = 0;
}

// Counts draws rather than distinct meshes: a mesh drawn in 3 passes adds 3.
void Mesh::CountDrawnMesh()
{
    ++g_DrawnMeshCount;
}
