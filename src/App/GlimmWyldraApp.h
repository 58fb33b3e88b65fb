// CGlimmWyldraApp: the scene application of the renderer. It turns the screensaver
// shell into the animated nature scene: it picks what the graphics quality switches
// on, loads the scene packs and the scene's sounds and music, prepares the scene's
// objects (culling tree, camera tour, ambient colours, fog exclusion, triangle order)
// and updates and draws the scene every frame.
#pragma once

#include "App/Butterflies.h"
#include "App/CameraControl.h"
#include "App/GlimmManager.h"
#include "App/LightningBugs.h"
#include "App/RandomPicker.h"
#include "Engine/D3DApplication/ScreensaverApp.h"
#include "Engine/Graphics/BlurRender.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Nature/FogController.h"
#include "Nature/GrassController.h"
#include "Nature/LeavesController.h"
#include "Nature/ShallowWater.h"
#include "Particles/ParticleSystem.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Camera;
class GeomObject;

class CGlimmWyldraApp : public CScreensaverApp {
public:
    // The scene packs, in the order they are counted and loaded; the first holds the
    // scene itself, the others only add objects to it.
    static constexpr std::array<const char*, 4> kScenePacks = {"GlimmWyldra.SSS", "units_moth.SSS",
                                                               "Unit.SSS", "Bug.SSS"};
    // The loading screen's share of the sound loading.
    static constexpr int kSoundLoadingItems = 403;

    explicit CGlimmWyldraApp(const char* commandLine = "");
    ~CGlimmWyldraApp() override = default;

    // ---- Overrides of the shell ----
    // The frame's update: the screen fade-in, then the shell's hook. Always 0.
    HRESULT FrameMove() override;
    // The one-time scene set-up, each step in its fixed order. Always 0.
    HRESULT InitScene() override;
    // The camera tour lets go of the scene before the main scene goes.
    void CleanupScene() override;
    // The frame's scene update and draw.
    void RenderScene() override;
    // The shell's defaults, then a quality, full-screen mode and sound levels for the adapter.
    void SetDefaultSettings() override;
    // The shell's sound and music start, then the ambient loop, the three pools of 3-D
    // sounds and the built-in track or the user's playlist.
    void InitSounds() override;
    // The frame's hook: the ambient loop starts once sounds are on.
    void OnFrameMoveHook() override { StartAmbientSound(); }

    // ---- Sounds and music ----
    // Each pool holds at most this many sounds, whatever "Glimms.NumGlimms" asks.
    static constexpr int kMaxPooledSounds = 64;
    // The "Sounds" tuning values on the ambient sound and the pools.
    void InitSoundParameters();
    void StartAmbientSound();
    // A character's flight notice: a looped wing sound that follows its hair while it flies.
    void OnGlimmFlight(Glimm* glimm, bool flying);
    // A door's run starts: an opening sound forward, a closing one reversed, following the door.
    void OnDoorAnimation(void* user, Object* door, float time);
    // The music starts once a process; tests start a new process's worth with this.
    static void ForgetMusicStartForTests();

    // ---- Set-up steps ----
    // The scene's cameras take the near and far planes and the aspect ratio; the tour
    // gets its cameras, start-up cameras and obstacles and starts.
    void InitCameras();
    // The ambient colours' tuning parameters: of objects whose first material asks for
    // its own colour, and of the listed objects (also the scene's ambient light).
    static constexpr const char* kMaterialAmbientNames[3] = {"Ambient.R", "Ambient.G", "Ambient.B"};
    static constexpr const char* kListedAmbientNames[3] = {"Ambient.r", "Ambient.g", "Ambient.b"};

    // Objects whose first material asks for its own ambient colour take "Ambient.R/G/B".
    void InitAmbient();
    // The objects of "custom_ambient_objects.txt" take "Ambient.r/g/b".
    void InitCustomAmbientObjects(const std::vector<Scene*>& scenes);
    // The winged characters and their places from the scene, then the first placements.
    void InitGlimms();
    // The device's fixed-function fog for the scene: the colour the fog controller gives
    // for the first frame's view, and the mode, density and linear range under the prefix,
    // all read at the first call. Every frame.
    void SetupFog(const std::string& prefix);
    // The water object drawn by the water renderer at the water level's quality, with the
    // listed objects in its refraction and reflection passes; "Water01" stays a scene
    // object when the water is off or fell back to its simple form.
    void InitWater();
    // The glow renderer, its size, parameters and colours bound to "BrillianceBlur.".
    void InitBrillianceBlur();

    // ---- Members (in their place of the application's member table) ----
    int32_t m_nGraphicsQuality = 0; // 0..4, from "GraphicsQuality"
    CameraControl m_CameraControl;
    SoundObject* m_pAmbientSound = nullptr; // the shell's sound list owns every sound
    CRandomPicker<SoundObject*> m_GlimmSounds;
    CRandomPicker<SoundObject*> m_DoorOpenSounds;
    CRandomPicker<SoundObject*> m_DoorCloseSounds;
    bool m_bBrillianceBlurEnabled = true;
    std::unique_ptr<CBlurRender> m_pBlurRender; // set by InitBrillianceBlur
    std::array<float, 3> m_BlurAddColor{};
    std::array<float, 3> m_BlurSubColor{};
    int32_t m_nWaterLevel = 0; // 0 off, 1, 2
    ComReference<IDirect3DCubeTexture9> m_pEnvironmentTexture;
    std::array<ComReference<IDirect3DTexture9>, 3> m_pWaterBumpTextures;
    ShallowWater m_Water;
    GlimmManager m_GlimmManager;
    bool m_bSparksEnabled = true;
    CParticleSystem m_SparkSystem;
    Camera* m_pCurrentCamera = nullptr; // the camera the last frame applied
    // The sound each flying character holds.
    std::map<Glimm*, SoundObject*> m_GlimmFlightSounds;
    // The view-dependent fog colour, for the device fog, the background and the water.
    FogController m_FogController;

