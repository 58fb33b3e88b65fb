// The water surface: compiles its effect file at run time with option macros, keeps
// the effect's parameters equal to its own fields, renders a depth texture of the
// objects under the water and draws the surface once per effect pass.
//
// Set-up calls only store until the first Render, which builds (depth targets, depth
// effect copy, tuning values, compile) and then draws. A device loss drops the effect;
// the next Render builds again. Main thread only.
#pragma once

#include "Engine/Effects/Effect.h"
#include "Engine/Effects/EffectUpdateObserver.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Nature/WaterEffectParameters.h"
#include "Nature/WaterSurfaceObject.h"
#include "Platform/D3DX9Effect.h"
#include "Platform/D3DX9Math.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Camera;
class CDeviceManager;
class EffectVariable;
class GeomObject;
class LightManager;
class Material;
class TuningControl;

// One variable of the depth technique that the pond fills before the depth pass.
struct DepthVariableBinding {
    std::string name;
    EffectVariablePtr variable;
    Technique* technique = nullptr;
    bool resolved = false;
    std::function<void(EffectVariable&)> fill;
};

class CWaterfallPond : public CDeviceObject, public EffectUpdateObserver {
public:
    static constexpr const char* kDefaultEffectFileName = "water.fx";
    static constexpr const char* kDepthEffectName = "WaterDepth";
    static constexpr D3DFORMAT kDepthFormat = D3DFMT_R16F;

    CWaterfallPond();
    ~CWaterfallPond() override;

    // --- set-up ------------------------------------------------------------------------
    void SetWaterObject(GeomObject* object);
    void SetCamera(Camera* camera) { m_pCamera = camera; }
    void SetEffectFileName(const std::string& name) { m_EffectFileName = name; }
    void SetDepthTextureSize(uint32_t width, uint32_t height);
    HRESULT InitDepthTexture();
    HRESULT InitReflectionDepthTexture();
    // Depth pass, planar reflection and simple diffuse; the third and fifth are kept only.
    void SetOptions(bool depthPass, bool planarReflection, bool unused1, bool simpleDiffuse, bool unused2);
    void SetUseRefraction(bool use);
    void SetUseReflectionDepth(bool use) { m_bUseReflectionDepth = use; }
    void SetLowQuality(int32_t lowQuality) { m_LowQuality = lowQuality; }
    void EnableSpecularLight();
    void SetLightSystem(LightManager* lights) { m_pLightSystem = lights; }
    void AddDepthObject(GeomObject* object) { m_DepthObjects.push_back(object); }
    void RemoveDepthObject(GeomObject* object);
    void AddReflectionDepthObject(GeomObject* object) { m_ReflectionDepthObjects.push_back(object); }

    // --- textures (not owned; pushed to the effect at once while it exists) -------------
    void SetDiffuseTexture(IDirect3DTexture9* texture);
    // index 0..2; any other index is ignored.
    void SetBumpTexture(IDirect3DTexture9* texture, int index);
    // Also switches the specular planar texture on (seen by the next compile).
    void SetSpecularTexture(IDirect3DTexture9* texture);
    void SetEnvironmentTexture(IDirect3DCubeTexture9* texture);
    void SetReflectionTexture(IDirect3DTexture9* texture);
    void SetRefractionTexture(IDirect3DTexture9* texture);

