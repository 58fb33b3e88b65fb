// Drawing a grass area: the shader route, the projected-shadow route in one or two
// passes and the fixed-function fallback, each inside a save level of the device
// manager's states.
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Nature/GrassArea.h"
#include "Nature/GrassController.h"

namespace {

constexpr DWORD kFirstPass = 0;
// Stages 0 to 3 are the ones that sample textures; stage 4 of the one-pass route only combines
// colours.
constexpr DWORD kDrawnStageCount = 4;
// Fills the second-argument slot where the operation is SELECTARG1 and SetStage ignores it.
constexpr DWORD kNoArgument = D3DTA_CURRENT;

} // namespace

// Picks one route per call. Projected shadows need both the texture and the flag; otherwise the
// plain shader is used, or the fixed-function route when the controller has none.
void GrassArea::Render(int /*unused*/)
{
    if (!m_bCreated)
        return;
    // Reset before the culling test, so an area outside the frustum reports 0 drawn.
    m_DrawnCount = 0;
    if (m_bUseFrustumCulling) {
        m_bVisible = GrassBox::IsInFrustum(m_AreaCorners, Camera::GetAppliedFrustumPlanes());
        if (!m_bVisible)
            return;
    }
    // Fog and time are taken once per call, so both passes of the two-pass route see the same
    // values.
    m_Fog = m_pController->GetFog();
    m_SecondaryFog = m_pController->GetSecondaryFog();
    m_Time = static_cast<float>(m_Timer.GetTime());
    if (m_pProjectionTexture != nullptr && m_bUseProjectionShadows) {
        RenderProjectedShadows();
        return;
    }
    IDirect3DVertexShader9* shader = m_pController->GetVertexShader();
    if (shader == nullptr) {
        RenderFixedFunction();
        return;
    }
    RenderShaded(shader);
}

// Each call needs a matching PopStates at the end of the route.
void GrassArea::BeginRoute()
{
    m_pDeviceManager->PushStates();
    m_pDeviceManager->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_pDeviceManager->SetRenderState(D3DRS_AMBIENT, m_pScene->GetAmbient());
}

// Called directly, it skips what Render does first: the fog, the time and the drawn count keep
// their old values, and the area must already be created.
void GrassArea::RenderShaded(IDirect3DVertexShader9* shader)
{
    BeginRoute();
    // Applied before the stage setup, which relies on the material for the texture of stage 0 and
    // then overrides its blend, alpha-test and depth-write states.
    if (m_pGrassMaterial != nullptr)
        m_pGrassMaterial->Apply(m_pDeviceManager->GetDevice(), kFirstPass);
    SetShaderRouteStages();
    BindShader(shader);
    DrawSubAreas();
    m_pDeviceManager->PopStates();
}

// The two-pass route needs both shaders and the one-pass route only the shadow shader. If one is
// missing, the grass is drawn by the fixed-function route without projected shadows.
void GrassArea::RenderProjectedShadows()
{
    IDirect3DVertexShader9* shadows = m_pController->GetProjectionShadowsVertexShader();
    if (m_bUseDoublePass) {
        IDirect3DVertexShader9* plain = m_pController->GetVertexShader();
        if (plain == nullptr || shadows == nullptr)
            RenderFixedFunction();
        else
            RenderTwoPasses(plain, shadows);
        return;
    }
    if (shadows == nullptr)
        RenderFixedFunction();
    else
        RenderOnePass(shadows);
}

// Draws the textured grass, then multiplies the shadowed light over it. Each pass has its own save
// level, so states of the first do not leak into the second. DrawSubAreas counts in both: 5
// visible sub areas add 10 to m_DrawnCount.
void GrassArea::RenderTwoPasses(IDirect3DVertexShader9* plain, IDirect3DVertexShader9* shadows)
{
    BeginRoute();
    BeginPlainPass(plain);
    DrawSubAreas();
    m_pDeviceManager->PopStates();

    BeginRoute();
    SetShaderConstants();
    // Comes after SetShaderConstants, because the two write overlapping registers.
    SetProjectionConstants();
    BindVertexShader(shadows);
    SetSecondPassStates();
    DrawSubAreas();
    m_pDeviceManager->PopStates();
}

void GrassArea::RenderOnePass(IDirect3DVertexShader9* shadows)
{
    BeginRoute();
    SetOnePassStates();
    SetShaderConstants();
    SetProjectionConstants();
    BindVertexShader(shadows);
    DrawSubAreas();
    m_pDeviceManager->PopStates();
}

void GrassArea::RenderFixedFunction()
{
    BeginRoute();
    if (m_pGrassMaterial != nullptr)
        m_pGrassMaterial->Apply(m_pDeviceManager->GetDevice(), kFirstPass);
    // Only forces blending off; soft grass keeps whatever the material has set.
    if (!m_bUseSoftGrass)
        m_pDeviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // The stream holds the blade layout whatever the sample's own vertices held.
    m_pDeviceManager->SetFVF(kBladeFVF);
    m_pDeviceManager->SetVertexShader(nullptr);
    // Without a vertex shader the device transforms the vertices itself, so it needs the surface's
    // world matrix.
    m_pDeviceManager->SetTransform(D3DTS_WORLD, &m_Params.grassSurface->GetWorldMatrix());
    DrawSubAreas();
    m_pDeviceManager->PopStates();
}

