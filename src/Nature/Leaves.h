// The foliage of one scene geometry object, bent by four travelling sine waves whose
// strength follows a noise-driven wind. The controller that made it keeps, sorts and
// draws it after the scene: it offers the render-queue interfaces but never joins the
// scene's queue. It borrows the object, the scene and the controller's shaders.
#pragma once

#include "Engine/Scene/RenderQueueObject.h"
#include "Engine/Scene/RenderQueueObjectPart.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <string>

class CDeviceManager;
class GeomObject;
class LeavesController;
class Scene;

class Leaves : public RenderQueueObject, public RenderQueueObjectPart {
public:
    explicit Leaves(LeavesController* controller);
    virtual ~Leaves() = default;
    Leaves(const Leaves&) = delete;
    Leaves& operator=(const Leaves&) = delete;

    // False (logged) for an object without meshes.
    bool Init(Scene* scene, GeomObject* object, IDirect3DVertexShader9* shader,
              IDirect3DVertexDeclaration9* declaration);

    // --- render queue -------------------------------------------------------------------
    int GetPartCount() override { return 1; }
    RenderQueueObjectPart* GetPart(int /*index*/) override { return this; }
    void Render() override;
    void UpdateSortKeys() override { UpdateSortKey(); }
    // Minus the distance from the scene's current camera to the object.
    void UpdateSortKey();
    float GetSortKey() const { return m_fDistance; }

    // --- setters: stored for the next Render, no device call ----------------------------
    // Broadcasts each value into all four waves.
    void SetWaveDistort(const D3DXVECTOR3& distort);
    void SetWaveDistortX(const D3DXVECTOR4& value) { m_WaveDistortX = value; }
    void SetWaveDistortY(const D3DXVECTOR4& value) { m_WaveDistortY = value; }
    void SetWaveDistortZ(const D3DXVECTOR4& value) { m_WaveDistortZ = value; }
    void SetWaveDirX(const D3DXVECTOR4& value) { m_WaveDirX = value; }
    void SetWaveDirY(const D3DXVECTOR4& value) { m_WaveDirY = value; }
    void SetWaveSpeed(const D3DXVECTOR4& value) { m_WaveSpeed = value; }
    void SetLightingWaveScale(const D3DXVECTOR4& value) { m_LightingWaveScale = value; }
    void SetLightingScaleBias(const D3DXVECTOR4& value) { m_LightingScaleBias = value; }
    void SetWaveFrequency(float value) { m_WaveFrequency = value; }
    void SetWindMaxScale(float value) { m_WindMaxScale = value; }
    void SetWindMinScale(float value) { m_WindMinScale = value; }
    void SetWindChangeFrequency(float value) { m_WindChangeFrequency = value; }
    void SetAmbientColor(const D3DXVECTOR4& color) { m_AmbientColor = color; }
    // Also asks the next Render to refresh.
    void SetLighting(bool lighting);
    void SetUseEffect(bool use) { m_bUseEffect = use; }
    void SetUseProjectionShadows(bool use) { m_bUseProjectionShadows = use; }
    void SetProjectionShadowMatrix(const D3DXMATRIX& matrix) { m_ProjectionShadowMatrix = matrix; }
    void SetVertexShader(IDirect3DVertexShader9* shader) { m_pVertexShader = shader; }
    void SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
    {
        m_pVertexDeclaration = declaration;
    }
    void SetProjectionShadowShader(IDirect3DVertexShader9* shader) { m_pProjectionShadowShader = shader; }
    void SetProjectionShadowDeclaration(IDirect3DVertexDeclaration9* declaration)
    {
        m_pProjectionShadowDeclaration = declaration;
    }
    void Show() { m_bReady = true; }

