// The butterflies and the glowing bugs: their set-up from the scene's templates and
// markers, the butterflies' configuration from the tuning values and their frame, and the
// bugs' draw.
#include "App/GlimmWyldraApp.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/SaturatingCast.h"

#include <cstdio>

namespace {

// Numbers start at 1 and take two digits, so the three swarms look for "Dummy_butterfly01" to
// "Dummy_butterfly03".
constexpr const char* kButterflyTemplateFormat = "Dummy_butterfly%02u";
// The scene starts with flights this many seconds under way.
constexpr int kButterflyWarmUpSeconds = 30;
constexpr const char* kButterflyPrefix = "Butterflies.";
constexpr const char* kButterflyColorPrefix = "Butterflies.Color.";

// The area's markers and what is logged when one is missing.
struct AreaMarker {
    const char* name;
    const char* missing;
};
constexpr AreaMarker kAreaCentre{"Butterflyarea_center01",
                                 "ERROR: Failed to find butterfly area center object\n"};
constexpr AreaMarker kAreaHeight{"Butterflyarea_height01",
                                 "ERROR: Failed to find butterfly area height object\n"};
constexpr AreaMarker kAreaRadius{"Butterflyarea_radius01",
                                 "ERROR: Failed to find butterfly area radius object\n"};

constexpr const char* kBugTemplate = "Bug01";
constexpr const char* kBugDummies = "Dummy_Bugs.*";
constexpr const char* kBugPrefix = "Bugs";

D3DXVECTOR3 WorldPosition(const Object& object)
{
    // Direct3D's row-vector matrices keep the translation in the fourth row.
    const D3DXMATRIX& world = object.GetWorldMatrix();
    return {world._41, world._42, world._43};
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
}

float ReadValue(TuningControl& tuning, const char* suffix, float defaultValue)
{
    // The value is copied out, so a later edit reaches the swarms only when ConfigureButterflies
    // runs again.
    return *tuning.GetValue(std::string(kButterflyPrefix) + suffix, defaultValue);
}

ButterflySettings ReadButterflySettings(TuningControl& tuning)
{
    ButterflySettings settings;
    settings.scale = ReadValue(tuning, "Scale", 1.0f);
    // Tuning values are floats, and a plain conversion of a negative or huge one to an unsigned
    // integer would be undefined.
    settings.number = SaturatingCast<uint32_t>(ReadValue(tuning, "Number", 2.0f));
    settings.frequency = {ReadValue(tuning, "Frequency.x", 1.0f), ReadValue(tuning, "Frequency.y", 1.0f),
                          ReadValue(tuning, "Frequency.z", 1.0f)};
    settings.strength = {ReadValue(tuning, "Strength.x", 1000.0f), ReadValue(tuning, "Strength.y", 1000.0f),
                         ReadValue(tuning, "Strength.z", 1000.0f)};
    settings.speedFrom = ReadValue(tuning, "Speed.From", 3000.0f);
    settings.speedTo = ReadValue(tuning, "Speed.To", 6000.0f);
    settings.intervalFrom = ReadValue(tuning, "TimeNext.From", 5.0f);
    settings.intervalTo = ReadValue(tuning, "TimeNext.To", 10.0f);
    settings.animationSpeedFrom = ReadValue(tuning, "AnimationSpeed.From", 2.0f);
    settings.animationSpeedTo = ReadValue(tuning, "AnimationSpeed.To", 4.0f);
    settings.transparentTime = ReadValue(tuning, "TransparentTime", 7.0f);
    return settings;
}

// The wing materials of every clone take the colour; their alpha stays.
void ColourClones(const Butterflies& swarm, float red, float green, float blue)
{
    // Diffuse and ambient get the same colour, so the tint holds in direct and in ambient light
    // alike. Meshes without a material are skipped.
    for (GeomObject* geometry : swarm.GetGeometryClones())
        for (int i = 0; i < geometry->GetMeshCount(); ++i) {
            Material* material = geometry->GetMesh(i)->GetMaterial();
            if (material == nullptr)
                continue;
            D3DMATERIAL9& colours = material->GetD3DMaterial();
            colours.Diffuse.r = colours.Ambient.r = red;
            colours.Diffuse.g = colours.Ambient.g = green;
            colours.Diffuse.b = colours.Ambient.b = blue;
        }
}

} // namespace

// Finds the templates first, then sizes, configures and warms up the swarms. ConfigureButterflies
// reads both the template array and the swarm vector, so neither step may move below it.
void CGlimmWyldraApp::InitButterflies()
{
    for (size_t i = 0; i < kButterflySwarms; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, kButterflyTemplateFormat, static_cast<unsigned>(i + 1));
        // A missing template leaves null in its slot instead of closing the gap, so template i
        // still belongs to swarm i.
        m_ButterflyTemplates[i] = m_pMainScene->GetObject(name, Object::kTypeObject);
        if (m_ButterflyTemplates[i] == nullptr)
            LogPrintf("ERROR: Can't find butterfly object: %s\n", name);
    }
    // ConfigureButterflies loops over the vector's size and would configure nothing while it is
    // empty.
    m_ButterflySwarms.resize(kButterflySwarms);
    ConfigureButterflies();
    UpdateButterflies();
    for (int second = 0; second < kButterflyWarmUpSeconds; ++second) {
        // Steps of one second, not one jump of 30, let each swarm pass through the moments in
        // between. The clock itself moves on: started near 0, it stands near 30 afterwards, and
        // later frames continue from there without a leap back.
        m_ButterflyTimer.SetTime(static_cast<float>(m_ButterflyTimer.GetTime()) + 1.0f);
        UpdateButterflies();
    }
}

