/*
 * Clones a template mesh into a swarm, gives each clone two noise modifiers and lets tuning values
 * set its size and motion. The constructor fills the lists of copies, glows and modifiers;
 * RegisterTuning and Draw then walk those lists without changing them. The tuning handlers hold
 * raw pointers to the copies and modifiers, so the destructor withdraws the handlers before it
 * deletes a copy. Once RegisterTuning has run, the tuning control must outlive the swarm, because
 * the destructor still calls it.
 */
#include "App/LightningBugs.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/NoiseRotation.h"
#include "Engine/Scene/NoiseTranslation.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Platform/Win32/Random.h"

#include <cstdio>

namespace {

// Noise time offsets spread over [-10000, 10000] seconds, so that no two bugs move alike.
constexpr float kOffsetRange = 20000.0f;
constexpr float kOffsetLow = -10000.0f;

// Registered as defaults under the swarm's prefix.
struct TuningDefault {
    const char* suffix;
    float value;
};
constexpr TuningDefault kDefaults[] = {
    {".NoiseTranslation.Strength", 150.0f},
    {".NoiseTranslation.Freq", 0.2f},
    {".NoiseRotation.Strength.x", 3.15f},
    {".NoiseRotation.Strength.y", 3.15f},
    {".NoiseRotation.Strength.z", 3.15f},
    {".NoiseRotation.Freq.x", 0.2f},
    {".NoiseRotation.Freq.y", 0.2f},
    {".NoiseRotation.Freq.z", 0.2f},
    {".Scale", 1.0f},
    {".Count", 10.0f},
};

// The noise handlers listen to these names whatever the prefix.
constexpr const char* kTranslationStrength = "Bugs.NoiseTranslation.Strength";
constexpr const char* kTranslationFreq = "Bugs.NoiseTranslation.Freq";
constexpr const char* kRotationStrength[3] = {
    "Bugs.NoiseRotation.Strength.x", "Bugs.NoiseRotation.Strength.y", "Bugs.NoiseRotation.Strength.z"};
constexpr const char* kRotationFreq[3] = {"Bugs.NoiseRotation.Freq.x", "Bugs.NoiseRotation.Freq.y",
                                          "Bugs.NoiseRotation.Freq.z"};

float RandomOffset()
{
    // A draw of 0 gives -10000, the largest draw gives 10000 and the middle about 0. Dividing as
    // float keeps the fraction that integer division would drop.
    return static_cast<float>(crt::rand()) / static_cast<float>(crt::RAND_MAX_VALUE) * kOffsetRange +
           kOffsetLow;
}

void SetRandomOffset(CNoiseCoord& noise)
{
    // Named locals fix the order of the draws; as call arguments they could be evaluated in
    // another order and swap the axes.
    const float x = RandomOffset();
    const float y = RandomOffset();
    const float z = RandomOffset();
    noise.SetOffset(x, y, z);
}

// Deletes the object after its descendants, deepest last-made first.
void DeleteWithDescendants(GeomObject* object)
{
    std::vector<Object*> descendants;
    object->ForEachDescendant([&descendants](Object* descendant) { descendants.push_back(descendant); });
    for (auto it = descendants.rbegin(); it != descendants.rend(); ++it)
        delete *it;
    delete object;
}

} // namespace

LightningBugs::LightningBugs(GeomObject* templateObject, Object* dummy) : m_pTemplate(templateObject)
{
    for (int i = 1; i <= kCopies; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_clone%02i", i);
        // Materials and vertices shared; the scene never hears of the copies.
        GeomObject* copy = m_pTemplate->Clone(suffix, nullptr, nullptr, false, false, true, true);
        dummy->AddChild(copy);
        m_Bugs.push_back(copy);
        // The cast is unchecked, so the first child must be a GeomObject. A null child adds no
        // glow, so an index into m_Glows need not fit m_Bugs.
        auto* glow = static_cast<GeomObject*>(copy->GetChild(0));
        if (glow != nullptr) {
            // Added onto what is behind it, and hiding nothing.
            glow->SetAlphaBlend(true);
            // The result is the glow times its alpha plus the background: 0.8 at alpha 0.5 over
            // 0.3 gives 0.7.
            glow->SetSourceBlend(D3DBLEND_SRCALPHA);
            glow->SetDestinationBlend(D3DBLEND_ONE);
            glow->SetZWrite(0);
            m_Glows.push_back(glow);
        }
        AddNoise(*copy);
    }
}

