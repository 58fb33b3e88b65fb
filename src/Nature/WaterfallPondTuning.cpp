// The water's tuning keys: each is created with its default when missing and bound to
// a handler that stores the value in the pond and pushes it to the effect at once.
// Within a group every default comes first, then the bindings.
#include "Nature/WaterfallPond.h"

#include "Engine/Utils/TuningControl/TuningControl.h"

namespace {

// The fog keys sit under this prefix whatever the pond's prefix is.
constexpr const char* kFogPrefix = "Fog";

// These defaults matter only for a key that is missing from the tree; a key that is already there
// keeps its value, so changing a number here does not alter it.
constexpr float kDefaultBumpSpeed = 0.1f;
constexpr float kDefaultBumpTile = 5.0f;
constexpr float kDefaultBumpCorrection = 0.5f;
constexpr float kDefaultBumpAttenuationMin = 0.0f;
constexpr float kDefaultBumpAttenuationMax = 100000.0f;
constexpr float kDefaultFogDensity = 0.00001f;
constexpr float kDefaultDiffuseTiling = 1.0f;
constexpr float kDefaultDiffuseSpeed = 0.0f;
constexpr float kDefaultDiffuseAlpha = 0.7f;
constexpr float kDefaultRefractionIntensity = 0.2f;
constexpr float kDefaultDepthFactor = 0.0002f;
constexpr float kDefaultReflectionIntensity = 0.1f;
constexpr float kDefaultFresnelPow = 3.0f;
constexpr float kDefaultReflectionContrast = 1.0f;
constexpr float kDefaultReflectionBrightness = 1.0f;
constexpr float kDefaultPlanarVsCubemap = 2.0f;
constexpr float kDefaultProjection = 1.0f;
constexpr float kDefaultSpecularPower = 40.0f;
constexpr float kDefaultSpecularLevel = 2.0f;
constexpr float kDefaultSpecularIntensity = 1.0f;
constexpr float kDefaultFrothCameraSize = 512.0f;
constexpr float kDefaultFrothCameraShift = 0.0f;
constexpr float kOpaque = 1.0f;
// Tuning values arrive as floats, so a switch is read against the middle: 0 is off, 1 is on, and
// exactly 0.5 is still off.
constexpr float kWireframeThreshold = 0.5f;

struct ColourDefault {
    float r, g, b, a;
};
constexpr ColourDefault kFogColourDefault{1.0f, 0.0f, 0.0f, kOpaque};
constexpr ColourDefault kRefractionFogDefault{0.0f, 1.0f, 0.0f, kOpaque};
constexpr ColourDefault kRefractionShadeDefault{0.0f, 1.0f, 0.0f, kOpaque};
constexpr ColourDefault kReflectionColourDefault{1.0f, 0.0f, 0.0f, kOpaque};

} // namespace

// The parts are joined as they are, so the group brings its own dots: prefix "Pond", group
// ".Bump.TexCoord." and name "Tile" give "Pond.Bump.TexCoord.Tile".
std::string CWaterfallPond::Key(const char* group, const char* name) const
{
    return m_TuningPrefix + group + name;
}

