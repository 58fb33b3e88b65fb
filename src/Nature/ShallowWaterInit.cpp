// The water renderer's set-up: texture sizes from the tuning, the render targets (quality
// falls to 0 when they cannot be made), the optional smoothing of the reflection and
// specular textures, the textures and options of the pond and the keys bound to it.
#include "Nature/ShallowWater.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/RandomBlur.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

namespace {

// Tuning values are floats, so the size defaults are floats too and are cast to whole pixels where
// they are read.
constexpr float kDefaultTextureSize = 512.0f;
constexpr float kDefaultSmoothSize = 512.0f;
constexpr float kDefaultModulateFactor = 1.0f;
// On/off tuning keys hold floats; a value above this counts as on.
constexpr float kSwitchThreshold = 0.5f;
constexpr float kOpaque = 1.0f;
constexpr int kHighQualityAttempts = 2;
constexpr const char* kReflectionPrefix = "Water.ReflectionTexture.";
constexpr const char* kSpecularPrefix = "Water.SpecularTexture.";

} // namespace

// There are two outcomes. With quality on and the targets made, the pond gets its textures and
// keys and the function returns early. If the targets fail, quality is switched off and control
// falls through to the texture mixer, which is also where a start with quality off goes directly.
void ShallowWater::Init(TuningControl* tuning, const std::string& /*prefix*/, bool /*flag*/)
{
    m_pTuning = tuning;
    RemoveHandlers();
    m_pDevice = CDeviceManager::GetInstance()->GetDevice();
    if (m_Quality != kQualityOff) {
        m_Pond.SetWaterObject(m_pWaterObject);
        ReadTextureSizes();
        for (size_t layer = 0; layer < m_pBumpTextures.size(); ++layer)
            if (m_pBumpTextures[layer] != nullptr)
                m_Pond.SetBumpTexture(m_pBumpTextures[layer], static_cast<int>(layer));
        // The result is only acted on after the two smoothing calls; each of those leaves by
        // itself when its target is not initialised.
        const bool targetsMade = SUCCEEDED(CreateRenderTargetsForQuality());
        SetupReflectionSmoothing();
        SetupSpecularSmoothing();
        if (targetsMade) {
            // The simple object is hidden only when it is a separate one. If both pointers name
            // the same object, hiding it would hide the water itself.
            if (m_pSimpleWaterObject != nullptr && m_pSimpleWaterObject != m_pWaterObject)
                m_pSimpleWaterObject->SetVisible(false, true);
            // The argument is evaluated first, and that matters: RenderFirstResults sets
            // m_pCurrentReflectionTexture, which HandTexturesToPond then reads.
            HandTexturesToPond(RenderFirstResults());
            RegisterKeys();
            return;
        }
        // Render and RenderTextures test this value every frame: from here on the first does
        // nothing and the second only runs the mixer.
        m_Quality = kQualityOff;
    }
    // The reverse of the case above: the simple object now stands for the water, so the full one
    // is hidden unless they are the same object.
    if (m_pWaterObject != nullptr && m_pWaterObject != m_pSimpleWaterObject)
        m_pWaterObject->SetVisible(false, true);
    SetupTextureMixer();
}

// High quality gets two tries, the others one. E_FAIL lets the loop start, the first success ends
// it, and the last result is returned. A retry can start over because CreateRenderTargets releases
// the targets made before the step that failed.
HRESULT ShallowWater::CreateRenderTargetsForQuality()
{
    const int attempts = m_Quality == kQualityHigh ? kHighQualityAttempts : 1;
    HRESULT hr = E_FAIL;
    for (int attempt = 0; attempt < attempts && FAILED(hr); ++attempt)
        hr = CreateRenderTargets();
    return hr;
}

void ShallowWater::ReadTextureSizes()
{
    // Every quality other than low reads the "Hi" keys, for example
    // "Water.ReflectionTexture.Hi.Width".
    const std::string size = m_Quality == kQualityLow ? "Low" : "Hi";
    // Writes straight into the size members through the references. Fractions are cut off, so
    // 512.9 becomes 512, and without a tuning both sides are 512.
    auto read = [this, &size](const char* texture, int32_t& width, int32_t& height) {
        const std::string key = std::string("Water.") + texture + "." + size;
        width = static_cast<int32_t>(m_pTuning != nullptr
                                         ? *m_pTuning->GetValue(key + ".Width", kDefaultTextureSize)
                                         : kDefaultTextureSize);
        height = static_cast<int32_t>(m_pTuning != nullptr
                                          ? *m_pTuning->GetValue(key + ".Height", kDefaultTextureSize)
                                          : kDefaultTextureSize);
    };
    // Without refraction the refraction and depth sizes keep their earlier values;
    // CreateRenderTargets makes neither texture in that case.
    if (m_bRefraction)
        read("RefractionTexture", m_RefractionWidth, m_RefractionHeight);
    read("ReflectionTexture", m_ReflectionWidth, m_ReflectionHeight);
    if (m_bRefraction)
        read("DepthTexture", m_DepthWidth, m_DepthHeight);
    read("SpecularTexture", m_SpecularWidth, m_SpecularHeight);
}

