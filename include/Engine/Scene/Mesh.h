// One drawable piece of a geometry object: one vertex format, one material, a triangle
// list of 16-bit indices.
//
// A mesh keeps its vertices and indices twice: in system memory and in ranges of the
// shared vertex and index buffers (the buffer managers rebuild the ranges from their own
// copies after a device loss). At construction it may reorder both for the vertex cache,
// it takes the blend weights of skinned vertices out into blend records, and it knows
// its bounding box and corners for the cached view-frustum test. Meshes with smoothed
// normals (their owner's name matches one of the scene's name patterns) upload a copy
// of their vertices whose normals are averaged over every vertex at the same position.
//
// Meshes are shared by geometry objects through the intrusive count of RefCounter.
// Main thread only.
#pragma once

#include "Engine/Graphics/FrustumPlanes.h"
#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Scene/TangentGenerator.h"
#include "Engine/Scene/TriangleOctree.h"
#include "Engine/Utils/RefCounter.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GeomObject;
class Material;
class OccluderManager;
class Scene;
class SoftwareMesh;
class Object;
class Technique;
class EffectVariable;

namespace ScenePack {
class Mesh;
}

// A bone slot named by the blend indices of skinned vertices.
struct MeshBone {
    std::string name;
    uint8_t index = 0;
};

// A position quantised to 1/10000 of a unit (truncated toward zero), for finding the
// vertices that share a position. Equal and ordered by x, y, z.
struct PositionKey {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t scale = 10000;

    explicit PositionKey(const float* position);
    bool operator==(const PositionKey& other) const { return x == other.x && y == other.y && z == other.z; }
    bool operator<(const PositionKey& other) const;
};

// -1 when a x + b y + c z + d is below 0, 1 when above, else 0.
int ClassifyPointToPlane(const FrustumPlane& plane, const D3DXVECTOR3& point);

class Mesh : public RefCounter {
public:
    // Per vertex of a skinned mesh: three weights and four bone indices.
    struct BlendRecord {
        float weights[3];
        uint8_t indices[4];
    };
    static_assert(sizeof(BlendRecord) == 16);

    // Built from a pack record for `owner` (mesh number `meshIndex` of it). `optimize`
    // allows the vertex-cache reordering; the scene (may be null) gives the materials
    // and the name patterns.
    Mesh(const ScenePack::Mesh& record, Scene* scene, GeomObject* owner, uint32_t meshIndex, bool optimize);
    // Shares the vertices, indices and buffer ranges of the source.
    Mesh(const Mesh& source);
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh() override;

    // A copy with its own vertices and vertex range; the rest stays shared.
    Mesh* CloneWithOwnVertices() const;

    // --- drawing -----------------------------------------------------------------------
    // Draws every pass of the material's current technique (one pass without a
    // material, none while its effect is not ready), each at a pushed state level.
    void Render(IDirect3DDevice9* device);
    // "MeshInfo.txt" in the folder: the material's ambient and current techniques.
    void WriteMeshInfo(const std::string& folder);
    // The wireframe and the normal, tangent and binormal lines into the debug overlay.
    void DrawDebugVectors();
    // Length factor of the debug lines (0.01 at start).
    static void SetDebugVectorsLength(float length);

    // --- material ----------------------------------------------------------------------
    // A non-null material also decides the transparent flag (Alpha or DiffuseAlpha map used).
    void SetMaterial(Material* material);
    Material* GetMaterial() const { return m_pMaterial; }
    bool IsTransparent() const { return m_bTransparent; }
    void SetTransparent(bool transparent) { m_bTransparent = transparent; }

    // --- buffers -----------------------------------------------------------------------
    // Moves the vertices into a range of that usage (and the tangents of the current
    // normals, when there are any); ranges made later use it too.
    void SetVertexBufferUsage(DWORD usage);
    DWORD GetVertexBufferUsage() const;
    // Copies the vertices (the smoothed copy for a mesh with smoothed normals) into the
    // vertex range when `mode` differs from the last upload's.
    void UploadVertices(uint8_t mode);
    void ReleaseBuffers();
    IDirect3DVertexBuffer9* GetVertexBuffer() const;
    const std::shared_ptr<CManagedVertexBuffer>& GetVertexRange() const { return m_VertexBuffer; }
    // Draws from `range` from now on, whose vertices have `format` and `size` bytes; the
    // mesh gets a system-memory copy of its own with the range's bytes (a copy that
    // shared the old vertices keeps them), also as its smoothed copy when it has one.
    void ReplaceVertexRange(const std::shared_ptr<CManagedVertexBuffer>& range, uint32_t format,
                            uint32_t size);
    const std::shared_ptr<CManagedIndexBuffer>& GetIndexRange() const { return m_IndexBuffer; }

