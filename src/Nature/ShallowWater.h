// The scene's body of water. Every frame it renders the scene mirrored in the water plane
// (reflection), the objects under the water (refraction) and, when a highlight source is
// given, the mirrored source against black occluders (specular) into render targets, and
// then draws the water surface through its pond, whose effect samples them. Quality 0 has
// no targets: the water stays a scene object whose diffuse texture is a scrolling mix of
// its own. Main thread only.
//
// Set-up: the setters, UpdateClipPlanes and Init once; then the above- and underwater
// objects. Per frame: RenderTextures first, later SetFogColor and Render.
#pragma once

#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Scene/RenderQueue.h"
#include "Engine/Utils/ComReference.h"
#include "Nature/MaterialCloneSet.h"
#include "Nature/WaterfallPond.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Camera;
class CManagedTexture;
class CRandomBlur;
class DiffuseMap;
class GeomObject;
class LightManager;
class Material;
class RenderQueueObject;
class Scene;
class TextureMixer;
class TuningControl;

class ShallowWater {
public:
    static constexpr int kQualityOff = 0;
    static constexpr int kQualityLow = 1;
    static constexpr int kQualityHigh = 2;
    static constexpr const char* kMissingWaterMessage =
        "Failed to setup diffuse texture to water: Can't find water object!\n";

    ShallowWater();
    ~ShallowWater();
    ShallowWater(const ShallowWater&) = delete;
    ShallowWater& operator=(const ShallowWater&) = delete;

    // --- set-up ---------------------------------------------------------------------------
    void SetQuality(int quality) { m_Quality = quality; }
    int GetQuality() const { return m_Quality; }
    // Also moves the planes to the water object's position.
    void SetWaterObjects(GeomObject* water, GeomObject* simpleWater);
    void SetEnvironmentTexture(IDirect3DCubeTexture9* texture);
    // index 0..2; any other index is ignored.
    void SetBumpTexture(IDirect3DTexture9* texture, int index);
    void SetEffectFileName(const std::string& name);
    void UpdateClipPlanes();
    // The prefix and the flag are not consulted: every key is built on "Water".
    void Init(TuningControl* tuning, const std::string& prefix, bool flag);

    void AddUnderwaterObject(GeomObject* object);
    void AddAboveWaterObject(GeomObject* object);
    void RemoveUnderwaterObject(GeomObject* object);
    // Every geometry object of the scene whose whole name matches the pattern.
    void AddUnderwaterObjects(Scene& scene, const std::string& pattern);
    void AddAboveWaterObjects(Scene& scene, const std::string& pattern);
    // Into or out of the reflection queue, without clone set.
    void AddReflectionObject(GeomObject* object);
    void RemoveReflectionObject(GeomObject* object);

    void SetClipPlaneShift(float shift);
    // Switching it off puts the pond's projection back to scale 1 and shift 0.
    void SetUseTextureSpaceOptimization(bool use);
    bool IsTextureSpaceOptimizationOn() const { return m_bUseTextureSpaceOptimization; }
    // No effect on targets already made.
    void SetUseRefraction(bool use) { m_bRefraction = use; }
    bool IsRefractionOn() const { return m_bRefraction; }
    void SetUseReflectionDepth(bool use);
    void SetFogDensity(float density) { m_Pond.SetFogDensity(density); }
    void SetSpecularLevel(float level) { m_Pond.SetSpecularLevel(level); }
    void SetLightSystem(LightManager* lights);
    // layer 0..2; other layers change nothing.
    void SetBumpSpeed(int layer, float x, float y) { m_Pond.SetBumpSpeed(layer, x, y); }
    void SetReflectionFogColor(float r, float g, float b);
    void SetReflectionFogDensity(float density) { m_fReflectionFogDensity = density; }
    void EnableReflectionFog(bool on) { m_bReflectionFog = on; }
    // After the reflection queue when `after` is set, else before it.
    void AddReflectionHook(std::function<void()> hook, bool after);
    // Both must be set before Init for the specular target to exist.
    void SetSpecularSource(RenderQueueObject* source) { m_pSpecularSource = source; }
    void AddSpecularOccluder(GeomObject* occluder) { m_SpecularOccluders.push_back(occluder); }