// Saves no states itself; the caller pushes them before and pops them after.
void GrassArea::BeginPlainPass(IDirect3DVertexShader9* shader)
{
    BindShader(shader);
    SetFirstPassStates();
}

void GrassArea::BindShader(IDirect3DVertexShader9* shader)
{
    SetShaderConstants();
    BindVertexShader(shader);
}

void GrassArea::BindVertexShader(IDirect3DVertexShader9* shader)
{
    m_pDeviceManager->SetVertexShader(shader);
    m_pDeviceManager->SetVertexDeclaration(m_pController->GetVertexDeclaration());
}

// --- stages and states -------------------------------------------------------------

void GrassArea::SetStage(DWORD stage, DWORD colorArg1, DWORD colorOp, DWORD colorArg2, DWORD alphaArg1,
                         DWORD alphaOp, DWORD alphaArg2)
{
    m_pDeviceManager->SetTextureStageState(stage, D3DTSS_COLORARG1, colorArg1);
    m_pDeviceManager->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
    // SELECTARG1 reads only the first argument, so the second is left as it was and the value
    // passed for it has no effect.
    if (colorOp != D3DTOP_SELECTARG1)
        m_pDeviceManager->SetTextureStageState(stage, D3DTSS_COLORARG2, colorArg2);
    m_pDeviceManager->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
    m_pDeviceManager->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    if (alphaOp != D3DTOP_SELECTARG1)
        m_pDeviceManager->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
}

// In Direct3D a disabled colour operation also ends the stages after it, so one call closes the
// chain.
void GrassArea::DisableStage(DWORD stage)
{
    m_pDeviceManager->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_pDeviceManager->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void GrassArea::SetAddressing(DWORD stage, DWORD mode)
{
    m_pDeviceManager->SetSamplerState(stage, D3DSAMP_ADDRESSU, mode);
    m_pDeviceManager->SetSamplerState(stage, D3DSAMP_ADDRESSV, mode);
}

void GrassArea::BindMap(DWORD stage, Map& map)
{
    m_pDeviceManager->SetTexture(stage, map.GetTexture());
    m_pDeviceManager->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, map.GetTransformFlags());
}

void GrassArea::BindLightMap(DWORD stage)
{
    if (m_pSurfaceMaterial != nullptr)
        BindMap(stage, m_pSurfaceMaterial->GetEffect().GetLightMap());
    else
        m_pDeviceManager->SetTexture(stage, nullptr);
    // Mirroring reflects coordinates outside 0..1 back into the map, so 1.2 reads the texel at
    // 0.8.
    SetAddressing(stage, D3DTADDRESS_MIRROR);
}

void GrassArea::BindProjectionTexture(DWORD stage)
{
    m_pDeviceManager->SetTexture(stage, m_pProjectionTexture);
    // Clamping repeats the border texels outside the projected image instead of tiling it.
    SetAddressing(stage, D3DTADDRESS_CLAMP);
}

// The colour is 4 x texture x diffuse, then 2 x that x light map, clamped to 1 after each stage.
// Texture 0.5 and diffuse 0.25 give 0.5, and a light map of 0.5 leaves 0.5. The alpha is texture
// times diffuse.
void GrassArea::SetShaderRouteStages()
{
    m_pDeviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, m_bUseSoftGrass ? TRUE : FALSE);
    m_pDeviceManager->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_pDeviceManager->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    SetStage(0, D3DTA_TEXTURE, D3DTOP_MODULATE4X, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_MODULATE,
             D3DTA_CURRENT);
    BindLightMap(1);
    SetStage(1, D3DTA_CURRENT, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1);
    DisableStage(2);
}

// Without a grass material the device material and the alpha reference stay as they were. The
// blend factors are set even when blending is off, where they have no effect.
void GrassArea::SetMaterialStates(DWORD srcBlend, DWORD destBlend, bool blend)
{
    if (m_pGrassMaterial != nullptr) {
        m_pDeviceManager->GetDevice()->SetMaterial(&m_pGrassMaterial->GetD3DMaterial());
        m_pDeviceManager->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(m_pGrassMaterial->GetAlphaRef()));
    }
    m_pDeviceManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDeviceManager->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_pDeviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
    m_pDeviceManager->SetRenderState(D3DRS_SRCBLEND, srcBlend);
    m_pDeviceManager->SetRenderState(D3DRS_DESTBLEND, destBlend);
}