// Binds the whole set of keys that fits the pond's present flags, so a flag changed later takes
// effect on the keys only at the next registration. A null tree returns before anything is
// removed, which leaves earlier bindings working.
void CWaterfallPond::RegisterTuning(const std::string& prefix, TuningControl* tuning, bool withFog)
{
    if (tuning == nullptr)
        return;
    // Every build registers again: the earlier set of handlers (also of an earlier tree)
    // goes first, so that one set is bound and none outlives the pond.
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
    // On a change of tree this also clears what the pond had bound in the new one. On a rebuild
    // both pointers are the same tree, and the second removal finds nothing left.
    tuning->RemoveHandlersOf(this);
    // Prefix and tree are stored before any group registers, because Key and the group methods
    // read them from the members. Build passes m_TuningPrefix itself as the prefix, and assigning
    // the string to itself leaves it unchanged.
    m_TuningPrefix = prefix;
    m_pTuning = tuning;
    RegisterBumpTuning();
    // Remembered because Build hands it back in when it registers again.
    m_bFogTuning = withFog;
    if (withFog)
        RegisterFogTuning();
    // The same condition as in CreateFrothMaterial: the froth keys appear only when there is froth
    // to project.
    if (m_pFrothTexture != nullptr && m_pFrothProjector != nullptr)
        RegisterFrothTuning();
    // The last argument is the owner that RemoveHandlersOf looks for. The lambdas hold a raw
    // pointer to the pond, so a handler added without it would stay bound after the pond is gone.
    tuning->AddHandler(
        m_TuningPrefix + ".WireframeMode",
        [this](float value) { m_bWireframe = value > kWireframeThreshold; }, this);
    // The simple water and the full one have separate keys: a pond with m_bSimpleDiffuse gets no
    // refraction, reflection or projection-scale bindings.
    if (m_bSimpleDiffuse) {
        RegisterDiffuseTuning();
    } else {
        // This goes before the shade group, since it creates the ShadeColor defaults that
        // RegisterRefractionShadeTuning binds.
        if (m_bUseRefraction)
            RegisterRefractionTuning();
        RegisterRefractionShadeTuning();
        RegisterReflectionTuning();
        RegisterProjectionScaleTuning();
    }
    // Specular and clip-plane keys stand outside the branch and apply to both kinds of water.
    if (m_bSpecularLight)
        RegisterSpecularTuning();
    tuning->AddHandler(
        m_TuningPrefix + ".ClipPlaneShift", [this](float value) { SetClipPlaneShift(value); }, this);
}

void CWaterfallPond::RegisterBumpTuning()
{
    TuningControl& tuning = *m_pTuning;
    // The row is the layer index and the column the axis. The names count from one and leave out
    // the first number, so "Displ_2X" belongs to layer 1.
    static constexpr const char* kSpeedKeys[kBumpLayerCount][2] = {
        {"Displ_X", "Displ_Y"}, {"Displ_2X", "Displ_2Y"}, {"Displ_3X", "Displ_3Y"}};
    // Each quality level has its own pair of limits, and only the pair for the current level is
    // created and bound. With prefix "Pond" and low quality the first key is
    // "Pond.Bump.Attenuation_LowQuality.Min". Switching quality needs a new registration to reach
    // the other pair.
    const char* attenuation = m_LowQuality != 0 ? "Attenuation_LowQuality." : "Attenuation_HiQuality.";
    for (const auto& keys : kSpeedKeys) {
        tuning.GetValue(Key(".Bump.TexCoord.", keys[0]), kDefaultBumpSpeed);
        tuning.GetValue(Key(".Bump.TexCoord.", keys[1]), kDefaultBumpSpeed);
    }
    tuning.GetValue(Key(".Bump.TexCoord.", "Tile"), kDefaultBumpTile);
    tuning.GetValue(Key(".Bump.TexCoord.", "Correction_X"), kDefaultBumpCorrection);
    tuning.GetValue(Key(".Bump.TexCoord.", "Correction_Y"), kDefaultBumpCorrection);
    const std::string attenuationMin = Key(".Bump.", attenuation) + "Min";
    const std::string attenuationMax = Key(".Bump.", attenuation) + "Max";
    tuning.GetValue(attenuationMin, kDefaultBumpAttenuationMin);
    tuning.GetValue(attenuationMax, kDefaultBumpAttenuationMax);

    // SetBumpSpeed takes both axes while each key carries one, so a handler reads the other axis
    // from m_BumpSpeed when it is called. With (0.1, 0.1) stored, setting X to 0.3 gives (0.3,
    // 0.1). The layer is captured by value because the handler outlives the loop.
    for (size_t layer = 0; layer < kBumpLayerCount; ++layer) {
        tuning.AddHandler(
            Key(".Bump.TexCoord.", kSpeedKeys[layer][0]),
            [this, layer](float x) { SetBumpSpeed(static_cast<int>(layer), x, m_BumpSpeed[layer].y); }, this);
        tuning.AddHandler(
            Key(".Bump.TexCoord.", kSpeedKeys[layer][1]),
            [this, layer](float y) { SetBumpSpeed(static_cast<int>(layer), m_BumpSpeed[layer].x, y); }, this);
    }
    tuning.AddHandler(
        Key(".Bump.TexCoord.", "Tile"), [this](float value) { SetBumpTile(value); }, this);
    // Both keys share one handler, as the correction goes to the effect as a single vector.
    tuning.AddHandler2(
        Key(".Bump.TexCoord.", "Correction_X"), Key(".Bump.TexCoord.", "Correction_Y"),
        [this](float x, float y) { SetBumpCorrection(x, y); }, this);
    tuning.AddHandler(
        attenuationMin, [this](float value) { SetBumpAttenuationMin(value); }, this);
    tuning.AddHandler(
        attenuationMax, [this](float value) { SetBumpAttenuationMax(value); }, this);
}

