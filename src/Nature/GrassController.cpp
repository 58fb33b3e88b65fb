/*
 * Builds grass areas for pairs of surface and sample objects found in the scene, driven by tuning
 * values. Generate collects the objects once, then for each enabled pair reads the settings of the
 * wanted quality, picks a density map and creates an area. The controller owns the areas and a
 * cache of surface nets, which GetSurface hands out as plain pointers. For that reason areas are
 * always deleted before the cache is cleared.
 */
#include "Nature/GrassController.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/System/FormatString.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Nature/GrassArea.h"
#include "Nature/SurfaceNet.h"

#include <algorithm>

namespace {

// Switches are stored as floats, and this value separates off from on.
constexpr float kSwitchThreshold = 0.5f;
// Scales are tuned in percent: a total scale of 100 becomes 1.0 and a scale delta of 20 becomes
// 0.2.
constexpr float kPercent = 0.01f;
// Both quality 0 and kMaxQuality count, hence the extra one.
constexpr int kQualityCount = GrassController::kMaxQuality + 1;

// Defaults of a pair's per-quality parameters when they are first registered.
constexpr float kRegisteredGrassPerCell = 1.0f;
constexpr float kRegisteredMinHeight = 10.0f;
constexpr float kRegisteredTotalScale = 100.0f;
constexpr float kRegisteredMaxScaleDelta = 10.0f;
// Defaults when an area is made and a parameter is still missing.
constexpr float kPairMaxScaleDelta = 20.0f;
constexpr float kPairTotalScale = 100.0f;
constexpr float kPairMinHeight = 30.0f;
constexpr float kPairGrassPerCell = 3.0f;
constexpr float kDefaultSubAreas = 3.0f;
constexpr float kDefaultCells = 10.0f;
// Qualities 1..3 lie at quarters of the way from quality 0 to quality 4.
constexpr float kInterpolationStep = 1.0f / GrassController::kMaxQuality;

} // namespace

GrassController::GrassController(Scene* scene, const D3DCAPS9* caps, TuningControl* tuning,
                                 const std::string& prefix, int quality, const std::string& ambientKey)
    : m_pTuning(tuning), m_Quality(quality), m_Prefix(prefix), m_AmbientKey(ambientKey), m_pScene(scene),
      m_pCaps(caps)
{
    Generate(quality);
    RegisterRenderTuning();
}

GrassController::GrassController(Scene* scene, const D3DCAPS9* caps)
    : m_AmbientKey("Ambient.Grass"), m_pScene(scene), m_pCaps(caps)
{
}

GrassController::~GrassController()
{
    // Handlers go first, so the tuning control holds none that point to this object once its
    // members are torn down.
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
    DeleteAreas();
    m_SurfaceCache.clear();
}

void GrassController::DeleteAreas()
{
    m_Areas.clear();
}

// Returns a copy of the current value, so later tuning changes need a new read. m_pTuning must be
// set; Generate returns early when it is null.
float GrassController::ReadParameter(const std::string& name, float defaultValue)
{
    return *m_pTuning->GetValue(name, defaultValue);
}

std::string GrassController::QualityPrefix(int quality, const std::string& pairName) const
{
    return m_Prefix + FormatString(".Generation.Quality%i.", quality) + pairName;
}

// Numbering starts at 01 and stops at the first name not found: with 01, 02 and 04 in the scene,
// 04 is not picked up. Surfaces are hidden unless their ShowSurface value is at least 0.5, but
// stay in m_Surfaces because grass is still scattered on them.
void GrassController::FindSurfaces()
{
    for (int n = 1;; ++n) {
        GeomObject* surface = m_pScene->GetGeomObject(FormatString("Grass_Surface%02i", n));
        if (surface == nullptr)
            break;
        m_Surfaces.push_back(surface);
    }
    for (GeomObject* surface : m_Surfaces) {
        if (ReadParameter(m_Prefix + ".Generation." + surface->GetName() + ".ShowSurface", 0.0f) <
            kSwitchThreshold) {
            m_pScene->RemoveObject(surface);
            surface->SetVisible(false, true);
        }
    }
}

void GrassController::FindSamples()
{
    // The same gap rule as for surfaces applies, and a sample's place in the list gives the number
    // used in its map and parameter names.
    for (int n = 1;; ++n) {
        GeomObject* sample = m_pScene->GetGeomObject(FormatString("Grass_Sample%02i", n));
        if (sample == nullptr)
            break;
        m_Samples.push_back(sample);
    }
    // Templates only: never drawn as objects of their own.
    for (GeomObject* sample : m_Samples)
        m_pScene->RemoveObject(sample);
}