    // --- frame ----------------------------------------------------------------------------
    // The targets of this frame (or, at quality 0, the mix). Always S_OK.
    HRESULT RenderTextures(Camera* camera);
    void SetFogColor(float r, float g, float b) { m_Pond.SetFogColor(r, g, b); }
    // The water surface. Always S_OK.
    HRESULT Render();

    // --- getters and debugging ------------------------------------------------------------
    CRenderToTexture& GetReflectionTarget() { return m_ReflectionTarget; }
    CRenderToTexture& GetRefractionTarget() { return m_RefractionTarget; }
    CRenderToTexture& GetSpecularTarget() { return m_SpecularTarget; }
    IDirect3DTexture9* GetDepthTexture() { return m_Pond.GetDepthTexture(); }
    CLocalTimer& GetTimer() { return m_Pond.GetTimer(); }
    std::string GetCompileErrors() const { return m_Pond.GetCompileErrors(); }
    // The first texture of the object's first mesh material's Diffuse map, else of its
    // DiffuseAlpha map; null (logged) for a null object.
    IDirect3DTexture9* GetDiffuseTexture(GeomObject* object);
    // Previews of the targets under "Water.Textures.".
    void DrawPreviews(TuningControl& tuning);
    // Deletes both blurs and the mixer and lets the mixer target go; the handlers bound
    // to them go first.
    void ReleaseResources();

    CWaterfallPond& GetPond() { return m_Pond; }
    CRandomBlur* GetReflectionBlur() const { return m_pReflectionBlur.get(); }
    CRandomBlur* GetSpecularBlur() const { return m_pSpecularBlur.get(); }
    TextureMixer* GetTextureMixer() const { return m_pTextureMixer.get(); }
    CManagedTexture* GetMixerTarget() const { return m_pMixerTarget.Get(); }
    DiffuseMap* GetSimpleWaterMap() const { return m_pSimpleWaterMap; }
    IDirect3DTexture9* GetCurrentReflectionTexture() const { return m_pCurrentReflectionTexture; }
    const D3DXPLANE& GetWaterPlane() const { return m_WaterPlane; }
    const D3DXPLANE& GetReflectionClipPlane() const { return m_ReflectionClipPlane; }
    const D3DXPLANE& GetRefractionClipPlane() const { return m_RefractionClipPlane; }
    const std::vector<MaterialCloneSet>& GetReflectionCloneSets() const { return m_ReflectionCloneSets; }
    const std::vector<MaterialCloneSet>& GetUnderwaterCloneSets() const { return m_UnderwaterCloneSets; }
    const RenderQueue& GetReflectionQueue() const { return m_ReflectionQueue; }
    Material* GetBlackMaterial() const { return m_pBlackMaterial.get(); }

    // The Diffuse map of the object's first mesh material when it has a texture, else
    // its DiffuseAlpha map when that has one; null otherwise.
    static DiffuseMap* FindDiffuseMap(GeomObject& object);

    // The projection scale and shift that fit the targets to the water's screen rectangle
    // (left, top, right, bottom in pixels) on a viewport of that size. A rectangle that is
    // empty, inverted or not finite gives scale 1 and shift 0.
    static void FitToScreenRect(const std::array<float, 4>& rect, float viewportWidth, float viewportHeight,
                                D3DXVECTOR4& scale, D3DXVECTOR2& shift);

private:
    // Set-up (ShallowWaterInit.cpp).
    void ReadTextureSizes();
    HRESULT CreateRenderTargets();
    HRESULT CreateRenderTargetsForQuality();
    void SetupReflectionSmoothing();
    void SetupSpecularSmoothing();
    std::unique_ptr<CRandomBlur> MakeSmoothing(const std::string& prefix, IDirect3DTexture9* source,
                                               bool modulate);
    void BindSmoothingKeys(const std::string& prefix, std::unique_ptr<CRandomBlur> ShallowWater::*blur);
    IDirect3DTexture9* RenderFirstResults();
    void HandTexturesToPond(IDirect3DTexture9* specular);
    void RegisterKeys();

