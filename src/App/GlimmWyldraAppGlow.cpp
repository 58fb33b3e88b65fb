// The brilliance glow: its renderer bound to the "BrillianceBlur." values at set-up, and
// each frame either the glow around the scene or the fog colour behind it.
#include "App/GlimmWyldraApp.h"

#include "Engine/Utils/System/ColorChannels.h"
#include "Engine/Utils/System/SaturatingCast.h"

namespace {

// The glow's texture size, read once before the renderer is made.
constexpr const char* kTextureWidthName = "BrillianceBlur.Texture_Width";
constexpr const char* kTextureHeightName = "BrillianceBlur.Texture_Height";
constexpr float kDefaultTextureSize = 512.0f;

struct TParameterKey {
    const char* name;
    float defaultValue;
};
// In the order CBlurRender::SetParameters takes them.
constexpr TParameterKey kParameterKeys[5] = {{"BrillianceBlur.AlphaStart", 0.0f},
                                             {"BrillianceBlur.AlphaEnd", 90.0f},
                                             {"BrillianceBlur.NumSteps", 3.0f},
                                             {"BrillianceBlur.OffsetImagePerStep", 3.0f},
                                             {"BrillianceBlur.BlendAlpha", 250.0f}};
constexpr const char* kAddColorNames[3] = {"BrillianceBlur.AddColor.r", "BrillianceBlur.AddColor.g",
                                           "BrillianceBlur.AddColor.b"};
constexpr const char* kSubColorNames[3] = {"BrillianceBlur.SubColor.r", "BrillianceBlur.SubColor.g",
                                           "BrillianceBlur.SubColor.b"};

// Read at the first frame, for the run.
constexpr const char* kEnableName = "BrillianceBlur.Enable";
constexpr float kDefaultEnable = 1.0f;
constexpr const char* kPostAddColorNames[3] = {
    "BrillianceBlur.PostAddColor.r", "BrillianceBlur.PostAddColor.g", "BrillianceBlur.PostAddColor.b"};

constexpr float kOpaque = 1.0f;
constexpr float kClearDepth = 1.0f;
// The glow's modulation of its smeared copies.
constexpr float kGlowModulation = 1.0f;

} // namespace

void CGlimmWyldraApp::InitBrillianceBlur()
{
    const float width = *m_Tuning.GetValue(kTextureWidthName, kDefaultTextureSize);
    const float height = *m_Tuning.GetValue(kTextureHeightName, kDefaultTextureSize);
    CBlurRender::SetGlowSize(SaturatingCast<int>(width), SaturatingCast<int>(height));
    // The handlers are the renderer's: they go with it.
    if (m_pBlurRender != nullptr)
        m_Tuning.RemoveHandlersOf(m_pBlurRender.get());
    m_pBlurRender = std::make_unique<CBlurRender>(m_pd3dDevice);

    for (const TParameterKey& key : kParameterKeys)
        m_Tuning.GetValue(key.name, key.defaultValue);
    CBlurRender* blur = m_pBlurRender.get();
    m_Tuning.AddHandler5(
        kParameterKeys[0].name, kParameterKeys[1].name, kParameterKeys[2].name, kParameterKeys[3].name,
        kParameterKeys[4].name,
        [blur](float alphaStart, float alphaEnd, float numSteps, float offsetImagePerStep, float blendAlpha) {
            blur->SetParameters(SaturatingCast<int>(alphaStart), SaturatingCast<int>(alphaEnd),
                                SaturatingCast<int>(numSteps), SaturatingCast<int>(offsetImagePerStep),
                                SaturatingCast<int>(blendAlpha));
        },
        blur);
    // Each colour handler hands the selector both colours, the other as it stands.
    m_Tuning.AddHandler3(
        kAddColorNames[0], kAddColorNames[1], kAddColorNames[2],
        [this](float r, float g, float b) {
            m_BlurAddColor = {r, g, b};
            ApplyBrillianceColors();
        },
        blur);
    m_Tuning.AddHandler3(
        kSubColorNames[0], kSubColorNames[1], kSubColorNames[2],
        [this](float r, float g, float b) {
            m_BlurSubColor = {r, g, b};
            ApplyBrillianceColors();
        },
        blur);
}

void CGlimmWyldraApp::ApplyBrillianceColors()
{
    const float add[4] = {m_BlurAddColor[0], m_BlurAddColor[1], m_BlurAddColor[2], kOpaque};
    const float subtract[4] = {m_BlurSubColor[0], m_BlurSubColor[1], m_BlurSubColor[2], kOpaque};
    // A disabled renderer or one without its selector takes no colours.
    m_pBlurRender->SetBrillianceColors(add, subtract);
}

void CGlimmWyldraApp::ReadGlowSettingsOnce()
{
    if (m_bGlowSettingsRead)
        return;
    m_bGlowSettingsRead = true;
    m_bGlowOn = *m_Tuning.GetValue(kEnableName, kDefaultEnable) != 0.0f;
    float postAdd[3];
    for (int channel = 0; channel < 3; ++channel)
        postAdd[channel] = *m_Tuning.GetValue(kPostAddColorNames[channel], 0.0f);
    m_GlowClearColor = OpaqueColor(postAdd[0], postAdd[1], postAdd[2]);
}

void CGlimmWyldraApp::BeginGlowOrFogBackground(const D3DXCOLOR& fogColor)
{
    ReadGlowSettingsOnce();
    // A renderer that cannot redirect the frame leaves it to the plain background.
    m_bGlowThisFrame = m_bGlowOn && m_bBrillianceBlurEnabled && m_pBlurRender != nullptr &&
                       SUCCEEDED(m_pBlurRender->BeginScene());
    if (m_bGlowThisFrame) {
        m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, kClearDepth, 0);
        m_ClearColor = m_GlowClearColor;
        return;
    }
    m_ClearColor = PackColorChannels(fogColor.a, fogColor.r, fogColor.g, fogColor.b);
}

void CGlimmWyldraApp::EndGlow()
{
    if (m_bGlowThisFrame)
        m_pBlurRender->Render(kGlowModulation, kGlowModulation, kGlowModulation, kGlowModulation);
    m_bGlowThisFrame = false;
}
