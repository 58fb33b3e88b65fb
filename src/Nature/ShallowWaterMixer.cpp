// Quality 0: the water keeps its place in the scene and its diffuse map shows two
// scrolling copies of its own texture mixed into a render target.
#include "Nature/ShallowWater.h"

#include "Engine/Effects/DiffuseMap.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/TextureMixer.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

namespace {

constexpr const char* kMixerPrefix = "Water.TextureMixer.";
constexpr float kDefaultMixMode = 0.0f;
// A plain pair, so that the default speeds can be compile-time constants, which D3DXVECTOR2 does
// not allow.
struct Speed {
    float x, y;
};
// The two speeds differ, so the copies of the one texture slide across each other instead of
// moving as a single image.
constexpr Speed kDefaultMoveSpeed1{0.003f, -0.04f};
constexpr Speed kDefaultMoveSpeed2{-0.02f, -0.03f};
constexpr float kDefaultAlpha = 1.0f;
constexpr float kByteScale = 255.0f;

} // namespace

// The mixer members are assigned only once the map, the source description and the target texture
// have all been obtained. An early return therefore leaves them as they were.
void ShallowWater::SetupTextureMixer()
{
    if (m_pSimpleWaterObject == nullptr) {
        LogPrintf(kMissingWaterMessage);
        return;
    }
    DiffuseMap* map = FindDiffuseMap(*m_pSimpleWaterObject);
    if (map == nullptr)
        return;
    // Must be fetched before ShowInSimpleWaterMap, which empties the map and puts the mixed
    // texture in its place.
    IDirect3DTexture9* source = map->GetFirstTexture();
    D3DSURFACE_DESC desc{};
    if (FAILED(source->GetLevelDesc(0, &desc)))
        return;
    // As large as the source's top level, with a single level. Render targets have to live in the
    // default pool, whose textures do not survive a device reset; that is why RenderMixer fetches
    // the texture again each time.
    ComReference<CManagedTexture> target(new CManagedTexture(
        desc.Width, desc.Height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT));
    IDirect3DTexture9* texture = target->GetTexture();
    if (texture == nullptr)
        return;
    m_pSimpleWaterMap = map;
    m_pMixerSource = source;
    m_pMixerTarget = std::move(target);
    // The same source is passed for both layers; only their speeds tell them apart.
    m_pTextureMixer = std::make_unique<TextureMixer>(source, source, texture);
    // Needs the mixer to exist: without a tuning it sets the speeds on it directly.
    RegisterMixerKeys();
    ShowInSimpleWaterMap(texture);
    // Records which texture the mixer and the map now hold, for the comparison in RenderMixer.
    m_pMixedTexture = texture;
    if (m_pTuning == nullptr)
        return;
    m_pTuning->GetValue(std::string(kMixerPrefix) + "Alpha", kDefaultAlpha);
    m_pTuning->AddHandler(
        std::string(kMixerPrefix) + "Alpha",
        [this](float alpha) {
            // Turns a fraction from 0 to 1 into a byte, cutting off the rest: 1.0 gives 255 and
            // 0.5 gives 127.
            if (m_pSimpleWaterMap != nullptr)
                m_pSimpleWaterMap->SetValue(static_cast<uint8_t>(alpha * kByteScale));
        },
        this);
}

void ShallowWater::RegisterMixerKeys()
{
    // Without a tuning only the speeds are set; the mix mode stays at whatever the mixer starts
    // with.
    if (m_pTuning == nullptr) {
        m_pTextureMixer->SetMoveSpeed1(D3DXVECTOR2(kDefaultMoveSpeed1.x, kDefaultMoveSpeed1.y));
        m_pTextureMixer->SetMoveSpeed2(D3DXVECTOR2(kDefaultMoveSpeed2.x, kDefaultMoveSpeed2.y));
        return;
    }
    TuningControl& tuning = *m_pTuning;
    const std::string prefix = kMixerPrefix;
    tuning.GetValue(prefix + "MixMode", kDefaultMixMode);
    tuning.AddHandler(
        prefix + "MixMode",
        [this](float mode) {
            if (m_pTextureMixer != nullptr)
                m_pTextureMixer->SetMixMode(static_cast<unsigned>(mode));
        },
        this);
    tuning.GetValue(prefix + "MoveSpeed1.X", kDefaultMoveSpeed1.x);
    tuning.GetValue(prefix + "MoveSpeed1.Y", kDefaultMoveSpeed1.y);
    // X and Y are bound as a pair, so the mixer gets a whole vector even when only one of the keys
    // changes.
    tuning.AddHandler2(
        prefix + "MoveSpeed1.X", prefix + "MoveSpeed1.Y",
        [this](float x, float y) {
            if (m_pTextureMixer != nullptr)
                m_pTextureMixer->SetMoveSpeed1(D3DXVECTOR2(x, y));
        },
        this);
    tuning.GetValue(prefix + "MoveSpeed2.X", kDefaultMoveSpeed2.x);
    tuning.GetValue(prefix + "MoveSpeed2.Y", kDefaultMoveSpeed2.y);
    tuning.AddHandler2(
        prefix + "MoveSpeed2.X", prefix + "MoveSpeed2.Y",
        [this](float x, float y) {
            if (m_pTextureMixer != nullptr)
                m_pTextureMixer->SetMoveSpeed2(D3DXVECTOR2(x, y));
        },
        this);
}

void ShallowWater::ShowInSimpleWaterMap(IDirect3DTexture9* texture)
{
    if (m_pSimpleWaterMap == nullptr)
        return;
    m_pSimpleWaterMap->ClearTextures();
    m_pSimpleWaterMap->AddTexture(texture);
}

// After a device reset the mixer target's texture is a new one: the mixer and the map
// get it before the mix is drawn.
void ShallowWater::RenderMixer()
{
    // RenderTextures also calls this at the higher qualities, where it returns here if no mixer
    // was set up.
    if (!m_pMixerTarget || m_pTextureMixer == nullptr)
        return;
    IDirect3DTexture9* texture = m_pMixerTarget->GetTexture();
    // With no texture the mix is skipped and m_pMixedTexture is left alone, so a new texture is
    // still noticed on a later call.
    if (texture == nullptr)
        return;
    if (texture != m_pMixedTexture) {
        m_pTextureMixer->SetTarget(texture);
        ShowInSimpleWaterMap(texture);
        m_pMixedTexture = texture;
    }
    m_pTextureMixer->Render(m_pDevice);
}
