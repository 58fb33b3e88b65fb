// The pond's optional layers: froth projected onto the surface from a projector camera
// through a material with a projection map, and the two effect-variable callbacks of a
// simple scrolling diffuse water.
#include "Nature/WaterfallPond.h"

#include "Engine/Effects/EffectVariable.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/ProjectionMap.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"

namespace {

// The name is only a label handed to SetName; the material is reached through m_pFrothMaterial.
constexpr const char* kFrothMaterialName = "FrothProjectionMaterial";
constexpr D3DCOLORVALUE kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr D3DCOLORVALUE kBlack{0.0f, 0.0f, 0.0f, 0.0f};
constexpr DWORD kFullAmbient = 0xFFFFFFFF;
constexpr float kByteScale = 255.0f;
constexpr float kRounding = 0.5f;
constexpr DWORD kOpaqueByte = 255;

} // namespace

// The position is copied once, so a projector that moves later needs another call here before
// m_FrothProjectorPosition follows it. A null projector leaves the last position in place.
void CWaterfallPond::SetFrothProjector(Camera* projector)
{
    m_pFrothProjector = projector;
    if (projector == nullptr)
        return;
    const float* position = projector->GetPosition();
    m_FrothProjectorPosition = D3DXVECTOR3(position[0], position[1], position[2]);
}

// Build runs this each time, and a fresh material replaces the former one. Unless both texture and
// projector are set it returns early and leaves m_pFrothMaterial as it was.
void CWaterfallPond::CreateFrothMaterial()
{
    if (m_pFrothTexture == nullptr || m_pFrothProjector == nullptr)
        return;
    m_pFrothMaterial = std::make_shared<Material>();
    Material& material = *m_pFrothMaterial;
    material.SetName(kFrothMaterialName);
    D3DMATERIAL9& colours = material.GetD3DMaterial();
    colours.Diffuse = kWhite;
    colours.Ambient = kWhite;
    colours.Specular = kBlack;
    colours.Emissive = kBlack;
    colours.Power = 0.0f;
    material.GetEffect().GetProjectionMap().AddTexture(m_pFrothTexture);
    // SetMapUsed marks the material, so it selects its effect again on its next use.
    if (!material.IsMapUsed(kSlotProjection))
        material.SetMapUsed(kSlotProjection, true);
}

void CWaterfallPond::DrawFroth()
{
    if (m_pFrothTexture == nullptr || m_pFrothMaterial == nullptr)
        return;
    if (m_pDeviceManager == nullptr)
        m_pDeviceManager = CDeviceManager::GetInstance();
    CDeviceManager& states = *m_pDeviceManager;
    states.PushStates();
    states.SetRenderState(D3DRS_AMBIENT, kFullAmbient);
    states.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    states.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    states.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    // The result is froth + water * (1 - froth): froth 0.5 over water 0.5 gives 0.75, and black
    // froth leaves the water as it is.
    states.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    states.SetTransform(D3DTS_WORLD, &m_MatrixWorld);
    ProjectionMap::SetProjector(m_pFrothProjector);
    ProjectionMap::SetCurrentCamera(m_pCamera);
    Material& material = *m_pFrothMaterial;
    material.GetEffect().GetProjectionMap().SetProjectionSize(m_fFrothCameraWidth, m_fFrothCameraHeight);
    // The effect has to be brought up to date before the pass count is read from the material.
    if (material.IsDirty())
        material.UpdateEffect();
    const int passes = material.GetPassCount();
    IDirect3DDevice9* device = states.GetDevice();
    for (int pass = 0; pass < passes; ++pass) {
        // A failed pass is skipped instead of ending the method, so PopStates below is still
        // reached.
        if (FAILED(material.Apply(device, pass)))
            continue;
        m_WaterSurface.Draw();
    }
    states.PopStates();
}

void CWaterfallPond::FillDiffuseTextureTransform(EffectVariable& variable)
{
    const float time = static_cast<float>(m_Timer.GetTime());
    // A coordinate becomes u * tiling + speed * time: tiling 2, speed 0.1 and time 5 turn u = 0.5
    // into 1.5. The zero z scale leaves the third row empty for the translation copied into it
    // below.
    const D3DXVECTOR3 scaling(m_fDiffuseTilingX, m_fDiffuseTilingY, 0.0f);
    const D3DXVECTOR3 translation(m_fDiffuseSpeedX * time, m_fDiffuseSpeedY * time, 0.0f);
    D3DXMATRIX transform;
    D3DXMatrixTransformation(&transform, nullptr, nullptr, &scaling, nullptr, nullptr, &translation);
    // Two-component texture coordinates take their translation from the third row.
    transform._31 = transform._41;
    transform._32 = transform._42;
    variable.SetMatrix(transform);
}

void CWaterfallPond::FillDiffuseAlpha(EffectVariable& variable) const
{
    DWORD alpha = 0;
    // The range is checked before the cast, because a float of -1 or less has no defined DWORD
    // value. An alpha of 0.5 gives 127.5 + 0.5 = 128, so the variable receives 0x80000000, with
    // the colour bytes zero.
    if (m_fDiffuseAlpha >= 1.0f)
        alpha = kOpaqueByte;
    else if (m_fDiffuseAlpha > 0.0f)
        alpha = static_cast<DWORD>(m_fDiffuseAlpha * kByteScale + kRounding);
    variable.SetDWORD(alpha << 24);
}