LightningBugs::~LightningBugs()
{
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
    // The glows are children of the copies and go with them; deleting m_Glows as well would free
    // them twice.
    for (GeomObject* copy : m_Bugs)
        DeleteWithDescendants(copy);
}

void LightningBugs::AddNoise(GeomObject& copy)
{
    auto translation = std::make_shared<CNoiseTranslation>();
    SetRandomOffset(*translation);
    copy.AddModifier(translation.get());
    m_Modifiers.push_back(std::move(translation));
    auto rotation = std::make_shared<CNoiseRotation>();
    SetRandomOffset(*rotation);
    copy.AddModifier(rotation.get());
    m_Modifiers.push_back(std::move(rotation));
}

void LightningBugs::RegisterTuning(TuningControl& tuning, const std::string& prefix)
{
    // On a repeated call the old handlers go first, or each value would be handled twice.
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
    m_pTuning = &tuning;
    for (const TuningDefault& entry : kDefaults)
        tuning.GetValue(prefix + entry.suffix, entry.value);
    for (GeomObject* copy : m_Bugs) {
        // Each scale applies to the matrix the copy had here, so 1 restores it exactly.
        const D3DXMATRIX registered = copy->GetLocalMatrix();
        // Scaling stands on the left, so the copy's position stays and only its axes change.
        // Values do not build up: 2 and then 3 gives three times the registered size, not six.
        tuning.AddHandler(
            prefix + ".Scale",
            [copy, registered](float scale) {
                D3DXMATRIX scaling;
                D3DXMatrixScaling(&scaling, scale, scale, scale);
                copy->SetLocalMatrix(scaling * registered);
            },
            this);
    }
    for (const std::shared_ptr<ObjectModifier>& modifier : m_Modifiers)
        RegisterNoise(tuning, modifier.get());
}

void LightningBugs::RegisterNoise(TuningControl& tuning, ObjectModifier* modifier)
{
    // The name decides the cast, and everything else is taken for rotation noise, so a third kind
    // of modifier would need its own branch here.
    if (modifier->GetName() == "NoiseTranslation") {
        auto* noise = static_cast<CNoiseTranslation*>(modifier);
        tuning.AddHandler(
            kTranslationStrength, [noise](float value) { noise->SetAmplitude(value); }, this);
        tuning.AddHandler(
            kTranslationFreq, [noise](float value) { noise->SetSpeed(value); }, this);
        return;
    }
    auto* noise = static_cast<CNoiseRotation*>(modifier);
    tuning.AddHandler3(
        kRotationStrength[0], kRotationStrength[1], kRotationStrength[2],
        [noise](float x, float y, float z) { noise->SetAmplitude(x, y, z); }, this);
    tuning.AddHandler3(
        kRotationFreq[0], kRotationFreq[1], kRotationFreq[2],
        [noise](float x, float y, float z) { noise->SetSpeed(x, y, z); }, this);
}

void LightningBugs::Draw()
{
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    IDirect3DDevice9* device = deviceManager->GetDevice();
    // All bodies go before the first glow. Glows write no depth, so a body drawn later could paint
    // over a glow in front of it.
    for (GeomObject* copy : m_Bugs)
        for (int mesh = 0; mesh < copy->GetMeshCount(); ++mesh)
            copy->DrawMesh(device, mesh, 0);
    for (GeomObject* glow : m_Glows)
        glow->DrawMesh(device, 0, 0);
}
