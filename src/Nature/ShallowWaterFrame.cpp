// The water renderer's frame: the fitting of the targets to the water's screen rectangle,
// the three target passes (or the quality-0 mix) and then the surface with this frame's
// textures.
#include "Nature/ShallowWater.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/RandomBlur.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"

#include <cmath>

namespace {

constexpr D3DCOLOR kEventColour = 0xFFFFFFFF;
// Room around the water's rectangle, in viewport fractions, for the bumps' offsets.
constexpr float kScreenMargin = 0.04f;

// Opens a Direct3D event for the life of the scope.
class ScopedEvent {
public:
    explicit ScopedEvent(const wchar_t* name) { D3DPERF_BeginEvent(kEventColour, name); }
    ~ScopedEvent() { D3DPERF_EndEvent(); }
    ScopedEvent(const ScopedEvent&) = delete;
    ScopedEvent& operator=(const ScopedEvent&) = delete;
};

} // namespace

void ShallowWater::FitToScreenRect(const std::array<float, 4>& rect, float viewportWidth,
                                   float viewportHeight, D3DXVECTOR4& scale, D3DXVECTOR2& shift)
{
    scale = D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f);
    shift = D3DXVECTOR2(0.0f, 0.0f);
    const float l = rect[0] / viewportWidth - kScreenMargin;
    const float t = rect[1] / viewportHeight - kScreenMargin;
    const float r = rect[2] / viewportWidth + kScreenMargin;
    const float b = rect[3] / viewportHeight + kScreenMargin;
    // Water off the screen or behind the camera has no rectangle: the whole view then.
    const bool finite = std::isfinite(l) && std::isfinite(t) && std::isfinite(r) && std::isfinite(b);
    if (!finite || !(r - l > 0.0f) || !(b - t > 0.0f) || !std::isfinite(1.0f / (r - l)) ||
        !std::isfinite(1.0f / (b - t)))
        return;
    scale = D3DXVECTOR4(1.0f / (r - l), 1.0f / (b - t), 1.0f, 1.0f);
    shift = D3DXVECTOR2(1.0f - l - r, 1.0f - t - b);
}

void ShallowWater::FitTargets(Camera& camera, const D3DVIEWPORT9& viewport)
{
    std::array<float, 4> rect{};
    m_pWaterObject->GetScreenRect(camera, &rect[0], &rect[1], &rect[2], &rect[3]);
    D3DXVECTOR4 scale;
    D3DXVECTOR2 shift;
    FitToScreenRect(rect, static_cast<float>(viewport.Width), static_cast<float>(viewport.Height), scale,
                    shift);
    m_Pond.SetProjectionScale(scale.x, scale.y, scale.z, scale.w);
    m_Pond.SetProjectionShift(shift.x, shift.y);
}

// P x T x S: the targets show only the fitted rectangle. The refraction is not mirrored,
// so its vertical shift has the other sign.
D3DXMATRIX ShallowWater::FittedProjection(const D3DXMATRIX& projection, bool refractionForm) const
{
    const D3DXVECTOR4& scale = m_Pond.GetProjectionScale();
    const D3DXVECTOR4& shift = m_Pond.GetProjectionShift();
    D3DXMATRIX scaling, translation, fitted;
    D3DXMatrixScaling(&scaling, scale.x, scale.y, scale.z);
    D3DXMatrixTranslation(&translation, shift.x, refractionForm ? -shift.y : shift.y, 0.0f);
    D3DXMatrixMultiply(&fitted, &projection, &translation);
    D3DXMatrixMultiply(&fitted, &fitted, &scaling);
    return fitted;
}

HRESULT ShallowWater::RenderTextures(Camera* camera)
{
    if (m_Quality == kQualityOff) {
        RenderMixer();
        return S_OK;
    }
    if (camera == nullptr || m_pDevice == nullptr || m_pWaterObject == nullptr)
        return S_OK;
    m_Pond.SetCamera(camera);
    D3DVIEWPORT9 viewport{};
    m_pDevice->GetViewport(&viewport);
    if (m_bUseTextureSpaceOptimization)
        FitTargets(*camera, viewport);

    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    states.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    states.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    states.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    if (m_ReflectionTarget.IsInitialised()) {
        ScopedEvent event(L"Render_water_reflection_texture");
        RenderReflection(*camera);
    }
    if (m_SpecularTarget.IsInitialised()) {
        ScopedEvent event(L"Render_water_specular_texture");
        RenderSpecular(*camera);
    }
    if (m_RefractionTarget.IsInitialised()) {
        ScopedEvent event(L"Render_water_refraction_texture");
        RenderRefraction(*camera);
    }
    RenderMixer();
    m_pWaterObject->SetVisible(false, true);
    return S_OK;
}

// The blur follows its target's texture, which a device reset makes anew.
IDirect3DTexture9* ShallowWater::BlurredTexture(CRandomBlur* blur, IDirect3DTexture9* texture,
                                                const wchar_t* eventName)
{
    if (blur == nullptr)
        return texture;
    ScopedEvent event(eventName);
    blur->m_pSource = texture;
    blur->m_bSourceChanged = true;
    return blur->Render();
}

HRESULT ShallowWater::Render()
{
    if (m_Quality == kQualityOff)
        return S_OK;
    IDirect3DTexture9* specular = nullptr;
    if (m_SpecularTarget.IsInitialised())
        specular =
            BlurredTexture(m_pSpecularBlur.get(), m_SpecularTarget.GetTexture(), L"Blur_water_specular");
    m_Pond.SetSpecularTexture(specular);
    m_pCurrentReflectionTexture =
        BlurredTexture(m_pReflectionBlur.get(), m_ReflectionTarget.GetTexture(), L"Blur_water_reflection");
    m_Pond.SetReflectionTexture(m_pCurrentReflectionTexture);
    if (m_bRefraction)
        m_Pond.SetRefractionTexture(m_RefractionTarget.GetTexture());
    ScopedEvent event(L"Render_water");
    m_Pond.Render();
    return S_OK;
}