// Builds refraction, reflection, specular and the pond's depth texture in that order. A step that
// fails releases the targets made before it and returns its own error code, so a new step needs
// its release added to every later failure branch.
HRESULT ShallowWater::CreateRenderTargets()
{
    // Set ahead of InitDepthTexture further down, which takes no size of its own.
    m_Pond.SetDepthTextureSize(static_cast<uint32_t>(m_DepthWidth), static_cast<uint32_t>(m_DepthHeight));
    if (m_bRefraction) {
        const HRESULT hr = m_RefractionTarget.Init(m_pDevice, true, static_cast<UINT>(m_RefractionWidth),
                                                   static_cast<UINT>(m_RefractionHeight));
        if (FAILED(hr))
            return hr;
    }
    HRESULT hr = m_ReflectionTarget.Init(m_pDevice, true, static_cast<UINT>(m_ReflectionWidth),
                                         static_cast<UINT>(m_ReflectionHeight));
    if (FAILED(hr)) {
        m_RefractionTarget.ReleaseTexture();
        return hr;
    }
    // Without a specular source no specular target is made here. The specular pass and its blur
    // are guarded by IsInitialised, and the pond is given a null specular texture.
    if (m_pSpecularSource != nullptr) {
        // The specular pass draws the mirrored scene's depth again: it shares the
        // reflection's depth surface.
        IDirect3DSurface9* depth = m_ReflectionTarget.GetDepthSurface();
        // Direct3D 9 requires a depth surface at least as large as the render target used with it,
        // so the tuned specular size must not exceed the reflection size in either direction.
        hr = m_SpecularTarget.Init(m_pDevice, true, static_cast<UINT>(m_SpecularWidth),
                                   static_cast<UINT>(m_SpecularHeight), D3DFMT_UNKNOWN, depth);
        if (FAILED(hr)) {
            m_ReflectionTarget.ReleaseTexture();
            m_RefractionTarget.ReleaseTexture();
            return hr;
        }
    }
    if (m_bRefraction) {
        hr = m_Pond.InitDepthTexture();
        if (FAILED(hr)) {
            m_RefractionTarget.ReleaseTexture();
            m_ReflectionTarget.ReleaseTexture();
            m_SpecularTarget.ReleaseTexture();
            return hr;
        }
    }
    return S_OK;
}

// The blur of a target's texture, or null while the tuning leaves smoothing off.
std::unique_ptr<CRandomBlur> ShallowWater::MakeSmoothing(const std::string& prefix, IDirect3DTexture9* source,
                                                         bool modulate)
{
    if (m_pTuning == nullptr)
        return nullptr;
    TuningControl& tuning = *m_pTuning;
    // For the reflection prefix this gives "Water.ReflectionTexture.Smooth.Low." at low quality
    // and "Water.ReflectionTexture.Smooth." otherwise. BindSmoothingKeys builds the same string,
    // and the two must stay alike.
    const std::string smooth = prefix + "Smooth" + (m_Quality == kQualityLow ? ".Low." : ".");
    const bool advanced = *tuning.GetValue(prefix + "Smooth.UseAdvancedSettings", 0.0f) > kSwitchThreshold;
    // The key that decides depends on the mode: the iteration count with advanced settings, the
    // total blur without. Both default to 0, which means no blur. Since keys are bound only for a
    // blur that exists, raising the value later has no effect until Init runs again.
    if (*tuning.GetValue(smooth + (advanced ? "IterNum" : "TotalBlur"), 0.0f) <= 0.0f)
        return nullptr;
    // One key serves for width and height, so the blur's textures are square whatever the shape of
    // the source.
    const int size = static_cast<int>(*tuning.GetValue(smooth + "Size", kDefaultSmoothSize));
    return std::make_unique<CRandomBlur>(m_pDevice, source, size, size, 0, modulate);
}

void ShallowWater::SetupReflectionSmoothing()
{
    if (!m_ReflectionTarget.IsInitialised() || m_pTuning == nullptr)
        return;
    const std::string prefix = kReflectionPrefix;
    m_pReflectionBlur = MakeSmoothing(prefix, m_ReflectionTarget.GetTexture(), true);
    if (m_pReflectionBlur != nullptr) {
        // The returned value is not used; the call passes the default of 1 for this key before the
        // handler is added.
        m_pTuning->GetValue(prefix + "Smooth.ModulateFactor", kDefaultModulateFactor);
        m_pTuning->AddHandler(
            prefix + "Smooth.ModulateFactor",
            [this](float factor) {
                if (m_pReflectionBlur != nullptr)
                    m_pReflectionBlur->m_ModulateFactor = factor;
            },
            this);
        BindSmoothingKeys(prefix, &ShallowWater::m_pReflectionBlur);
    }
    // Bound whether or not there is a blur, because the clear colour belongs to the target. Alpha
    // is not tunable and stays 1.
    m_pTuning->AddHandler3(
        prefix + "BackgroundColor.r", prefix + "BackgroundColor.g", prefix + "BackgroundColor.b",
        [this](float r, float g, float b) { m_ReflectionTarget.SetClearColor(D3DXCOLOR(r, g, b, kOpaque)); },
        this);
}