// Leaves out the light map, which the second pass multiplies in.
void GrassArea::SetFirstPassStates()
{
    SetMaterialStates(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, m_bUseSoftGrass);
    if (m_pGrassMaterial != nullptr)
        BindMap(0, m_pGrassMaterial->GetEffect().GetDiffuseAlphaMap());
    SetStage(0, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_SELECTARG1);
    DisableStage(1);
}

// Stages 0 to 2, the same in both projected-shadow routes: the light map, the projected
// shadow taken from it, and the light map again.
void GrassArea::SetShadowedLightStages()
{
    // With light L and projected value S the stages give L, then L - S, then L - (L - S), and
    // subtraction stops at 0, so the result is the smaller of the two. L 0.8 and S 0.3 give 0.5,
    // then 0.3; L 0.2 and S 0.6 give 0, then 0.2. The projection can therefore darken the light
    // map but not brighten it.
    BindLightMap(0);
    SetStage(0, D3DTA_TEXTURE, D3DTOP_SELECTARG1, kNoArgument, D3DTA_TEXTURE, D3DTOP_SELECTARG1);
    BindProjectionTexture(1);
    SetStage(1, D3DTA_CURRENT, D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTOP_SELECTARG1);
    BindLightMap(2);
    SetStage(2, D3DTA_TEXTURE, D3DTOP_SUBTRACT, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_SELECTARG1);
}

void GrassArea::SetSecondPassStates()
{
    // These factors add source x destination twice, so the frame becomes 2 x light x grass: a
    // light of 0.5 leaves the first pass unchanged and 0.25 halves it.
    SetMaterialStates(D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, true);
    SetShadowedLightStages();
    if (m_pGrassMaterial != nullptr)
        BindMap(3, m_pGrassMaterial->GetEffect().GetDiffuseAlphaMap());
    // Keeps the light colour but takes the alpha of the grass texture, so the alpha test cuts out
    // the blade shape here too.
    SetStage(3, D3DTA_CURRENT, D3DTOP_SELECTARG1, kNoArgument, D3DTA_TEXTURE, D3DTOP_SELECTARG1);
    DisableStage(4);
}

void GrassArea::SetOnePassStates()
{
    SetMaterialStates(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, m_bUseSoftGrass);
    SetShadowedLightStages();
    if (m_pGrassMaterial != nullptr)
        BindMap(3, m_pGrassMaterial->GetEffect().GetDiffuseAlphaMap());
    // Stages 3 and 4 multiply by 2 and then 4, the same overall factor of 8 as the plain shader
    // route. Light 0.5 and texture 0.5 give 0.5, and a diffuse of 0.25 keeps 0.5.
    SetStage(3, D3DTA_TEXTURE, D3DTOP_MODULATE2X, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_SELECTARG1);
    SetStage(4, D3DTA_CURRENT, D3DTOP_MODULATE4X, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1);
    DisableStage(5);
}

// --- sub areas -----------------------------------------------------------------------

bool GrassArea::IsSubAreaDrawn(GrassSubArea& subArea, const FrustumPlaneSet& planes) const
{
    // A sub area exactly at the draw distance is skipped, and so is one whose distance is not a
    // number, since the comparison then fails.
    if (!(m_MaxDrawDistance > subArea.GetEyeDistance()))
        return false;
    if (!m_bUseFrustumCulling)
        return true;
    return subArea.TestFrustum(planes);
}

// Draws the sub areas in list order, which must match the order of their blade groups in the index
// range. The caller has already set shaders and states.
void GrassArea::DrawSubAreas()
{
    for (DWORD stage = 0; stage < kDrawnStageCount; ++stage)
        m_pDeviceManager->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    IDirect3DDevice9* device = m_pDeviceManager->GetDevice();
    const FrustumPlaneSet& planes = Camera::GetAppliedFrustumPlanes();
    bool bound = false;
    int32_t firstGroup = 0;
    for (const auto& subArea : m_SubAreas) {
        const int32_t blades = subArea->GetBladeCount();
        if (IsSubAreaDrawn(*subArea, planes)) {
            // The buffers are bound at the first sub area that passes, so a call that draws
            // nothing leaves the device's stream and indices alone.
            if (!bound) {
                device->SetIndices(m_IndexRange->GetBuffer());
                device->SetStreamSource(0, m_VertexRange->GetBuffer(), m_VertexRange->GetOffset(),
                                        static_cast<UINT>(m_VertexSize));
                bound = true;
            }
            // Indices count from the start of the area's vertices, which the stream offset
            // selects, so the base vertex is 0 and the vertex span is the whole area.
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(m_TotalVertices),
                                         m_IndexRange->GetStartIndex() +
                                             static_cast<UINT>(firstGroup * m_IndicesPerBladeGroup),
                                         static_cast<UINT>(blades * m_PrimitivesPerBladeGroup));
            ++m_DrawnCount;
        }
        // Skipped sub areas must advance this too. With 10, 4 and 6 groups of 36 indices, the
        // third starts at group 14, index 504, whether or not the second was drawn.
        firstGroup += blades;
    }
}