    // --- values (stored, and pushed at once while the effect exists) -------------------
    void SetRefractFogColor(const D3DXVECTOR4& colour);
    void SetRefractShadeColor(const D3DXVECTOR4& colour);
    void SetReflectShadeColor(const D3DXVECTOR4& colour);
    void SetRefractExpansionVertex(float value);
    void SetRefractDisplVertex(float value);
    void SetRefractIntensityPixel(float value);
    void SetRefractDepth(float value);
    void SetRefractAttenuation(float value);
    void SetReflectIntensityVertex(float value);
    void SetReflectIntensityPixel(float value);
    void SetFresnelPow(float value);
    void SetBumpTile(float value);
    void SetBumpCorrection(float x, float y);
    void SetBumpAttenuationMin(float value);
    void SetBumpAttenuationMax(float value);
    void SetSpecularPower(float value);
    void SetSpecularLevel(float value);
    void SetSpecularIntensityPixel(float value);
    void SetReflectionContrast(float value);
    void SetReflectionBrightness(float value);
    void SetPlanarVsCubemapFactor(float value);
    // The effect gets (x / 2, y / 2, 1, 1).
    void SetProjectionScale(float x, float y, float z, float w);
    // The effect gets (x, -y, 0, 0).
    void SetProjectionShift(float x, float y);
    void SetFogColor(float r, float g, float b);
    // The effect gets the density and its square.
    void SetFogDensity(float density);
    // Scroll speed of bump layer 0..2 in texture units a second; other layers are ignored.
    void SetBumpSpeed(int layer, float x, float y);
    void SetDepthFactor(float factor) { m_fDepthFactor = factor; }
    // Moves the depth pass's clip plane at once.
    void SetClipPlaneShift(float shift);

    // --- froth (a texture projected onto the surface from a projector camera) -----------
    // Neither is owned. The froth material is made by the next build when both are set.
    void SetFrothTexture(IDirect3DTexture9* texture) { m_pFrothTexture = texture; }
    void SetFrothProjector(Camera* projector);
    // Draws the froth over the surface; meant to follow Render in the same frame.
    void DrawFroth();
    Material* GetFrothMaterial() const { return m_pFrothMaterial.get(); }
    float GetFrothCameraWidth() const { return m_fFrothCameraWidth; }
    float GetFrothCameraHeight() const { return m_fFrothCameraHeight; }
    const D3DXVECTOR3& GetFrothProjectorPosition() const { return m_FrothProjectorPosition; }

    // --- simple diffuse water callbacks ----------------------------------------------------
    // The scrolling, tiled texture transform (translation also in the third row) as TVMatrix.
    void FillDiffuseTextureTransform(EffectVariable& variable);
    // The diffuse alpha as the alpha byte of a colour, as TVDWORD.
    void FillDiffuseAlpha(EffectVariable& variable) const;

    // --- tuning ------------------------------------------------------------------------
    // Makes sure the keys under prefix exist and binds them to the pond (each handler
    // runs at once). The pond's earlier handlers are taken away first.
    void RegisterTuning(const std::string& prefix, TuningControl* tuning, bool withFog);
    // prefix + ".ProjectionShift." X and Y, bound to SetProjectionShift.
    void RegisterProjectionShiftTuning(const std::string& prefix, TuningControl* tuning);

    // --- frame -------------------------------------------------------------------------
    HRESULT Render();

    // --- notifications -----------------------------------------------------------------
    void OnLostDevice() override;
    void OnEffectUpdated(const std::shared_ptr<Effect>& effect) override;

