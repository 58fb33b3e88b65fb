// The characters' set-up: their sparks and the doors' sounds, homes with their paths,
// free paths, static spots and the characters themselves from the scene's named
// objects, then the first placements.
#include "App/GlimmWyldraApp.h"

#include "App/GlimmHome.h"
#include "App/GlimmStatic.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/FormatString.h"

#include <regex>

namespace {

constexpr const char* kTuningPrefix = "Glimms";
constexpr const char* kNumGlimmsName = "Glimms.NumGlimms";
constexpr float kDefaultNumGlimms = 8.0f;
// Each set-up update starts at most one character; two set-up updates per character.
constexpr float kUpdatesPerGlimm = 0.5f;
// Until the first frame every point counts as far outside the view.
constexpr FrustumPlane kFarOutsidePlane = {0.0f, 0.0f, 0.0f, -1000.0f};

const std::regex kHomePattern("Dummy_home(\\d+)_01");
constexpr const char* kHomeFirstPaths = "Dummy_home\\d+_01";
constexpr const char* kHomePathsFormat = "Dummy_home%s_\\d+";
constexpr const char* kDoorPrefix = "Door";
constexpr const char* kShadowBoxPrefix = "Shadow_box";
constexpr const char* kFreePaths = "Dummy_glimm_way\\d+";
constexpr const char* kStaticSpots = "Dummy_glimm_stat\\d+";
constexpr const char* kCharacterRoots = "Glimm_root\\d\\d";
constexpr const char* kDoors = "Door\\d\\d";
constexpr const char* kSparkTexture = "Spark.tga";
constexpr const char* kSparkPrefix = "Glimms.Particles";
// The door sound sits at the start of every run of the door's animation.
constexpr float kDoorSoundTime = 0.0f;

// The geometry objects whose whole names match, in name order.
std::vector<GeomObject*> FindGeomObjects(const Scene& scene, const std::string& pattern)
{
    std::vector<GeomObject*> found;
    scene.ForEachObject(pattern, [&found](Object* object) {
        if (auto* geometry = dynamic_cast<GeomObject*>(object))
            found.push_back(geometry);
    });
    return found;
}

// The scene model's planes of the current view, which the first frame computes.
void SetViewPlanesFarOutside()
{
    // The record is the scene's own, writable state; it offers no setter of its own.
    auto& planes = const_cast<FrustumPlaneSet&>(Camera::GetAppliedFrustumPlanes());
    planes.fill(kFarOutsidePlane);
}

} // namespace

void CGlimmWyldraApp::InitGlimms()
{
    if (m_bSparksEnabled)
        SetUpSparks();
    if (m_bSoundReady)
        AddDoorSoundCallbacks();
    AddGlimmHomes();
    for (GeomObject* path : FindGeomObjects(*m_pMainScene, kFreePaths))
        m_GlimmManager.AddPlace(std::make_unique<GlimmPathAction>(path, false));
    for (GeomObject* spot : FindGeomObjects(*m_pMainScene, kStaticSpots))
        m_GlimmManager.AddPlace(std::make_unique<GlimmStatic>(spot));
    for (GeomObject* root : FindGeomObjects(*m_pMainScene, kCharacterRoots)) {
        if (!Glimm::HasParts(root)) {
            LogPrintf("Error: character %s has no figure, body or hair.\n", root->GetName().c_str());
            continue;
        }
        auto glimm = std::make_unique<Glimm>(root);
        if (m_bSparksEnabled)
            glimm->AttachEmitters(&m_SparkSystem);
        if (m_bSoundReady)
            glimm->SetFlightCallback([this](Glimm* flier, bool flying) { OnGlimmFlight(flier, flying); });
        m_GlimmManager.AddGlimm(std::move(glimm));
    }
    m_GlimmManager.RegisterTuning(kTuningPrefix, m_Tuning);
    SetViewPlanesFarOutside();
    const float numGlimms = *m_Tuning.GetValue(kNumGlimmsName, kDefaultNumGlimms);
    for (int i = 0; kUpdatesPerGlimm * numGlimms > static_cast<float>(i); ++i)
        m_GlimmManager.Update();
}

void CGlimmWyldraApp::AddGlimmHomes()
{
    for (GeomObject* first : FindGeomObjects(*m_pMainScene, kHomeFirstPaths)) {
        std::smatch match;
        const std::string& name = first->GetName();
        if (!std::regex_match(name, match, kHomePattern))
            continue;
        const std::string number = match[1].str();
        auto home = std::make_unique<GlimmHome>();
        GeomObject* door = m_pMainScene->GetGeomObject(kDoorPrefix + number);
        GeomObject* shadowBox = m_pMainScene->GetGeomObject(kShadowBoxPrefix + number);
        for (GeomObject* object :
             FindGeomObjects(*m_pMainScene, FormatString(kHomePathsFormat, number.c_str()))) {
            auto path = std::make_unique<GlimmPathAction>(object, true);
            path->SetDoor(door);
            path->SetShadowBox(shadowBox);
            home->AddPath(std::move(path));
        }
        m_GlimmManager.AddPlace(std::move(home));
    }
}

void CGlimmWyldraApp::SetUpSparks()
{
    ComReference<IDirect3DTexture9> spark;
    *spark.Receive() = DXUtil::LoadTexture(kSparkTexture);
    m_SparkSystem.GetRenderer().SetTexture(spark.Get());
    m_SparkSystem.RegisterTuning(kSparkPrefix, m_Tuning);
    // The characters' emitters make the sparks; the system's own emitter stays still.
    m_SparkSystem.GetEmitter().Stop();
    m_SparkSystem.SetEnabled(true);
}

void CGlimmWyldraApp::AddDoorSoundCallbacks()
{
    for (GeomObject* door : FindGeomObjects(*m_pMainScene, kDoors))
        door->AddAnimationCallback(kDoorSoundTime, [this](void* user, Object* object, float time) {
            OnDoorAnimation(user, object, time);
        });
}