void GrassController::Generate(int quality)
{
    m_Quality = quality;
    if (m_pTuning == nullptr || m_pScene == nullptr)
        return;
    // The lists are filled once and reused by later calls, so objects added to the scene
    // afterwards are not noticed while a list has entries.
    if (m_Surfaces.empty())
        FindSurfaces();
    if (m_Samples.empty())
        FindSamples();
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    for (size_t s = 0; s < m_Surfaces.size(); ++s) {
        GeomObject* surface = m_Surfaces[s];
        // List positions match the numbers in the object names because the search starts at 01 and
        // allows no gaps.
        const int surfaceNumber = static_cast<int>(s) + 1;
        for (size_t k = 0; k < m_Samples.size(); ++k) {
            GeomObject* sample = m_Samples[k];
            const int sampleNumber = static_cast<int>(k) + 1;
            const std::string pairKey =
                m_Prefix + ".Generation." + surface->GetName() + "." + sample->GetName();
            // A pair has to be switched on explicitly, as the default of 0 skips it.
            if (ReadParameter(pairKey, 0.0f) <= kSwitchThreshold)
                continue;
            RegisterQualityParameters(surface->GetName() + FormatString("_%02i", sampleNumber));
            const std::string mapName =
                FormatString("Grass_Surface%02i_%02i.jpg", surfaceNumber, sampleNumber);
            Storage::IStorageFile* file = storage->Open(mapName.c_str());
            // Opening the file only tests whether the pair has its own map; the loading goes by
            // name. Surface 2 with sample 3 looks for Grass_Surface02_03.jpg and falls back to
            // Grass_Surface02_01.jpg.
            if (file != nullptr) {
                CreatePairArea(surface, sample, sampleNumber, mapName, quality);
                storage->Close(file);
            } else {
                CreatePairArea(surface, sample, sampleNumber,
                               FormatString("Grass_Surface%02i_01.jpg", surfaceNumber), quality);
            }
        }
    }
}

void GrassController::RegisterQualityParameters(const std::string& pairName)
{
    // Covers all qualities, not just the current one. The returned pointers are ignored, as the
    // calls are made to have the names registered.
    for (int q = 0; q < kQualityCount; ++q) {
        const std::string qualityPrefix = QualityPrefix(q, pairName);
        m_pTuning->GetValue(qualityPrefix + ".GrassPerCell", kRegisteredGrassPerCell);
        m_pTuning->GetValue(qualityPrefix + ".MinHeight", kRegisteredMinHeight);
        m_pTuning->GetValue(qualityPrefix + ".TotalScale", kRegisteredTotalScale);
        m_pTuning->GetValue(qualityPrefix + ".MaxScaleDelta", kRegisteredMaxScaleDelta);
        m_pTuning->GetValue(qualityPrefix + ".UseSoftGrass", 0.0f);
    }
}

void GrassController::CreatePairArea(GeomObject* surface, GeomObject* sample, int sampleNumber,
                                     const std::string& densityMapName, int quality)
{
    // A quality above the highest one yields no area at all.
    if (quality > kMaxQuality)
        return;
    const std::string qualityPrefix =
        QualityPrefix(quality, surface->GetName() + FormatString("_%02i", sampleNumber));
    // Subdivision settings belong to the surface alone, so its samples and qualities share one set
    // of cell counts. This fits GetSurface, which keeps one net per surface.
    const std::string subdivisions = m_Prefix + ".Generation." + surface->GetName() + ".Subdivisions";
    const float maxScaleDelta = ReadParameter(qualityPrefix + ".MaxScaleDelta", kPairMaxScaleDelta);
    const float totalScale = ReadParameter(qualityPrefix + ".TotalScale", kPairTotalScale);
    const float minHeight = ReadParameter(qualityPrefix + ".MinHeight", kPairMinHeight);
    const float heightSubAreas = ReadParameter(subdivisions + ".HeightSubAreas", kDefaultSubAreas);
    const float widthSubAreas = ReadParameter(subdivisions + ".WidthSubAreas", kDefaultSubAreas);
    const float grassPerCell = ReadParameter(qualityPrefix + ".GrassPerCell", kPairGrassPerCell);
    const float heightCells = ReadParameter(subdivisions + ".HeightCells", kDefaultCells);
    const float widthCells = ReadParameter(subdivisions + ".WidthCells", kDefaultCells);

    // The record's constructor clamps and loads the map as the steps here require.
    const GrassAreaParams params(
        sample, surface, densityMapName, static_cast<int32_t>(widthCells), static_cast<int32_t>(heightCells),
        grassPerCell, static_cast<int32_t>(widthSubAreas), static_cast<int32_t>(heightSubAreas),
        static_cast<int32_t>(minHeight), totalScale * kPercent, maxScaleDelta * kPercent);
    GrassArea* area = CreateArea(params);
    if (area == nullptr)
        return;
    area->SetUseSoftGrass(ReadParameter(qualityPrefix + ".UseSoftGrass", 0.0f) > kSwitchThreshold);
}