// Unlike the reflection, this blur does not modulate and there is no background colour key:
// RenderSpecular clears its target with a fixed colour.
void ShallowWater::SetupSpecularSmoothing()
{
    if (!m_SpecularTarget.IsInitialised() || m_pTuning == nullptr)
        return;
    m_pSpecularBlur = MakeSmoothing(kSpecularPrefix, m_SpecularTarget.GetTexture(), false);
    if (m_pSpecularBlur != nullptr)
        BindSmoothingKeys(kSpecularPrefix, &ShallowWater::m_pSpecularBlur);
}

// The handlers reach whichever blur the member holds when a key changes, so that none
// keeps a blur that ReleaseResources deleted.
void ShallowWater::BindSmoothingKeys(const std::string& prefix,
                                     std::unique_ptr<CRandomBlur> ShallowWater::*blur)
{
    // Dereferenced without a test, since both callers return early when there is no tuning.
    TuningControl& tuning = *m_pTuning;
    const std::string smooth = prefix + "Smooth" + (m_Quality == kQualityLow ? ".Low." : ".");
    // The mode is read once, at binding. Flipping the switch later does not exchange one set of
    // handlers for the other.
    if (*tuning.GetValue(prefix + "Smooth.UseAdvancedSettings", 0.0f) > kSwitchThreshold) {
        tuning.AddHandler3(
            smooth + "IterNum", smooth + "StepNum", smooth + "Disp",
            [this, blur](float iterations, float steps, float displacement) {
                if ((this->*blur) != nullptr)
                    (this->*blur)
                        ->SetParams(static_cast<int>(iterations), static_cast<int>(steps), displacement);
            },
            this);
        return;
    }
    tuning.AddHandler(
        smooth + "TotalBlur",
        [this, blur](float amount) {
            if ((this->*blur) != nullptr)
                (this->*blur)->SetTotalBlur(static_cast<int>(amount));
        },
        this);
}

// The pond needs textures from its first compile on: the first blur results, made in a
// scene of their own when none is open.
// The current reflection texture is set; the specular texture is returned (null without
// specular target).
IDirect3DTexture9* ShallowWater::RenderFirstResults()
{
    // BeginScene fails while a scene is already open. The blurs then draw inside that scene, and
    // ending it is left to whoever began it.
    const bool ownScene = m_pDevice != nullptr && SUCCEEDED(m_pDevice->BeginScene());
    IDirect3DTexture9* reflection = m_ReflectionTarget.GetTexture();
    // Without a blur the target's own texture is used directly.
    m_pCurrentReflectionTexture = m_pReflectionBlur != nullptr ? m_pReflectionBlur->Render() : reflection;
    IDirect3DTexture9* specular = nullptr;
    if (m_SpecularTarget.IsInitialised())
        specular = m_pSpecularBlur != nullptr ? m_pSpecularBlur->Render() : m_SpecularTarget.GetTexture();
    if (ownScene)
        m_pDevice->EndScene();
    return specular;
}

void ShallowWater::HandTexturesToPond(IDirect3DTexture9* specular)
{
    m_Pond.SetSpecularTexture(specular);
    m_Pond.SetDiffuseTexture(GetDiffuseTexture(m_pWaterObject));
    if (m_bRefraction)
        m_Pond.SetRefractionTexture(m_RefractionTarget.GetTexture());
    m_Pond.SetEnvironmentTexture(m_pEnvironmentTexture);
    m_Pond.SetReflectionTexture(m_pCurrentReflectionTexture);
}

void ShallowWater::RegisterKeys()
{
    // Read once and given no handler, unlike the two keys before it, so a change counts only at
    // the next Init. Without a tuning it stays off.
    bool simpleDiffuse = false;
    if (m_pTuning != nullptr) {
        TuningControl& tuning = *m_pTuning;
        tuning.GetValue("Water.ClipPlaneShift", 0.0f);
        tuning.AddHandler(
            "Water.ClipPlaneShift", [this](float shift) { SetClipPlaneShift(shift); }, this);
        tuning.GetValue("Water.UseTextureSpaceOptimization", 0.0f);
        // Any value other than 0 is on here, whereas the switches compared with kSwitchThreshold
        // need more than 0.5: 0.3 is on for this key and off for those.
        tuning.AddHandler(
            "Water.UseTextureSpaceOptimization",
            [this](float value) { SetUseTextureSpaceOptimization(value != 0.0f); }, this);
        simpleDiffuse = *tuning.GetValue("Water.UseSimpleDiffuseWater", 0.0f) > kSwitchThreshold;
    }
    m_Pond.SetOptions(m_bRefraction, true, false, simpleDiffuse, false);
    m_Pond.SetUseRefraction(m_bRefraction);
    m_Pond.SetLowQuality(m_Quality == kQualityLow ? 1 : 0);
    m_Pond.RegisterTuning("Water", m_pTuning, true);
}
