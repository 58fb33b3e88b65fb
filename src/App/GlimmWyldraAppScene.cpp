// The scene set-up: what the graphics quality switches on, the scene packs, and the
// preparation of the loaded objects, each step in its fixed order.
#include "App/GlimmWyldraApp.h"

#include "App/ObjectNameLists.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/ColorChannels.h"

#include <algorithm>

namespace {

// Graphics quality thresholds: full-size textures above 1, the glow above 2.
constexpr int32_t kFullSizeTexturesAbove = 1;
constexpr int32_t kBrillianceBlurAbove = 2;
// Water needs pixel shaders 2.0; qualities 1-2 get the simple water, 3-4 the full one.
constexpr DWORD kWaterPixelShader = D3DPS_VERSION(2, 0);
constexpr const char* kMainSceneName = "MainScene";
constexpr const char* kScenePrefix = "Scene.";
constexpr const char* kBackgroundColorNames[3] = {"Water.ReflectionTexture.BackgroundColor.r",
                                                   "Water.ReflectionTexture.BackgroundColor.g",
                                                   "Water.ReflectionTexture.BackgroundColor.b"};
constexpr const char* kFogExcludedList = "fog_excluded.txt";
constexpr const char* kFogControllerPrefix = "Fog.Controller";
// Seen through itself, so its triangles are drawn back to front from the start camera.
constexpr const char* kSortedObject = "Wyldra01";

int32_t WaterLevel(int32_t quality, DWORD pixelShaderVersion)
{
    if (pixelShaderVersion < kWaterPixelShader)
        return 0;
    switch (quality) {
    case 1:
    case 2:
        return 1;
    case 3:
    case 4:
        return 2;
    default:
        return 0;
    }
}

} // namespace

HRESULT CGlimmWyldraApp::InitScene()
{
    ChooseQualitySwitches();
    m_pMainScene = new Scene(m_pd3dDevice);
    m_pMainScene->SetName(kMainSceneName);
    LogPrintf("Loading scene...\n");
    LoadScenePacks();
    BuildStaticObjectTree();
    // The virtual call: the shell's own sound start later finds nothing left to do.
    LogPrintf("Init sounds\n");
    InitSounds();
    m_pMainScene->RegisterTuning(&m_Tuning, kScenePrefix);
    LogPrintf("Init cameras\n");
    InitCameras();
    LoadEnvironmentMap();
    LogPrintf("Init water\n");
    InitWater();
    InitAmbient();
    LogPrintf("Init leaves\n");
    InitLeaves();
    m_pMainScene->RegisterTuning(&m_Tuning, kScenePrefix);
    RegisterBackgroundColor();
    LogPrintf("Init butterflies\n");
    InitButterflies();
    LogPrintf("Init fog objects\n");
    ExcludeFogObjects();
    SortWyldraTriangles();
    if (m_bBrillianceBlurEnabled) {
        LogPrintf("Init brilliance blur\n");
        InitBrillianceBlur();
    }
    LogPrintf("Init glimms\n");
    InitGlimms();
    LogPrintf("Init grass\n");
    InitGrass();
    InitLightningBugs();
    InitCustomAmbientObjects({m_pMainScene});
    m_FogController.RegisterTuning(m_Tuning, kFogControllerPrefix);
    return 0;
}

void CGlimmWyldraApp::ChooseQualitySwitches()
{
    // A stored quality below the scale counts as the lowest, not as "everything on".
    m_nGraphicsQuality = std::max(IntSetting("GraphicsQuality"), 0);
    m_bFullSizeTextures = m_nGraphicsQuality > kFullSizeTexturesAbove ? TRUE : FALSE;
    // The packs load without the tangent cache files.
    Mesh::DisableTangentCache();
    m_bBrillianceBlurEnabled = m_nGraphicsQuality > kBrillianceBlurAbove;
    m_bSparksEnabled = m_nGraphicsQuality != 0;
    m_nWaterLevel = WaterLevel(m_nGraphicsQuality, m_d3dCaps.PixelShaderVersion);
}

void CGlimmWyldraApp::LoadScenePacks()
{
    // Counted first, so the loading screen knows how many items come.
    m_nLoadingTotal = 0;
    for (const char* pack : kScenePacks)
        m_nLoadingTotal += m_pMainScene->ParseSceneFile(pack);
    if (IntSetting("DisableSound") == 0)
        m_nLoadingTotal += kSoundLoadingItems;
    for (const char* pack : kScenePacks)
        m_pMainScene->Load(pack, this);
}

void CGlimmWyldraApp::BuildStaticObjectTree()
{
    m_pMainScene->GetRoot()->UpdateHierarchy();
    // Collects the static objects, updates their bounding points and builds the tree.
    m_pMainScene->BuildOctree();
}

void CGlimmWyldraApp::RegisterBackgroundColor()
{
    m_Tuning.AddHandler3(kBackgroundColorNames[0], kBackgroundColorNames[1], kBackgroundColorNames[2],
                         [this](float red, float green, float blue) {
                             m_ClearColor = OpaqueColor(red, green, blue);
                         });
}

void CGlimmWyldraApp::ExcludeFogObjects()
{
    for (GeomObject* object : FindObjectsByNameList(kFogExcludedList, *m_pMainScene))
        object->SetFogEnable(false);
}

void CGlimmWyldraApp::SortWyldraTriangles()
{
    GeomObject* object = m_pMainScene->GetGeomObject(kSortedObject);
    Camera* camera = m_pMainScene->GetCurrentCamera();
    if (object == nullptr || camera == nullptr)
        return;
    const float* position = camera->GetPosition();
    object->SortTriangles(D3DXVECTOR3(position[0], position[1], position[2]), true);
}