// Since the prefix is fixed, ponds registered with fog on the same tree all follow the same fog
// keys.
void CWaterfallPond::RegisterFogTuning()
{
    TuningControl& tuning = *m_pTuning;
    const std::string density = std::string(kFogPrefix) + ".WaterDensity";
    // The channel letter is added without a dot, giving "Fog.ColorR", unlike the pond's own colour
    // keys such as ".Reflection.Color.R".
    const std::string colour = std::string(kFogPrefix) + ".Color";
    tuning.GetValue(density, kDefaultFogDensity);
    tuning.GetValue(colour + "R", kFogColourDefault.r);
    tuning.GetValue(colour + "G", kFogColourDefault.g);
    tuning.GetValue(colour + "B", kFogColourDefault.b);
    tuning.AddHandler(
        density, [this](float value) { SetFogDensity(value); }, this);
    tuning.AddHandler3(
        colour + "R", colour + "G", colour + "B", [this](float r, float g, float b) { SetFogColor(r, g, b); },
        this);
}

// The table ties each key to a pond field, and the handlers write that field directly with no push
// to the effect. DrawFroth reads width and height each time it draws, so a change there shows at
// the next draw.
void CWaterfallPond::RegisterFrothTuning()
{
    TuningControl& tuning = *m_pTuning;
    struct FrothKey {
        const char* name;
        float defaultValue;
        float CWaterfallPond::*field;
    };
    static constexpr FrothKey kKeys[] = {
        {"Width", kDefaultFrothCameraSize, &CWaterfallPond::m_fFrothCameraWidth},
        {"Height", kDefaultFrothCameraSize, &CWaterfallPond::m_fFrothCameraHeight},
        {"ShiftX", kDefaultFrothCameraShift, &CWaterfallPond::m_fFrothCameraShiftX},
        {"ShiftY", kDefaultFrothCameraShift, &CWaterfallPond::m_fFrothCameraShiftY},
    };
    for (const FrothKey& key : kKeys)
        tuning.GetValue(Key(".Froth.Camera.", key.name), key.defaultValue);
    for (const FrothKey& key : kKeys) {
        // The handler keeps its own copy of the member pointer and applies it to this pond when
        // called.
        float CWaterfallPond::*field = key.field;
        tuning.AddHandler(
            Key(".Froth.Camera.", key.name), [this, field](float value) { this->*field = value; }, this);
    }
}

// These fields need no push: FillDiffuseTextureTransform and FillDiffuseAlpha read them whenever
// they fill their variable. A new key needs only a row in the table, provided its field is a
// float.
void CWaterfallPond::RegisterDiffuseTuning()
{
    TuningControl& tuning = *m_pTuning;
    struct DiffuseKey {
        const char* name;
        float defaultValue;
        float CWaterfallPond::*field;
    };
    static constexpr DiffuseKey kKeys[] = {
        {"Tiling_X", kDefaultDiffuseTiling, &CWaterfallPond::m_fDiffuseTilingX},
        {"Tiling_Y", kDefaultDiffuseTiling, &CWaterfallPond::m_fDiffuseTilingY},
        {"Speed_X", kDefaultDiffuseSpeed, &CWaterfallPond::m_fDiffuseSpeedX},
        {"Speed_Y", kDefaultDiffuseSpeed, &CWaterfallPond::m_fDiffuseSpeedY},
        {"Alpha", kDefaultDiffuseAlpha, &CWaterfallPond::m_fDiffuseAlpha},
    };
    for (const DiffuseKey& key : kKeys)
        tuning.GetValue(Key(".Diffuse.Texture.", key.name), key.defaultValue);
    for (const DiffuseKey& key : kKeys) {
        float CWaterfallPond::*field = key.field;
        tuning.AddHandler(
            Key(".Diffuse.Texture.", key.name), [this, field](float value) { this->*field = value; }, this);
    }
}