    // --- getters --------------------------------------------------------------------------
    const std::string& GetName() const { return m_Name; }
    GeomObject* GetObject() const { return m_pObject; }
    const D3DXVECTOR4& GetWaveDistortX() const { return m_WaveDistortX; }
    const D3DXVECTOR4& GetWaveDistortY() const { return m_WaveDistortY; }
    const D3DXVECTOR4& GetWaveDistortZ() const { return m_WaveDistortZ; }
    const D3DXVECTOR4& GetWaveDirX() const { return m_WaveDirX; }
    const D3DXVECTOR4& GetWaveDirY() const { return m_WaveDirY; }
    const D3DXVECTOR4& GetWaveSpeed() const { return m_WaveSpeed; }
    const D3DXVECTOR4& GetLightingWaveScale() const { return m_LightingWaveScale; }
    const D3DXVECTOR4& GetLightingScaleBias() const { return m_LightingScaleBias; }
    float GetWaveFrequency() const { return m_WaveFrequency; }
    float GetWindChangeFrequency() const { return m_WindChangeFrequency; }
    float GetWindMaxScale() const { return m_WindMaxScale; }
    float GetWindMinScale() const { return m_WindMinScale; }
    // The base vectors times this frame's wind strength.
    const D3DXVECTOR4& GetScaledWaveDistortX() const { return m_ScaledWaveDistortX; }
    const D3DXVECTOR4& GetScaledWaveDistortY() const { return m_ScaledWaveDistortY; }
    const D3DXVECTOR4& GetScaledWaveDistortZ() const { return m_ScaledWaveDistortZ; }
    bool GetLighting() const { return m_bLighting; }
    bool GetUseEffect() const { return m_bUseEffect; }
    bool GetUseProjectionShadows() const { return m_bUseProjectionShadows; }
    bool IsInitialised() const { return m_bInitialised; }
    bool IsReady() const { return m_bReady; }
    IDirect3DVertexShader9* GetVertexShader() const { return m_pVertexShader; }
    IDirect3DVertexDeclaration9* GetVertexDeclaration() const { return m_pVertexDeclaration; }
    IDirect3DVertexShader9* GetProjectionShadowShader() const { return m_pProjectionShadowShader; }
    IDirect3DVertexDeclaration9* GetProjectionShadowDeclaration() const
    {
        return m_pProjectionShadowDeclaration;
    }
    CLocalTimer& GetTimer() { return m_Timer; }

    // The wind strength at a time: the noise at (t x change frequency) between the min
    // scale (noise 0) and the max scale (noise 1).
    float WindStrength(float seconds) const;

private:
    void UpdateWind(float seconds);
    // The vertex shader the route draws with; null for the meshes' own format.
    IDirect3DVertexShader9* SetRouteConstants(float seconds);
    void SetCommonConstants(float seconds, IDirect3DDevice9* device);
    void SetPlainConstants(float seconds);
    void SetProjectionShadowConstants(float seconds);
    void SetPlainStates();
    void SetEffectVariables();
    void DrawMeshes(bool ownVertexFormat);

    LeavesController* m_pController;
    CDeviceManager* m_pDeviceManager;
    IDirect3DDevice9* m_pDevice;
    bool m_bInitialised = false;
    IDirect3DVertexDeclaration9* m_pVertexDeclaration = nullptr;
    IDirect3DVertexShader9* m_pVertexShader = nullptr;
    CLocalTimer m_Timer;
    Scene* m_pScene = nullptr;
    GeomObject* m_pObject = nullptr;
    D3DXVECTOR4 m_WaveDistortX{0, 0, 0, 0};
    D3DXVECTOR4 m_WaveDistortY{0, 0, 0, 0};
    D3DXVECTOR4 m_WaveDistortZ{0, 0, 0, 0};
    D3DXVECTOR4 m_WaveDirX{0, 0, 0, 0};
    D3DXVECTOR4 m_WaveDirY{0, 0, 0, 0};
    D3DXVECTOR4 m_WaveSpeed{0, 0, 0, 0};
    D3DXVECTOR4 m_LightingWaveScale{0, 0, 0, 0};
    D3DXVECTOR4 m_LightingScaleBias{0, 0, 0, 0};
    std::string m_Name;
    bool m_bRefreshRequested = true;
    bool m_bReady = false;
    float m_WaveFrequency = 1.0f;
    float m_WindMaxScale = 1.0f;
    float m_WindMinScale = 1.0f;
    float m_WindChangeFrequency = 0.0f;
    D3DXVECTOR4 m_ScaledWaveDistortX{0, 0, 0, 0};
    D3DXVECTOR4 m_ScaledWaveDistortY{0, 0, 0, 0};
    D3DXVECTOR4 m_ScaledWaveDistortZ{0, 0, 0, 0};
    D3DXMATRIX m_ProjectionShadowMatrix;
    IDirect3DVertexDeclaration9* m_pProjectionShadowDeclaration = nullptr;
    IDirect3DVertexShader9* m_pProjectionShadowShader = nullptr;
    bool m_bUseProjectionShadows = false;
    D3DXVECTOR4 m_AmbientColor{1, 1, 1, 1};
    bool m_bLighting = true;
    bool m_bUseEffect = false;
};