    // ---- Butterflies and glowing bugs ----
    static constexpr size_t kButterflySwarms = 3;
    // Finds the templates, makes the swarms and lets them fly 30 seconds before the first frame.
    void InitButterflies();
    // Reads every "Butterflies." value again and reconfigures every swarm.
    void ConfigureButterflies();
    void UpdateButterflies();
    // One swarm per "Dummy_Bugs..." dummy; the template "Bug01" is hidden.
    void InitLightningBugs();
    void DrawLightningBugs();
    // Lets go of the swarms while the scene still holds their clones.
    void ReleaseFlyers();
    // The swarms' clock, the templates (null where one is missing: that swarm never flies).
    CLocalTimer m_ButterflyTimer{1.0f, 0.0, GetGlobalTimer()};
    std::array<Object*, kButterflySwarms> m_ButterflyTemplates{};
    std::vector<Butterflies> m_ButterflySwarms;
    std::list<std::shared_ptr<LightningBugs>> m_LightningBugs;

    // ---- Leaves and grass ----
    // The objects below one "[name]" header of "Leaves.txt"; their wave and wind constants
    // live under "Leaves." + name.
    struct TLeafGroup {
        std::string name;
        std::vector<GeomObject*> objects;
    };
    // The groups of "Leaves.txt" become Leaves, which then take their constants.
    void InitLeaves();
    void ApplyLeafConstants();
    void ApplyLeafObjectConstants(LeavesController& controller, const std::string& objectName,
                                  const TLeafGroup& group);
    // Every frame after the grass: blended, far to near, in the leaves' own fog.
    void DrawLeaves();
    // The grass of the "Grass_SurfaceNN" grounds at the graphics quality.
    void InitGrass();
    void DrawGrass();
    // Both go before the scene: the leaves own the objects they took out of it, and the
    // grass holds its grounds and blade templates (CleanupScene).
    void ReleaseLeavesAndGrass();
    std::unique_ptr<LeavesController> m_pLeavesController;
    std::vector<TLeafGroup> m_LeafGroups;
    std::unique_ptr<GrassController> m_pGrassController;
    // The fog of each, read at its first frame for the run.
    std::optional<TFogRecord> m_LeavesFog;
    std::optional<TFogRecord> m_GrassFog;

private:
    // InitScene's steps.
    void ChooseQualitySwitches();
    void LoadScenePacks();
    void BuildStaticObjectTree();
    // InitCameras' steps.
    void PrepareSceneCameras();
    void AddTourObstacles();
    void RegisterBackgroundColor();
    void ExcludeFogObjects();
    void SortWyldraTriangles();
    // InitGlimms' homes: one per "Dummy_homeNN_01", with every path of that number.
    void AddGlimmHomes();
    // The ambient handler: the object takes the opaque colour and its own-ambient flag.
    void AddAmbientHandler(GeomObject* object, const char* const (&names)[3]);
    // An integer setting; anything else reads as 0.
    int32_t IntSetting(const char* name);

    // InitSounds' steps.
    void LoadSceneSounds();
    void FillSoundPool(CRandomPicker<SoundObject*>& pool, const char* file);
    void AddMusicTracks();
    void AddPlaylistTracks();
    // InitGlimms' sparks and door sounds.
    void SetUpSparks();
    void AddDoorSoundCallbacks();
    // FrameMove's music steps: the level, and the one start of the process.
    void SetMusicLevel(int level);
    void StartMusicOnce();
    // What the first FrameMove reads once, for the run.
    void ReadFrameMoveSettingsOnce();
    bool m_bFrameMoveSettingsRead = false;
    int32_t m_nMusicVolumePercent = 0;
    bool m_bAmbientSoundStarted = false;

    // The water's and the glow's set-up and frame steps.
    void LoadEnvironmentMap();
    void LoadWaterBumpTextures();
    void AddWaterPassObjects();
    void RenderWater(const D3DXCOLOR& fogColor);
    // Before the scene goes: the simple water's map gets its own texture back and the
    // water object taken out of the scene is deleted.
    void ReleaseWater();
    void ApplyBrillianceColors();
    void ReadGlowSettingsOnce();
    // Into the glow's scene texture over the post-add colour, else over the fog colour.
    void BeginGlowOrFogBackground(const D3DXCOLOR& fogColor);
    void EndGlow();
    // The water object once the scene has let it go.
    std::unique_ptr<GeomObject> m_pRemovedWaterObject;
    bool m_bGlowSettingsRead = false;
    bool m_bGlowOn = false;
    DWORD m_GlowClearColor = 0;
    bool m_bGlowThisFrame = false;

    // What SetupFog reads once, for the run.
    struct TDeviceFog {
        DWORD color = 0;
        DWORD mode = 0;
        float density = 0.0f;
        float linearStart = 0.0f;
        float linearEnd = 0.0f;
    };
    void ReadDeviceFogOnce(const std::string& prefix);
    bool m_bDeviceFogRead = false;
    TDeviceFog m_DeviceFog;

    // RenderScene's steps.
    void ApplyLodBiasAndAmbient();
    void StepCameraTour();
    void ApplyCurrentCamera();
};
