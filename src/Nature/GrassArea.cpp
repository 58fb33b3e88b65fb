/*
 * Builds a grass area in stages and tears it down again. Create runs Prepare, which settles the
 * surface net, the materials and the per-group counts, then Scatter, then CreateBuffers, which
 * copies the finished byte lists into managed vertex and index ranges. Each stage relies on
 * members set before it, so the first failure stops the chain, and the working lists are released
 * either way. Recreate clears the old results first, because Create does not. The draw code reads
 * the ranges, sub areas and counts once m_bCreated is true.
 */
#include "Nature/GrassArea.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Nature/GrassController.h"
#include "Nature/SurfaceNet.h"

#include <algorithm>

namespace {

constexpr int32_t kIndex16Size = 2;
constexpr int32_t kIndicesPerFace = 3;
// The sway runs in seconds of the frame clock.
constexpr float kTimerSpeed = 1.0f;

bool MapHasTexture(const Map& map)
{
    return map.GetFirstTexture() != nullptr;
}

// Null covers both an object without meshes and a first mesh without a material. The object itself
// must exist.
Material* FirstMeshMaterial(GeomObject* object)
{
    return object->GetMeshCount() > 0 ? object->GetMesh(0)->GetMaterial() : nullptr;
}

bool HasLightMap(Material* material)
{
    return material != nullptr && MapHasTexture(material->GetEffect().GetLightMap());
}

} // namespace