    // --- culling -----------------------------------------------------------------------
    // With `update` false the last result (true before any test). Otherwise the corners,
    // placed by the owner's world matrix, against the applied camera's planes; cached on
    // those planes and the device's world matrix.
    bool IsInFrustum(bool update);
    void UpdateFrustumTest();
    // The corner test against the given planes, without the cache.
    bool IsInFrustumPlanes(const FrustumPlaneSet& planes) const;
    D3DXVECTOR3 GetBoundingBoxMin(const D3DXMATRIX& matrix) const;
    D3DXVECTOR3 GetBoundingBoxMax(const D3DXMATRIX& matrix) const;
    const std::vector<D3DXVECTOR3>& GetCorners() const { return m_Corners; }

    // --- vertex access -----------------------------------------------------------------
    // Into `out` (`length` bytes) in format `fvf` (0: the mesh's own). Another format gets
    // position, normal, colour and up to three texture-coordinate sets where both have
    // them, zero elsewhere, and only the whole vertices that fit the length.
    void GetVertices(void* out, UINT length, DWORD fvf) const;
    void FillVertexBuffer(IDirect3DVertexBuffer9* buffer) const;
    void FillIndexBuffer(IDirect3DIndexBuffer9* buffer) const;
    void GetIndices(void* out, UINT length) const;
    // Positions and normals of the vertex range become a x (1 - t) + b x t, for the
    // vertices that the mesh and both frames have.
    void Morph(const SoftwareMesh& a, const SoftwareMesh& b, float t);