// An area that fails to create is destroyed on return and never enters the list. The returned
// pointer belongs to m_Areas and stays valid until DeleteAreas, even if the vector grows.
GrassArea* GrassController::CreateArea(const GrassAreaParams& params)
{
    auto area = std::make_unique<GrassArea>(this, m_pScene, m_pCaps);
    if (!area->Create(params))
        return nullptr;
    m_Areas.push_back(std::move(area));
    return m_Areas.back().get();
}

void GrassController::Regenerate(int quality)
{
    DeleteAreas();
    // Dropping the nets lets changed cell counts take effect, since a cached net is returned
    // whatever counts are asked for.
    m_SurfaceCache.clear();
    Generate(quality);
    // Called last, so the handlers meet the newly created areas.
    CallRenderHandlers();
}

// Prefers a net stored under the object's name and computes one when that cannot be loaded. The
// lookup uses the source object alone, so the cell counts matter just for the first successful
// call.
SurfaceNet* GrassController::GetSurface(GeomObject* source, int widthCells, int heightCells)
{
    if (auto found = m_SurfaceCache.find(source); found != m_SurfaceCache.end())
        return found->second.net.get();
    auto net = std::make_unique<SurfaceNet>();
    const std::string fileName = source->GetName() + ".bin";
    if (!net->Load(fileName.c_str(), source, widthCells, heightCells)) {
        LogPrintf("Error loading grass surface %s at GrassController::GetSurface.\n", fileName.c_str());
        if (!net->Generate(source, widthCells, heightCells)) {
            LogPrintf(
                "Error while generating grass. Unable to generate surface at GrassController::GetSurface.\n");
            // Failures are not cached, and the next request tries both ways again.
            return nullptr;
        }
    }
    // The raw pointer is taken before the move empties net.
    SurfaceNet* result = net.get();
    m_SurfaceCache[source] = SurfaceCacheEntry{std::move(net), widthCells, heightCells};
    return result;
}

GrassArea* GrassController::GetArea(int index) const
{
    if (index < 0 || index >= GetAreaCount())
        return nullptr;
    return m_Areas[static_cast<size_t>(index)].get();
}

// Several areas can stand on one surface, one per sample; the earliest created one is returned.
GrassArea* GrassController::FindArea(const std::string& surfaceName) const
{
    for (const auto& area : m_Areas)
        if (area->GetParams().grassSurface != nullptr &&
            area->GetParams().grassSurface->GetName() == surfaceName)
            return area.get();
    return nullptr;
}

// Fills the qualities between the two ends and leaves the ends untouched. GrassPerCell is spread
// evenly: with 1 at quality 0 and 5 at quality 4 the step is 1, so qualities 1 to 3 get 2, 3 and
// 4. The other settings are copied from quality 0.
void GrassController::InterpolateQualityParameters(const std::string& pairName)
{
    const float low = ReadParameter(QualityPrefix(0, pairName) + ".GrassPerCell", 1.0f);
    const float high = ReadParameter(QualityPrefix(kMaxQuality, pairName) + ".GrassPerCell", 1.0f);
    const float step = (high - low) * kInterpolationStep;
    static const char* const kCopied[] = {".MinHeight", ".TotalScale", ".MaxScaleDelta", ".UseSoftGrass"};
    for (int q = 1; q < kMaxQuality; ++q) {
        *m_pTuning->GetValue(QualityPrefix(q, pairName) + ".GrassPerCell", 0.0f) =
            static_cast<float>(q) * step + low;
        for (const char* suffix : kCopied) {
            const float source = ReadParameter(QualityPrefix(0, pairName) + suffix, 0.0f);
            *m_pTuning->GetValue(QualityPrefix(q, pairName) + suffix, 0.0f) = source;
        }
    }
}

// Changes tuning values only; existing areas keep their blades until they are generated again.
void GrassController::InterpolateAllQualityParameters()
{
    for (GeomObject* surface : m_Surfaces)
        for (size_t k = 0; k < m_Samples.size(); ++k) {
            const std::string pairKey =
                m_Prefix + ".Generation." + surface->GetName() + "." + m_Samples[k]->GetName();
            // Uses the same switch and the same numbered pair name as Generate, so the values
            // written are those that CreatePairArea reads.
            if (ReadParameter(pairKey, 0.0f) > kSwitchThreshold)
                InterpolateQualityParameters(surface->GetName() +
                                             FormatString("_%02i", static_cast<int>(k) + 1));
        }
}