    // --- getters -----------------------------------------------------------------------
    const D3DXVECTOR4& GetProjectionScale() const { return m_ProjectionScale; }
    const D3DXVECTOR4& GetProjectionShift() const { return m_ProjectionShift; }
    IDirect3DTexture9* GetDepthTexture() { return m_DepthTarget.GetTexture(); }
    // Null while the reflection-depth target is not initialised.
    IDirect3DTexture9* GetReflectionDepthTexture();
    bool IsPlanarReflectionOn() const { return m_bPlanarReflection; }
    bool IsRefractionOn() const { return m_bUseRefraction; }
    bool IsDepthPassOn() const { return m_bDepthPass; }
    bool IsSpecularLightOn() const { return m_bSpecularLight; }
    bool IsSpecularPlanarTextureOn() const { return m_bSpecularPlanarTexture; }
    bool IsWireframe() const { return m_bWireframe; }
    bool NeedsRebuild() const { return m_bRebuild; }
    CLocalTimer& GetTimer() { return m_Timer; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetCompileErrors() const { return m_CompileErrors; }
    const D3DXPLANE& GetClipPlane() const { return m_ClipPlane; }
    const CWaterSurfaceObject& GetWaterSurface() const { return m_WaterSurface; }
    // The compiled effect (null before a compile and after a failed one).
    ID3DXEffect* GetEffect() const { return m_pEffect.Get(); }
    D3DXHANDLE GetParameterHandle(EWaterParameter parameter) const { return Handle(parameter); }
    const D3DXVECTOR2& GetBumpDisplacement(int layer) const { return m_BumpDisplacement[layer]; }
    const std::vector<DepthVariableBinding>& GetDepthBindings() const { return m_DepthBindings; }
    // Effect parameters set since the count was last cleared (each set of an existing
    // handle counts one).
    uint32_t GetParameterSetCount() const { return m_ParameterSetCount; }
    void ClearParameterSetCount() { m_ParameterSetCount = 0; }

private:
    // Build and compile.
    void Build();
    HRESULT CompileEffect();
    bool ReadEffectFile(std::vector<char>& text);
    void BuildMacros(std::vector<D3DXMACRO>& macros) const;
    void BindEffectParameters();
    void SetEffectTextures();
    void SetEffectValues();
    void UpdateFrameParameters();
    void UpdateBumpDisplacements();
    void UpdateLightParameters();
    void ReleaseEffect();

    // Drawing.
    void PrepareMatrices(D3DXMATRIX& scale, D3DXMATRIX& shift) const;
    void RenderReflectionDepthPass(const D3DXMATRIX& scale);
    void ApplyStencilStates();
    void DrawPasses();

    // Depth pass.
    void SetupDepthEffect();
    void BindDepthVariables();
    void ApplyDepthVariables();
    void ComputeClipPlane();
    void RenderDepthTexture();
    void RenderReflectionDepthTexture();
    void DrawDepthObject(GeomObject& object, bool worldPerMesh);
    IDirect3DBaseTexture9* DepthDiffuseTexture(Material* material) const;

    // Froth.
    void CreateFrothMaterial();

    // Tuning groups.
    void RegisterBumpTuning();
    void RegisterFrothTuning();
    void RegisterFogTuning();
    void RegisterDiffuseTuning();
    void RegisterRefractionTuning();
    void RegisterRefractionShadeTuning();
    void RegisterReflectionTuning();
    void RegisterProjectionScaleTuning();
    void RegisterSpecularTuning();
    std::string Key(const char* group, const char* name) const;

    // Effect writes of existing handles, counted.
    D3DXHANDLE Handle(EWaterParameter parameter) const { return m_Handles[static_cast<size_t>(parameter)]; }
    void PushFloat(EWaterParameter parameter, float value);
    void PushVector(EWaterParameter parameter, const D3DXVECTOR4& value);
    void PushMatrix(EWaterParameter parameter, const D3DXMATRIX& value);
    void PushTexture(EWaterParameter parameter, IDirect3DBaseTexture9* texture);

    CLocalTimer m_Timer;
    CDeviceManager* m_pDeviceManager = nullptr;
    CWaterSurfaceObject m_WaterSurface;
    Camera* m_pCamera = nullptr;
    std::string m_Name = ".All";
    bool m_bRebuild = true;

    std::array<D3DXVECTOR2, kBumpLayerCount> m_BumpDisplacement{};
    std::array<D3DXVECTOR2, kBumpLayerCount> m_BumpSpeed{};
    float m_fBumpTile = 0.0f;
    D3DXVECTOR2 m_BumpCorrection{0.5f, 0.5f};
    float m_fRefractExpansionVertex = 0.0f;
    float m_fRefractDisplVertex = 0.0f;
    float m_fRefractIntensityPixel = 0.0f;
    float m_fRefractAttenuation = 0.0f;
    float m_fReflectIntensityVertex = 0.0f;
    float m_fReflectIntensityPixel = 0.0f;
    float m_fRefractDepth = 0.0f;
    float m_fBumpAttenuationMin = 0.0f;
    float m_fBumpAttenuationMax = 1000000.0f;
    float m_fFresnelPow = 0.0f;
    D3DXVECTOR4 m_RefractFogColor{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_RefractShadeColor{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_ReflectShadeColor{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_ProjectionScale{1.0f, 1.0f, 1.0f, 1.0f};
    D3DXVECTOR4 m_ProjectionShift{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_FogColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_fFogDensity = 0.0f;
    float m_fSpecularPower = 0.0f;
    float m_fSpecularLevel = 0.0f;
    float m_fSpecularIntensityPixel = 0.0f;
    float m_fReflectionContrast = 0.0f;
    float m_fReflectionBrightness = 0.0f;
    float m_fPlanarVsCubemapFactor = 0.0f;
    float m_fDiffuseTilingX = 0.0f;
    float m_fDiffuseTilingY = 0.0f;
    float m_fDiffuseSpeedX = 0.0f;
    float m_fDiffuseSpeedY = 0.0f;
    D3DXMATRIX m_MatrixWorldViewProjection;
    D3DXMATRIX m_MatrixWorld;
    D3DXMATRIX m_MatrixWorldView;

    IDirect3DTexture9* m_pRefractionTexture = nullptr;
    IDirect3DTexture9* m_pDiffuseTexture = nullptr;
    std::array<IDirect3DTexture9*, kBumpLayerCount> m_pBumpTextures{};
    IDirect3DTexture9* m_pSpecularTexture = nullptr;
    IDirect3DCubeTexture9* m_pEnvironmentTexture = nullptr;
    IDirect3DTexture9* m_pReflectionTexture = nullptr;

    bool m_bDepthSide = true;
    D3DXPLANE m_ClipPlane{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_WaterPosition{0.0f, 0.0f, 0.0f};
    CRenderToTexture m_DepthTarget;
    std::vector<GeomObject*> m_DepthObjects;
    Effect m_DepthEffect;
    Technique m_DepthTechnique;
    EffectVariablePtr m_WorldMatrixVariable;
    EffectVariablePtr m_DiffuseVariable;
    uint32_t m_DepthTextureWidth = 0;
    uint32_t m_DepthTextureHeight = 0;
    std::vector<GeomObject*> m_ReflectionDepthObjects;
    CRenderToTexture m_ReflectionDepthTarget;
    bool m_bUseReflectionDepth = false;
    bool m_bDepthPass = true;
    bool m_bPlanarReflection = true;
    bool m_bUseRefraction = true;
    bool m_bSimpleDiffuse = false;
    bool m_bUnusedOption1 = false;
    bool m_bUnusedOption2 = false;
    bool m_bWireframe = false;
    int32_t m_LowQuality = 0;
    std::string m_TuningPrefix;
    TuningControl* m_pTuning = nullptr;
    TuningControl* m_pProjectionShiftTuning = nullptr;
    float m_fDiffuseAlpha = 0.0f;
    float m_fDepthFactor = 0.01f;
    float m_fClipPlaneShift = 0.0f;
    std::vector<DepthVariableBinding> m_DepthBindings;
    std::string m_CompileErrors;
    ComReference<ID3DXEffect> m_pEffect;
    std::string m_EffectFileName = kDefaultEffectFileName;
    std::array<D3DXHANDLE, kWaterParameterCount> m_Handles{};
    bool m_bSpecularPlanarTexture = false;
    bool m_bSpecularLight = false;
    LightManager* m_pLightSystem = nullptr;
    bool m_bFogTuning = true;
    uint32_t m_ParameterSetCount = 0;
    IDirect3DTexture9* m_pFrothTexture = nullptr;
    Camera* m_pFrothProjector = nullptr;
    D3DXVECTOR3 m_FrothProjectorPosition{0.0f, 0.0f, 0.0f};
    float m_fFrothCameraWidth = 512.0f;
    float m_fFrothCameraHeight = 512.0f;
    float m_fFrothCameraShiftX = 0.0f;
    float m_fFrothCameraShiftY = 0.0f;
    std::shared_ptr<Material> m_pFrothMaterial;
};