// m_pDevice is initialised through m_pDeviceManager, so the manager must stay declared before the
// device in the class.
GrassArea::GrassArea(GrassController* controller, Scene* scene, const D3DCAPS9* caps)
    : m_pController(controller), m_pDeviceManager(CDeviceManager::GetInstance()),
      m_pDevice(m_pDeviceManager->GetDevice()), m_pCaps(caps), m_pScene(scene),
      m_Timer(kTimerSpeed, 0.0, GetGlobalTimer())
{
    // The default constructors of D3DX vectors and matrices set nothing, so the corners and the
    // matrix get defined values here.
    m_AreaCorners.fill(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    D3DXMatrixIdentity(&m_ProjectionMatrix);
}

GrassArea::~GrassArea()
{
    m_SubAreas.clear();
    m_VertexRange.reset();
    m_IndexRange.reset();
}

bool GrassArea::Create(const GrassAreaParams& params)
{
    m_Params = params;
    const bool created = Prepare() && Scatter() && CreateBuffers();
    m_bCreated = created;
    if (!created) {
        // CreateBuffers can fail with one of the two ranges already allocated, so both are
        // dropped.
        m_VertexRange.reset();
        m_IndexRange.reset();
    }
    // Has to follow CreateBuffers, which copies from the lists emptied here.
    ReleaseWorkingData();
    return created;
}

bool GrassArea::Recreate(const GrassAreaParams& params)
{
    ResetCreation();
    LogPrintf("Recreating grass.\n");
    return Create(params);
}

// Clears only what creation produced. The parameters and the draw settings, such as the wave
// vectors, the culling flag and the draw distance, survive. The net and the materials are plain
// pointers that are forgotten, not deleted.
void GrassArea::ResetCreation()
{
    m_VertexRange.reset();
    m_IndexRange.reset();
    m_SubAreas.clear();
    m_pSurfaceNet = nullptr;
    m_SampleFVF = m_BladeFVF = 0;
    m_PrimitivesPerBladeGroup = m_TotalPrimitives = m_VertexSize = 0;
    m_VerticesPerBladeGroup = m_TotalVertices = m_SampleVertexBytes = m_TotalVertexBytes = 0;
    m_IndexFormat = static_cast<D3DFORMAT>(0);
    m_SampleIndexSize = m_IndexSize = m_IndicesPerBladeGroup = m_SampleIndexBytes = m_TotalIndexBytes = 0;
    m_pGrassMaterial = m_pSurfaceMaterial = nullptr;
    m_bCreated = false;
    m_AreaCorners.fill(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

void GrassArea::ReleaseWorkingData()
{
    m_Params.UnlockDensityMap();
    m_Params.ReleaseDensityMap();
    for (std::vector<uint8_t>* list :
         {&m_SampleVertices, &m_SampleIndices, &m_BladeVertices, &m_BladeIndices}) {
        list->clear();
        // Clearing alone keeps the capacity; this asks for the memory back as well.
        list->shrink_to_fit();
    }
    // Drawing still calls GetBladeCount on each sub area afterwards, so that count has to outlive
    // the blades.
    ClearBlades();
}

void GrassArea::ClearBlades()
{
    for (const auto& subArea : m_SubAreas)
        subArea->ClearBlades();
}

// Fails on bad parameters, a missing surface net, a sample without exactly one mesh, or an empty
// sample mesh. Missing textures, a missing light map or a surface with several meshes only log a
// warning, and the draw code copes with null materials.
bool GrassArea::Prepare()
{
    if (!m_Params.Check()) {
        LogPrintf("Error while generating grass. Bad parameters passed.\n");
        return false;
    }
    m_pSurfaceNet = m_Params.surfaceNet;
    // A net supplied in the parameters wins; otherwise the controller is asked for one with the
    // requested cell counts.
    if (m_pSurfaceNet == nullptr) {
        m_pSurfaceNet =
            m_pController->GetSurface(m_Params.grassSurface, m_Params.widthCells, m_Params.heightCells);
        if (m_pSurfaceNet == nullptr) {
            LogPrintf("Error while generating grass. Unable to generate surface.\n");
            return false;
        }
    }
    // Needs m_pSurfaceNet, so it cannot move above the lookup.
    ComputeAreaCorners();

    GeomObject* sample = m_Params.grassSample;
    if (sample->GetMeshCount() != 1) {
        LogPrintf("Error while generating grass. Grass sample(\"%s\") has wrong number of meshes. One mesh "
                  "required.\n",
                  sample->GetName().c_str());
        return false;
    }
    Mesh* mesh = sample->GetMesh(0);
    m_pGrassMaterial = mesh->GetMaterial();
    if (m_pGrassMaterial == nullptr || !MapHasTexture(m_pGrassMaterial->GetEffect().GetDiffuseAlphaMap()))
        LogPrintf("Warning. Diffuse and alpha textures must be in one map in grass instance material.\n");
    GeomObject* surface = m_Params.grassSurface;
    m_pSurfaceMaterial = FirstMeshMaterial(surface);
    if (!HasLightMap(m_pSurfaceMaterial))
        LogPrintf("Warning. Grass surface must have a lightmap.\n");

    m_VerticesPerBladeGroup = mesh->GetVertexCount();
    m_SampleFVF = mesh->GetVertexFormat();
    // Integer division drops an incomplete last face, and the index count is rebuilt from the
    // faces: 38 indices give 12 faces and 36 indices per group.
    m_PrimitivesPerBladeGroup = static_cast<int32_t>(mesh->GetIndexCount() / kIndicesPerFace);
    m_IndicesPerBladeGroup = kIndicesPerFace * m_PrimitivesPerBladeGroup;
    m_BladeFVF = kBladeFVF;
    m_VertexSize = kBladeVertexSize;
    // Groups are drawn with base vertex 0, so 16-bit indices reach at most 65,536 vertices in one
    // area. At 12 vertices per group that is 5,461 groups, or 65,532 vertices.
    m_IndexFormat = D3DFMT_INDEX16;
    m_SampleIndexSize = m_IndexSize = kIndex16Size;
    // Every capacity below divides by these.
    if (m_VerticesPerBladeGroup == 0 || m_PrimitivesPerBladeGroup == 0) {
        LogPrintf("Error while generating grass. Grass sample(\"%s\") has no vertices or faces.\n",
                  sample->GetName().c_str());
        return false;
    }

    if (!HasLightMap(m_pSurfaceMaterial))
        LogPrintf("Warning. No lightmap on grass surface. \"%s\"\n", surface->GetName().c_str());
    if (surface->GetMeshCount() != 1)
        LogPrintf("Warning. Grass surface must contain one mesh. \"%s\"\n", surface->GetName().c_str());
    return true;
}

// A sample 40 wide and 24 deep gives 20, the margin ComputeAreaCorners adds on each side for
// blades that overhang the edge of the net.
float GrassArea::SampleHalfSize() const
{
    GeomObject* sample = m_Params.grassSample;
    const D3DXVECTOR3 low = sample->GetBoundingBoxMin(false);
    const D3DXVECTOR3 high = sample->GetBoundingBoxMax(false);
    return 0.5f * std::max(high.x - low.x, high.y - low.y);
}

float GrassArea::SampleHeight() const
{
    GeomObject* sample = m_Params.grassSample;
    return sample->GetBoundingBoxMax(false).z - sample->GetBoundingBoxMin(false).z;
}

// Corners 0 to 3 go round the bottom from the low x, low y corner, and corner i + 4 lies straight
// above corner i. Render tests this box against the frustum before any sub area. A net that is not
// built gets a bottom of 0.
void GrassArea::ComputeAreaCorners()
{
    const SurfaceNet& net = *m_pSurfaceNet;
    const float h = SampleHalfSize();
    const float bottom = net.IsBuilt() ? net.GetNet().GetMinHeight() : 0.0f;
    const float top = net.GetMaxHeight() + SampleHeight();
    const float xs[4] = {net.GetOriginX() - h, net.GetMaxX() + h, net.GetMaxX() + h, net.GetOriginX() - h};
    const float ys[4] = {net.GetOriginY() - h, net.GetOriginY() - h, net.GetMaxY() + h, net.GetMaxY() + h};
    for (int i = 0; i < 4; ++i) {
        m_AreaCorners[i] = D3DXVECTOR3(xs[i], ys[i], bottom);
        m_AreaCorners[i + 4] = D3DXVECTOR3(xs[i], ys[i], top);
    }
}

// Linear search: the first sub area that contains the point wins, and null means none does. The
// pointer stays owned by m_SubAreas and dies with it in ResetCreation.
GrassSubArea* GrassArea::FindSubArea(const D3DXVECTOR3& point) const
{
    for (const auto& subArea : m_SubAreas)
        if (subArea->Contains(point))
            return subArea.get();
    return nullptr;
}

bool GrassArea::CreateBuffers()
{
    m_VertexRange = CVertexBufferManager::GetInstance()->Allocate(static_cast<UINT>(m_TotalVertexBytes),
                                                                  m_BladeFVF, D3DUSAGE_WRITEONLY,
                                                                  D3DPOOL_DEFAULT, false, "GrassArea");
    m_IndexRange =
        CIndexBufferManager::GetInstance()->Allocate(static_cast<UINT>(m_TotalIndexBytes), m_IndexFormat,
                                                     D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "GrassArea");
    if (m_VertexRange == nullptr || m_IndexRange == nullptr)
        return false;
    // The ranges were sized from the byte totals, so neither list may be longer than its total or
    // the copy runs past the range.
    std::copy(m_BladeVertices.begin(), m_BladeVertices.end(), m_VertexRange->GetData());
    std::copy(m_BladeIndices.begin(), m_BladeIndices.end(), m_IndexRange->GetData());
    return true;
}