// The defaults are written through the same key strings as the bindings below, so a renamed key
// has to change in both places.
void CWaterfallPond::RegisterRefractionTuning()
{
    TuningControl& tuning = *m_pTuning;
    tuning.GetValue(Key(".Refraction.", "Intensity"), kDefaultRefractionIntensity);
    tuning.GetValue(Key(".Refraction.", "DepthFactor"), kDefaultDepthFactor);
    tuning.GetValue(Key(".Refraction.FogColor.", "R"), kRefractionFogDefault.r);
    tuning.GetValue(Key(".Refraction.FogColor.", "G"), kRefractionFogDefault.g);
    tuning.GetValue(Key(".Refraction.FogColor.", "B"), kRefractionFogDefault.b);
    tuning.GetValue(Key(".Refraction.FogColor.", "A"), kRefractionFogDefault.a);
    tuning.GetValue(Key(".Refraction.ShadeColor.", "R"), kRefractionShadeDefault.r);
    tuning.GetValue(Key(".Refraction.ShadeColor.", "G"), kRefractionShadeDefault.g);
    tuning.GetValue(Key(".Refraction.ShadeColor.", "B"), kRefractionShadeDefault.b);

    tuning.AddHandler(
        Key(".Refraction.", "Intensity"), [this](float value) { SetRefractIntensityPixel(value); }, this);
    tuning.AddHandler(
        Key(".Refraction.", "DepthFactor"), [this](float value) { SetDepthFactor(value); }, this);
    // The three channels arrive together and alpha is always passed as 1, so one call replaces the
    // whole stored colour.
    tuning.AddHandler3(
        Key(".Refraction.FogColor.", "R"), Key(".Refraction.FogColor.", "G"),
        Key(".Refraction.FogColor.", "B"),
        [this](float r, float g, float b) { SetRefractFogColor(D3DXVECTOR4(r, g, b, kOpaque)); }, this);
    tuning.AddHandler(
        Key(".Refraction.", "Attenuation"), [this](float value) { SetRefractAttenuation(value); }, this);
}

// Kept apart from the refraction group because the shade colour is bound for every pond with the
// full water, even when m_bUseRefraction is off.
void CWaterfallPond::RegisterRefractionShadeTuning()
{
    m_pTuning->AddHandler3(
        Key(".Refraction.ShadeColor.", "R"), Key(".Refraction.ShadeColor.", "G"),
        Key(".Refraction.ShadeColor.", "B"),
        [this](float r, float g, float b) { SetRefractShadeColor(D3DXVECTOR4(r, g, b, kOpaque)); }, this);
}