    // Quality 0 (ShallowWaterMixer.cpp).
    void SetupTextureMixer();
    void RegisterMixerKeys();
    void RenderMixer();
    void ShowInSimpleWaterMap(IDirect3DTexture9* texture);
    void ReleaseMixerTarget();

    // Frame (ShallowWaterFrame.cpp).
    void FitTargets(Camera& camera, const D3DVIEWPORT9& viewport);
    D3DXMATRIX FittedProjection(const D3DXMATRIX& projection, bool refractionForm) const;
    IDirect3DTexture9* BlurredTexture(CRandomBlur* blur, IDirect3DTexture9* texture, const wchar_t* event);

    // Passes (ShallowWaterPasses.cpp).
    void RenderReflection(Camera& camera);
    void RenderSpecular(Camera& camera);
    void RenderRefraction(Camera& camera);
    void DrawOccluders(const std::vector<GeomObject*>& occluders, Material* material);
    void DrawUnderwaterObject(MaterialCloneSet& set);
    void SetPassClipPlane(const D3DXPLANE& plane);
    void ApplyReflectionFog();

    // Handler bookkeeping.
    void RemoveHandlers();

    int m_Quality = kQualityHigh;
    IDirect3DDevice9* m_pDevice = nullptr;
    IDirect3DCubeTexture9* m_pEnvironmentTexture = nullptr;
    std::array<IDirect3DTexture9*, 3> m_pBumpTextures{};
    CWaterfallPond m_Pond;
    GeomObject* m_pWaterObject = nullptr;
    GeomObject* m_pSimpleWaterObject = nullptr;
    CRenderToTexture m_ReflectionTarget;
    std::vector<MaterialCloneSet> m_ReflectionCloneSets;
    RenderQueue m_ReflectionQueue;
    std::vector<std::function<void()>> m_AfterReflectionHooks;
    std::vector<std::function<void()>> m_BeforeReflectionHooks;
    std::unique_ptr<CRandomBlur> m_pReflectionBlur;
    IDirect3DTexture9* m_pCurrentReflectionTexture = nullptr;
    int32_t m_ReflectionWidth = 0;
    int32_t m_ReflectionHeight = 0;
    D3DXVECTOR4 m_ReflectionFogColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_fReflectionFogDensity = 0.0f;
    bool m_bReflectionFog = false;
    CRenderToTexture m_RefractionTarget;
    int32_t m_RefractionWidth = 0;
    int32_t m_RefractionHeight = 0;
    int32_t m_DepthWidth = 0;
    int32_t m_DepthHeight = 0;
    DiffuseMap* m_pSimpleWaterMap = nullptr;
    IDirect3DTexture9* m_pMixerSource = nullptr; // the map's own texture, shown again without mixer
    ComReference<CManagedTexture> m_pMixerTarget;
    std::unique_ptr<TextureMixer> m_pTextureMixer;
    // The mixer target's texture the mixer and the map were given last: a device reset
    // makes a new one.
    IDirect3DTexture9* m_pMixedTexture = nullptr;
    std::vector<MaterialCloneSet> m_UnderwaterCloneSets;
    bool m_bRefraction = true;
    CRenderToTexture m_SpecularTarget;
    std::unique_ptr<CRandomBlur> m_pSpecularBlur;
    int32_t m_SpecularWidth = 0;
    int32_t m_SpecularHeight = 0;
    RenderQueueObject* m_pSpecularSource = nullptr;
    std::vector<GeomObject*> m_SpecularOccluders;
    std::unique_ptr<Material> m_pBlackMaterial;
    D3DXPLANE m_ReflectionClipPlane{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXPLANE m_RefractionClipPlane{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXPLANE m_WaterPlane{0.0f, 0.0f, 0.0f, 0.0f};
    float m_fClipPlaneShift = 0.0f;
    bool m_bUseTextureSpaceOptimization = true;
    bool m_bUseReflectionDepth = false;
    TuningControl* m_pTuning = nullptr;
};