// Works out the flight area from three markers, reads the shared settings once and applies them to
// each swarm that has a template. It can run again at any time after InitButterflies to take up
// changed values.
void CGlimmWyldraApp::ConfigureButterflies()
{
    if (m_pMainScene == nullptr)
        return;
    const Object* centre = m_pMainScene->GetObject(kAreaCentre.name, Object::kTypeObject);
    const Object* height = m_pMainScene->GetObject(kAreaHeight.name, Object::kTypeObject);
    const Object* radius = m_pMainScene->GetObject(kAreaRadius.name, Object::kTypeObject);
    // All three markers are checked before returning, so one run logs every one that is missing.
    for (const auto& [marker, found] :
         {std::pair{kAreaCentre, centre}, {kAreaHeight, height}, {kAreaRadius, radius}})
        if (found == nullptr)
            LogPrintf("%s", marker.missing);
    // Without its area no swarm is configured, so none flies.
    if (centre == nullptr || height == nullptr || radius == nullptr)
        return;
    const D3DXVECTOR3 middle = WorldPosition(*centre);
    // A full 3-D distance, so a height difference between the markers counts too: a radius marker
    // 30 and 40 units away along two axes gives 50.
    const float areaRadius = Distance(WorldPosition(*radius), middle);
    // The marker shows half the height, measured from the middle: 100 units away gives an area 200
    // high. Being a distance, it comes out the same for a marker above or below.
    const float areaHeight = 2.0f * Distance(WorldPosition(*height), middle);
    const ButterflySettings settings = ReadButterflySettings(m_Tuning);
    // With no swarms, before InitButterflies or after ReleaseFlyers, the loop does nothing.
    for (size_t i = 0; i < m_ButterflySwarms.size() && i < kButterflySwarms; ++i) {
        Object* butterfly = m_ButterflyTemplates[i];
        if (butterfly == nullptr)
            continue;
        Butterflies& swarm = m_ButterflySwarms[i];
        swarm.SetArea(middle, areaRadius, areaHeight);
        // Comes before the colouring, which works on the clones the swarm holds at that moment.
        swarm.Configure(settings, m_pMainScene, butterfly);
        // Each template has its own colour: for one named "Dummy_butterfly01" the red value is
        // "Butterflies.Color.Dummy_butterfly01.r". The default of 1 for all three channels is
        // white.
        const std::string prefix = kButterflyColorPrefix + butterfly->GetName() + ".";
        ColourClones(swarm, *m_Tuning.GetValue(prefix + "r", 1.0f), *m_Tuning.GetValue(prefix + "g", 1.0f),
                     *m_Tuning.GetValue(prefix + "b", 1.0f));
    }
}

void CGlimmWyldraApp::UpdateButterflies()
{
    // Read once, so all swarms move to the same moment.
    const auto time = static_cast<float>(m_ButterflyTimer.GetTime());
    for (Butterflies& swarm : m_ButterflySwarms)
        swarm.Update(time);
}

// Makes the swarms from one template bug, whose first child must be its glow geometry. Without
// that glow no swarm is made, yet a bug that was found is still hidden.
void CGlimmWyldraApp::InitLightningBugs()
{
    GeomObject* bug = m_pMainScene->GetGeomObject(kBugTemplate);
    // A missing bug also gives a null glow, so the next test covers both cases.
    Object* glow = bug != nullptr ? bug->GetChild(0) : nullptr;
    if (glow == nullptr || glow->GetType() != Object::kTypeGeomObject) {
        LogPrintf("Error: no glowing bug template \"%s\" with a glow.\n", kBugTemplate);
    } else {
        m_pMainScene->ForEachObject(kBugDummies, [this, bug](Object* dummy) {
            // Only geometry can serve as a dummy; other objects whose names match are passed over
            // without a log entry.
            if (dummy->GetType() != Object::kTypeGeomObject)
                return;
            auto swarm = std::make_shared<LightningBugs>(bug, dummy);
            swarm->RegisterTuning(m_Tuning, kBugPrefix);
            m_LightningBugs.push_back(std::move(swarm));
        });
    }
    if (bug == nullptr)
        return;
    // Only the copies are seen.
    bug->SetVisible(false, true);
    // The bug and its glow are separate geometry objects, so each is taken out of the render queue
    // by itself.
    m_pMainScene->GetRenderQueue().Remove(*bug);
    // The type is tested again because this line is also reached when the glow was rejected above.
    if (glow != nullptr && glow->GetType() == Object::kTypeGeomObject)
        m_pMainScene->GetRenderQueue().Remove(*static_cast<GeomObject*>(glow));
}

void CGlimmWyldraApp::DrawLightningBugs()
{
    for (const std::shared_ptr<LightningBugs>& swarm : m_LightningBugs) {
        // Held while it draws.
        const std::shared_ptr<LightningBugs> held = swarm;
        held->Draw();
    }
}

void CGlimmWyldraApp::ReleaseFlyers()
{
    // Every swarm is detached before the vector is cleared, and CleanupScene calls this while the
    // scene still exists. The templates belong to the scene, so their pointers are only reset, not
    // deleted.
    for (Butterflies& swarm : m_ButterflySwarms)
        swarm.Detach();
    m_ButterflySwarms.clear();
    m_ButterflyTemplates = {};
    m_LightningBugs.clear();
}