    // --- accessors ---------------------------------------------------------------------
    uint16_t GetVertexCount() const { return static_cast<uint16_t>(m_VertexCount); }
    uint32_t GetIndexCount() const { return m_TriangleCount * 3; }
    uint16_t GetIndex(uint32_t i) const { return (*m_Indices)[i]; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetVertexFormat() const { return m_VertexFormat; }
    const std::vector<BYTE>& GetVertexData() const { return *m_Vertices; }
    const std::vector<uint16_t>& GetIndexData() const { return *m_Indices; }
    const std::vector<BYTE>& GetSmoothedVertexData() const { return m_SmoothedVertices; }
    const std::vector<BlendRecord>& GetBlendData() const { return m_BlendData; }
    const std::vector<MeshBone>& GetBones() const { return m_Bones; }
    bool HasSmoothedNormals() const { return m_bSmoothedNormals; }
    DWORD GetCullMode() const { return m_CullMode; }
    void SetCullMode(DWORD cullMode) { m_CullMode = cullMode; }
    bool UsesCulling() const { return m_bCulling; }
    void SetCulling(bool culling) { m_bCulling = culling; }
    void SetUseVertexShader(bool use) { m_bFixedFunctionFormat = !use; }
    void SetUseMaterial(bool use) { m_bUseMaterial = use; }
    void SetRenderInformation(bool on) { m_bRenderInformation = on; }
    void SetOwner(GeomObject* owner, uint32_t meshIndex);
    GeomObject* GetOwner() const { return m_pOwner; }
    uint32_t GetMeshIndex() const { return m_MeshIndex; }
    void SetOccluders(OccluderManager* occluders) { m_pOccluders = occluders; }
    OccluderManager* GetOccluders() const { return m_pOccluders; }
    // True when the mesh's box, placed by the device's world matrix, lies wholly inside one
    // occlusion volume of this frame; false without occluders, volumes, or when the owner
    // is not occlusion-tested.
    bool TestOcclusion(IDirect3DDevice9* device);
    static bool CompareVertexBuffers(const Mesh* a, const Mesh* b);

    // --- skinning ----------------------------------------------------------------------
    // Skinned drawing on or off. Switching it on makes the "BoneInfo" stream when the mesh
    // has blend data and none yet, and turns the culling tests off for good: the box does
    // not follow the bones.
    void SetSkinning(bool skinning);
    bool IsSkinning() const { return m_bSkinning; }
    // The blend data as 16-byte "BoneInfo" records: a weight whose index is 255 becomes 0,
    // an index of 255 becomes 0.
    void CreateBoneInfoBuffer();
    const std::shared_ptr<CManagedVertexBuffer>& GetBoneInfoRange() const { return m_BoneInfoBuffer; }
    // Finds the bone objects in the scene by name and computes their bind-pose offsets.
    void ResolveBones();
    // Sets "BoneMatrices" (three float4 rows per bone slot) and binds the "BoneInfo" stream
    // at `stream`; returns the next free stream (`stream` when nothing was bound).
    UINT ApplyBones(IDirect3DDevice9* device, UINT stream);
    void AppendBoneNameSuffix(const std::string& suffix);
    void RenameBone(const std::string& oldName, const std::string& newName);
    int GetBoneCount() const { return static_cast<int>(m_Bones.size()); }
    MeshBone* GetBone(int index) { return &m_Bones[index]; }
    uint8_t GetBoneIndex(int index) const { return m_Bones[index].index; }
    const std::vector<D3DXVECTOR4>& GetBoneConstants() const { return m_BoneConstants; }
    // A white box per bone object through the debug overlay.
    void DebugDrawBones();

    // --- ray tests and triangle order ------------------------------------------------------
    // Where the line through `origin` along `direction` meets the mesh placed by `world`.
    // Without a triangle octree every triangle is tested and the hit nearest to the origin
    // wins, with its triangle number; with one, the first hit of the octree walk (the
    // triangle number is then not written).
    bool IntersectRay(D3DXVECTOR3* point, uint32_t* triangle, const D3DXVECTOR3& origin,
                      const D3DXVECTOR3& direction, const D3DXMATRIX& world);
    bool IntersectRay(D3DXVECTOR3* point, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                      const D3DXMATRIX& world);
    // Over the current positions; not rebuilt when the vertices change.
    void BuildTriangleOctree();
    const TriangleOctree& GetTriangleOctree() const { return m_TriangleOctree; }
    void DebugDrawTriangleOctree(const D3DXMATRIX& matrix) const;
    // Reorders the triangles of the index range (uploaded again before the next draw) by
    // their distance from `point`, far first or near first; the index array stays.
    void SortTriangles(const D3DXVECTOR3& point, const D3DXMATRIX& matrix, bool farFirst);

    // --- tangent space ----------------------------------------------------------------------
    // Splits the vertices where the tangent frames differ, rebuilds the vertex, index and
    // bone ranges for the new vertex list and makes the tangent stream of the current
    // normals (32 bytes per vertex: tangent, 1, binormal, the generator's extra value).
    void BuildTangentSpace();
    // BuildTangentSpace when no tangent stream exists yet and the material needs one.
    void EnsureTangentSpace();
    // For a vertex made by the tangent split, the vertex it was made from.
    uint32_t GetOriginalVertexIndex(uint32_t vertex) const;
    const std::vector<uint32_t>& GetVertexMapping() const { return m_VertexMapping; }
    const std::vector<uint32_t>& GetWideIndices() const { return m_WideIndices; }
    const std::shared_ptr<CManagedVertexBuffer>& GetTangentRange(bool smoothed) const
    {
        return smoothed ? m_SmoothedTangentBuffer : m_TangentBuffer;
    }
    // The tangent cache: "%s%u.mend"/"%s%u.tbn" (".mends"/".tbns" for smoothed normals)
    // in the "Tangents" folder, read through the main storage (the folder is put in front
    // of it on first use) and written to the working folder. Off at start.
    static void DisableTangentCache();
    // For tools and tests; nothing in the program switches the cache on.
    static void EnableTangentCache();
    static bool IsTangentFolderMounted();
    // Both files of the mesh's current split; nothing before tangent space exists.
    void WriteTangentCache(bool smoothed);
    // Tangent stream records: tangent, 1, binormal, the generator's extra value.
    static constexpr DWORD kTangentFormat = 0xA0200;
    static constexpr UINT kTangentRecordSize = 32;
    // What a 16-bit index can name: a tangent split needing more vertices is not made.
    static constexpr size_t kMaxIndexedVertices = 65536;

    // --- process-wide counters and switches ----------------------------------------------
    static void SetOptimizeMeshes(bool optimize);
    static bool GetOptimizeMeshes();
    static uint32_t GetDrawnTriangleCount();
    static void ResetDrawnTriangleCount();
    static void AddDrawnTriangles(uint32_t count);
    static uint32_t GetDrawnMeshCount();
    static void ResetDrawnMeshCount();

private:
    void Load(const ScenePack::Mesh& record, bool optimize);
    bool ReadVertices(const ScenePack::Mesh& record);
    void SplitBlendData();
    void ReadIndices(const ScenePack::Mesh& record);
    bool IndicesAddressVertices() const;
    void FindMaterial(const std::string& name);
    void ReadBones(const ScenePack::Mesh& record);
    void ComputeBounds();
    // The corners placed by the owner's world matrix; returns how many.
    size_t PlaceCorners(D3DXVECTOR3* placed) const;
    static constexpr size_t kCornerCount = 8;

    int PreparePasses();
    UINT BindTangentStream(IDirect3DDevice9* device);
    void DrawTriangles(IDirect3DDevice9* device);
    void WriteRenderInformation(UINT pass);
    void DrawDebugLines() const;
    static void CountDrawnMesh();

    void CreateBuffers(bool optimize);
    bool OptimizeFaces(BYTE* indexRange);
    void OptimizeVertices(BYTE* vertexRange, BYTE* indexRange);
    DWORD ChooseVertexUsage() const;
    std::string BufferName(const char* suffix) const;
    void ComputeSmoothNormals();

    std::shared_ptr<std::vector<BYTE>> m_Vertices;
    std::vector<BYTE> m_SmoothedVertices;
    bool m_bSmoothedNormalsComputed = false;
    uint32_t m_VertexCount = 0;
    std::shared_ptr<std::vector<uint16_t>> m_Indices;
    uint32_t m_TriangleCount = 0;
    Material* m_pMaterial = nullptr;
    Technique* m_pLastTechnique = nullptr;
    bool m_bOmniPassTechnique = false;
    // The default material of a mesh built without a scene.
    std::shared_ptr<Material> m_OwnMaterial;
    uint32_t m_VertexFormat = 0;
    std::vector<BlendRecord> m_BlendData;
    bool m_bTransparent = false;
    std::shared_ptr<CManagedVertexBuffer> m_VertexBuffer;
    uint32_t m_VertexSize = 0;
    std::shared_ptr<CManagedIndexBuffer> m_IndexBuffer;
    DWORD m_CullMode = 0;
    D3DXVECTOR3 m_BoundsMin{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_BoundsMax{0.0f, 0.0f, 0.0f};
    std::vector<D3DXVECTOR3> m_Corners;
    FrustumPlaneSet m_FrustumCachePlanes{};
    bool m_bFrustumResult = true;
    D3DMATRIX m_FrustumCacheWorld{};
    bool m_bCulling = true;
    bool m_bFixedFunctionFormat = true;
    bool m_bUseMaterial = true;
    std::vector<MeshBone> m_Bones;
    bool m_bRenderInformation = false;
    GeomObject* m_pOwner = nullptr;
    uint32_t m_MeshIndex = 0;
    std::shared_ptr<CManagedVertexBuffer> m_TangentBuffer;
    std::shared_ptr<CManagedVertexBuffer> m_SmoothedTangentBuffer;
    uint8_t m_UploadedMode = 0;
    OccluderManager* m_pOccluders = nullptr;
    bool m_bOccluded = false;
    bool m_bUsageOverrideSet = false;
    DWORD m_UsageOverride = 0;
    Scene* m_pScene = nullptr;
    bool m_bSkinning = false;
    bool m_bSmoothedNormals = false;

    // Skinning: the slots are sized to the largest bone index + 1.
    std::shared_ptr<CManagedVertexBuffer> m_BoneInfoBuffer;
    std::vector<D3DXMATRIX> m_BoneOffsets;
    std::vector<Object*> m_BoneObjects;
    std::vector<D3DXVECTOR4> m_BoneConstants;
    Material* m_pBoneVariableMaterial = nullptr;
    std::weak_ptr<EffectVariable> m_BoneVariable;
    bool m_bBonesResolved = false;
    // Bone names already reported missing, so each is logged once.
    std::vector<std::string> m_MissingBonesLogged;
    void WriteBoneConstants();

    // Tangent space: the new vertices' sources and the split triangle list.
    std::vector<uint32_t> m_VertexMapping;
    std::vector<uint32_t> m_WideIndices;
    void ComputeTangentSpace(bool smoothed, bool fromCache);
    void KeepUnsplit(size_t loaded, std::vector<TangentVertex>& vertices, std::vector<uint32_t>& sources);
    // True only when both files were read and agree with the mesh; nothing changes
    // otherwise.
    bool ReadTangentCache(bool smoothed);
    std::string TangentCacheName(bool smoothed, const char* extension) const;
    // `sources` names for each generator vertex its record in the current arrays (empty:
    // the same number).
    std::vector<TangentVertex> FillMenderVertices(bool smoothed, const std::vector<uint32_t>& sources) const;
    void RebuildVertexBuffer(bool smoothed, const std::vector<uint32_t>& sources);
    void RebuildIndexBuffer();
    void RemapVertexArray(const std::vector<uint32_t>& sources);
    void CreateTangentBuffer(bool smoothed, const std::vector<TangentVertex>& vertices);
    std::shared_ptr<CManagedVertexBuffer>& TangentRangeOf(bool smoothed)
    {
        return smoothed ? m_SmoothedTangentBuffer : m_TangentBuffer;
    }

    std::vector<D3DXVECTOR3> m_TriangleOctreePositions;
    TriangleOctree m_TriangleOctree;
    // One distance per vertex, kept so that sorting allocates nothing after the first time.
    std::vector<float> m_SortDistances;
    bool IntersectOctree(D3DXVECTOR3* point, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                         const D3DXMATRIX& world) const;
    bool RefreshBoneVariable();
};

// The world matrix of `object` in the pose of its first animation key.
D3DXMATRIX GetBindPoseMatrix(const Object* object);