void CWaterfallPond::RegisterReflectionTuning()
{
    TuningControl& tuning = *m_pTuning;
    tuning.GetValue(Key(".Reflection.", "Intensity"), kDefaultReflectionIntensity);
    tuning.GetValue(Key(".Reflection.", "FresnelPow"), kDefaultFresnelPow);
    tuning.GetValue(Key(".Reflection.Color.", "R"), kReflectionColourDefault.r);
    tuning.GetValue(Key(".Reflection.Color.", "G"), kReflectionColourDefault.g);
    tuning.GetValue(Key(".Reflection.Color.", "B"), kReflectionColourDefault.b);
    tuning.GetValue(Key(".Reflection.Color.", "A"), kReflectionColourDefault.a);
    tuning.GetValue(Key(".Reflection.", "Contrast"), kDefaultReflectionContrast);
    tuning.GetValue(Key(".Reflection.", "Brightness"), kDefaultReflectionBrightness);
    tuning.GetValue(Key(".Reflection.", "PlanarVsCubemapFactor"), kDefaultPlanarVsCubemap);

    tuning.AddHandler(
        Key(".Reflection.", "Intensity"), [this](float value) { SetReflectIntensityPixel(value); }, this);
    tuning.AddHandler(
        Key(".Reflection.", "FresnelPow"), [this](float value) { SetFresnelPow(value); }, this);
    // As with the refraction colours, three keys make one vector with alpha 1.
    tuning.AddHandler3(
        Key(".Reflection.Color.", "R"), Key(".Reflection.Color.", "G"), Key(".Reflection.Color.", "B"),
        [this](float r, float g, float b) { SetReflectShadeColor(D3DXVECTOR4(r, g, b, kOpaque)); }, this);
    tuning.AddHandler(
        Key(".Reflection.", "Contrast"), [this](float value) { SetReflectionContrast(value); }, this);
    tuning.AddHandler(
        Key(".Reflection.", "Brightness"), [this](float value) { SetReflectionBrightness(value); }, this);
    tuning.AddHandler(
        Key(".Reflection.", "PlanarVsCubemapFactor"),
        [this](float value) { SetPlanarVsCubemapFactor(value); }, this);
}

// The default of 1 on each component makes the scale matrix of PrepareMatrices the identity. All
// four keys go to one handler because SetProjectionScale replaces the whole vector.
void CWaterfallPond::RegisterProjectionScaleTuning()
{
    TuningControl& tuning = *m_pTuning;
    static constexpr const char* kComponents[] = {"X", "Y", "Z", "W"};
    for (const char* component : kComponents)
        tuning.GetValue(Key(".ProjectionScale.", component), kDefaultProjection);
    tuning.AddHandler4(
        Key(".ProjectionScale.", "X"), Key(".ProjectionScale.", "Y"), Key(".ProjectionScale.", "Z"),
        Key(".ProjectionScale.", "W"),
        [this](float x, float y, float z, float w) { SetProjectionScale(x, y, z, w); }, this);
}

// Works apart from RegisterTuning: it has its own prefix, its own stored tree and its own owner,
// and Build does not repeat it. A null tree leaves the existing binding as it is.
void CWaterfallPond::RegisterProjectionShiftTuning(const std::string& prefix, TuningControl* tuning)
{
    if (tuning == nullptr)
        return;
    // Its own owner: the rebuilds' re-registration must not take this binding away.
    const void* owner = &m_ProjectionShift;
    // Calling again moves the binding: the handler is first taken from the previous tree, even if
    // that is the same one, so a single binding remains. The lambda holds this pond, so the
    // binding also has to be removed under this owner before the pond goes.
    if (m_pProjectionShiftTuning != nullptr)
        m_pProjectionShiftTuning->RemoveHandlersOf(owner);
    m_pProjectionShiftTuning = tuning;
    const std::string x = prefix + ".ProjectionShift.X";
    const std::string y = prefix + ".ProjectionShift.Y";
    // Zero on both axes means no shift, so the translation in PrepareMatrices is the identity.
    tuning->GetValue(x, 0.0f);
    tuning->GetValue(y, 0.0f);
    tuning->AddHandler2(
        x, y, [this](float shiftX, float shiftY) { SetProjectionShift(shiftX, shiftY); }, owner);
}

// Called only while m_bSpecularLight is set; turning the light on later needs another registration
// before these keys have any effect.
void CWaterfallPond::RegisterSpecularTuning()
{
    TuningControl& tuning = *m_pTuning;
    tuning.GetValue(Key(".Specular.", "Power"), kDefaultSpecularPower);
    tuning.GetValue(Key(".Specular.", "Level"), kDefaultSpecularLevel);
    tuning.GetValue(Key(".Specular.", "Intensity"), kDefaultSpecularIntensity);
    tuning.AddHandler(
        Key(".Specular.", "Power"), [this](float value) { SetSpecularPower(value); }, this);
    tuning.AddHandler(
        Key(".Specular.", "Level"), [this](float value) { SetSpecularLevel(value); }, this);
    tuning.AddHandler(
        Key(".Specular.", "Intensity"), [this](float value) { SetSpecularIntensityPixel(value); }, this);
}
