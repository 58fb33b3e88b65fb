// The character's model: the parts it is built around, its own body materials, the clips
// and the noise that moves its body, arms, wings and head.
#include "App/Glimm.h"

#include "Engine/Effects/EffectVariable.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/NoiseRotation.h"
#include "Engine/Scene/NoiseTranslation.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Particles/ParticleSystem.h"
#include "Particles/SparkEmitter.h"
#include "Platform/Win32/Random.h"

#include <array>
#include <cmath>
#include <deque>
#include <numbers>
#include <regex>

namespace {

constexpr const char* kSkinEffect = "DiffuseSkin";
constexpr const char* kHairEffect = "HomeFogDiffuse";
constexpr const char* kHairPrefix = "Hair";
constexpr const char* kSecondTexCoordsName = "UseSecondTexCoords";
constexpr const char* kFlyGroup = "Fly";
constexpr const char* kStaticGroup = "Static";
constexpr const char* kStatic0Group = "Static0";
// Has to match the whole name, hence the .* on both sides.
const std::regex kEmitterPattern(".*[Ee]mitter.*");

// A frame of the scene's key animation lasts the object's tick length in milliseconds.
constexpr float kSecondsPerMs = 0.001f;
// Just before the take-off's last frame, so the flight starts before the clip holds.
constexpr float kTakeOffEndLead = 0.000001f;
constexpr float kLandingEndLead = 0.1f;
constexpr float kLandingBlendSeconds = 0.01f;
constexpr float kFlyNoiseFadeSeconds = 3.0f;
constexpr int32_t kOnce = 1;
constexpr int32_t kEndless = -1;

// One row of the noise table: which parts get which modifier under which key.
struct NoiseRow {
    const char* group;
    // Matched anywhere in a part's name, case included.
    const char* namePart;
    // Becomes part of the tuning parameter's name, so rows with the same key share their
    // parameters.
    const char* key;
    bool rotation;
};
// A part can match several rows: a dummy gets a rotation and a translation, and a head gets one
// rotation for flying and one for standing. The groups have separate factors, so each state can
// drive its own.
constexpr std::array<NoiseRow, 8> kNoiseRows = {{
    {kFlyGroup, "Head", "Head", true},
    {kFlyGroup, "Arm", "Arm", true},
    {kFlyGroup, "Thigh", "Thigh", true},
    {kFlyGroup, "Dummy", "Dummy_Rot", true},
    {kFlyGroup, "Dummy", "Dummy_Trans", false},
    {kStaticGroup, "Head", "Head", true},
    {kStaticGroup, "Wing", "Wing", true},
    {kStatic0Group, "Calf", "Calf", true},
}};

// The standing clips on the root, in frames; the first one keeps the calves moving.
struct FrameRange {
    int first;
    int last;
};
// StartStanding tests for index 0, so the order matters.
constexpr std::array<FrameRange, 4> kStandingClips = {{{305, 310}, {311, 343}, {345, 349}, {350, 383}}};

struct ClipMs {
    uint32_t startMs;
    uint32_t endMs;
};
// Built once, from the frame time of the first character that stands, for all of them.
std::vector<ClipMs> g_StandingClips;

// The running time offset that keeps the characters' noises apart.
float g_NoiseOffset = 0.0f;
constexpr float kOffsetStepHigh = 100.0f;
constexpr float kOffsetStepSpread = 99.0f;
constexpr float kRandMax = 32767.0f;

// Each draw moves the offset on by 1 to 100: a rand() of 0 adds 100 and one of 32767 adds 1, so
// neighbouring draws do not coincide.
float NextNoiseOffset()
{
    g_NoiseOffset += kOffsetStepHigh - static_cast<float>(crt::rand()) / kRandMax * kOffsetStepSpread;
    return g_NoiseOffset;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

Object* Glimm::FindFigure(Object* root)
{
    return root != nullptr ? root->GetChild(0) : nullptr;
}

GeomObject* Glimm::FindBody(Object* root)
{
    Object* figure = FindFigure(root);
    // The cast gives null as well when the child is no geometry, so callers have one test for both
    // failures.
    return figure != nullptr ? dynamic_cast<GeomObject*>(figure->GetChild(0)) : nullptr;
}

GeomObject* Glimm::FindHair(Object* root)
{
    // Breadth first: children before grandchildren, each in child order.
    std::deque<Object*> waiting(root->GetChildren().begin(), root->GetChildren().end());
    while (!waiting.empty()) {
        Object* object = waiting.front();
        waiting.pop_front();
        auto* geometry = dynamic_cast<GeomObject*>(object);
        // A mesh is demanded because PrepareHair takes mesh 0 without asking.
        if (geometry != nullptr && StartsWith(object->GetName(), kHairPrefix) && geometry->GetMeshCount() > 0)
            return geometry;
        waiting.insert(waiting.end(), object->GetChildren().begin(), object->GetChildren().end());
    }
    return nullptr;
}

// The constructor uses body and hair unchecked, so a root has to pass here first. The root is
// tested before the others because FindHair dereferences it.
bool Glimm::HasParts(Object* root)
{
    return root != nullptr && FindBody(root) != nullptr && FindHair(root) != nullptr;
}

Glimm::Glimm(GeomObject* root) : m_pRoot(root)
{
    m_pRoot->SetVisible(false, false);
    for (Object* child : m_pRoot->GetChildren())
        if (auto* geometry = dynamic_cast<GeomObject*>(child))
            geometry->SetVisible(false, true);
    m_pFigure = FindFigure(root);
    m_pBody = FindBody(root);
    // Taken before any clip or ResetPose moves the root; ResetPose derives its poses from it.
    m_InitialRootMatrix = m_pRoot->GetLocalMatrix();
    CopyBodyMaterials();
    PrepareHair();
    CreateNoiseGroups();
}

Glimm::~Glimm()
{
    // The handlers hold raw pointers to noise modifiers that this object keeps alive.
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
}

void Glimm::CopyBodyMaterials()
{
    for (int i = 0; i < m_pBody->GetMeshCount(); ++i) {
        Mesh* mesh = m_pBody->GetMesh(i);
        Material* source = mesh->GetMaterial();
        if (source == nullptr)
            continue;
        // The changes below go to a copy, so the source stays as it is for its other users. The
        // mesh gets a plain pointer, and m_BodyMaterials has to keep the copy alive.
        auto copy = std::make_shared<Material>(*source, source->GetName() + "_" + m_pBody->GetName());
        m_BodyMaterials.push_back(copy);
        mesh->SetMaterial(copy.get());
        // Meshes without bones keep the source's effect; the rest is for skinning.
        if (mesh->GetBoneCount() == 0)
            continue;
        copy->SetEffectPattern(kSkinEffect);
        copy->MarkDirty();
        mesh->SetSkinning(true);
        if (!mesh->GetBlendData().empty() && mesh->GetBoneInfoRange() == nullptr)
            mesh->CreateBoneInfoBuffer();
        copy->UpdateEffect();
        if (Technique* technique = copy->GetTechnique())
            m_SecondTexCoords = technique->GetVariable(kSecondTexCoordsName);
    }
}

void Glimm::PrepareHair()
{
    m_pHair = FindHair(m_pRoot);
    // Shared, not copied: every character's hair takes the homes' fog.
    Material* material = m_pHair->GetMesh(0)->GetMaterial();
    if (material == nullptr)
        return;
    material->SetEffectPattern(kHairEffect);
    material->MarkDirty();
}

void Glimm::CreateNoiseGroups()
{
    for (const NoiseRow& row : kNoiseRows) {
        NoiseGroup& group = m_NoiseGroups[row.group];
        m_pRoot->ForEachDescendant([&](Object* object) {
            if (object->GetName().find(row.namePart) == std::string::npos)
                return;
            // The entry will hold two views of one object: the modifier pointer owns it, the noise
            // pointer reaches the settings both kinds have in common.
            NoiseEntry entry{row.key, nullptr, nullptr};
            if (row.rotation) {
                auto modifier = std::make_shared<CNoiseRotation>();
                entry.noise = modifier.get();
                entry.modifier = modifier;
            } else {
                auto modifier = std::make_shared<CNoiseTranslation>();
                entry.noise = modifier.get();
                entry.modifier = modifier;
            }
            object->AddModifier(entry.modifier.get());
            // The noise stays silent until a state raises the factor.
            entry.noise->SetFactor(0.0f, 0.0f);
            // Drawn one by one because C++ leaves the order of evaluating arguments open; inside
            // the call the offsets could swap axes between compilers.
            const float first = NextNoiseOffset();
            const float second = NextNoiseOffset();
            const float third = NextNoiseOffset();
            entry.noise->SetOffset(third, second, first);
            group.push_back(std::move(entry));
        });
    }
    m_pFly = &m_NoiseGroups[kFlyGroup];
    m_pStatic = &m_NoiseGroups[kStaticGroup];
    m_pStatic0 = &m_NoiseGroups[kStatic0Group];
}

void Glimm::RegisterTuning(const std::string& prefix, TuningControl& tuning)
{
    // Registering again replaces the handlers; otherwise the old set would go on reacting beside
    // the new one. The owner passed as this is the tag by which they are found.
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
    m_pTuning = &tuning;
    for (auto& [name, group] : m_NoiseGroups) {
        for (NoiseEntry& entry : group) {
            // With the prefix "A", the key Dummy_Rot gives "A.Noise.Dummy_Rot.Strength.x". Entries
            // with the same key listen to the same names, so one parameter sets every arm part.
            const std::string base = prefix + ".Noise." + entry.key + ".";
            CNoiseCoord* noise = entry.noise;
            tuning.AddHandler3(
                base + "Strength.x", base + "Strength.y", base + "Strength.z",
                [noise](float x, float y, float z) { noise->SetAmplitude(x, y, z); }, this);
            tuning.AddHandler3(
                base + "Freq.x", base + "Freq.y", base + "Freq.z",
                [noise](float x, float y, float z) { noise->SetSpeed(x, y, z); }, this);
        }
    }
}

void Glimm::AttachEmitters(CParticleSystem* system)
{
    m_pRoot->ForEachDescendant([this, system](Object* object) {
        if (std::regex_match(object->GetName(), kEmitterPattern))
            m_SparkEmitters.push_back(system->AddSparkEmitter(object));
    });
}

void Glimm::SwitchEmitters(bool on)
{
    for (SparkEmitter* emitter : m_SparkEmitters)
        emitter->Switch(on);
}

void Glimm::NotifyFlight(bool flying)
{
    if (m_FlightCallback)
        m_FlightCallback(this, flying);
}

float Glimm::FrameMs(int frame) const
{
    return static_cast<float>(frame) * m_pFigure->GetTickLength();
}

uint32_t Glimm::RoundedFrameMs(int frame) const
{
    // To the nearest millisecond: a frame's time is seldom a whole number of them.
    return static_cast<uint32_t>(std::lround(FrameMs(frame)));
}

// Not rounded: animation callbacks take their time in seconds.
float Glimm::FrameSeconds(int frame) const
{
    return FrameMs(frame) * kSecondsPerMs;
}

void Glimm::SetSecondTexCoords(bool on)
{
    // The variable refuses a value of another kind by itself.
    if (m_SecondTexCoords != nullptr)
        m_SecondTexCoords->SetVector(D3DXVECTOR4(on ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f));
}

void Glimm::SetGroupFactor(NoiseGroup& group, float factor, float seconds)
{
    for (NoiseEntry& entry : group)
        entry.noise->SetFactor(factor, seconds);
}

void Glimm::SetNoiseFactor(float factor, float seconds)
{
    SetGroupFactor(*m_pFly, factor, seconds);
    SetGroupFactor(*m_pStatic0, factor, seconds);
    SetGroupFactor(*m_pStatic, factor, seconds);
}

// Showing starts no clip: that is left to StartFlying, TakeOff, Land and StartStanding. Hiding
// also ends sparks, flight and noise.
void Glimm::SetActive(bool on)
{
    m_pRoot->SetVisible(on, false);
    for (Object* child : m_pRoot->GetChildren())
        if (auto* geometry = dynamic_cast<GeomObject*>(child))
            geometry->SetVisible(on, true);
    if (on)
        return;
    // Otherwise a wing or end callback still waiting could fire on a hidden character and report a
    // flight.
    m_pFigure->ClearAnimationCallbacks();
    SwitchEmitters(false);
    NotifyFlight(false);
    SetNoiseFactor(0.0f, 0.0f);
}

void Glimm::ResetPose(bool turned)
{
    // Starts from the saved matrix each time, so repeated turned calls do not add up to a full
    // turn.
    D3DXMATRIX pose = m_InitialRootMatrix;
    if (turned) {
        // Row vectors: the half turn applies after the initial pose, in the parent's space.
        D3DXMATRIX halfTurn;
        D3DXMatrixRotationZ(&halfTurn, std::numbers::pi_v<float>);
        D3DXMatrixMultiply(&pose, &m_InitialRootMatrix, &halfTurn);
    }
    m_pRoot->SetLocalMatrix(pose);
}

void Glimm::StartFlying()
{
    m_pFigure->StartAnimation(RoundedFrameMs(kFlightFirstFrame), RoundedFrameMs(kFlightLastFrame), 0.0f, 1.0f,
                              kEndless, true, false);
    m_bLooping = true;
    SwitchEmitters(true);
    SetSecondTexCoords(true);
    NotifyFlight(true);
    // Only the flight group is raised here; the standing groups keep their factor until
    // SetNoiseFactor or StartStanding changes them.
    SetGroupFactor(*m_pFly, 1.0f, kFlyNoiseFadeSeconds);
}

void Glimm::TakeOff()
{
    m_pFigure->StartAnimation(RoundedFrameMs(kTakeOffFirstFrame), RoundedFrameMs(kTakeOffLastFrame), 0.0f,
                              1.0f, kOnce, true, false);
    m_bLooping = false;
    // The time is the frame's place in the whole animation, not counted from the clip's start.
    // Texture coordinates and flight report change together at this frame; the emitters wait for
    // StartFlying.
    m_pFigure->AddAnimationCallback(FrameSeconds(kWingsOnFrame), [this](void*, Object*, float) {
        SetSecondTexCoords(true);
        NotifyFlight(true);
    });
}

void Glimm::Land()
{
    m_pFigure->StartAnimationBlended(RoundedFrameMs(kLandingFirstFrame), RoundedFrameMs(kLandingLastFrame),
                                     0.0f, 1.0f, kLandingBlendSeconds, kOnce, true, false);
    m_bLooping = false;
    // Sparks stop as the landing starts, while the texture coordinates change only at the
    // wings-off frame.
    SwitchEmitters(false);
    m_pFigure->AddAnimationCallback(FrameSeconds(kWingsOffFrame), [this](void*, Object*, float) {
        SetSecondTexCoords(false);
        NotifyFlight(false);
    });
}

void Glimm::StartStanding()
{
    if (g_StandingClips.empty())
        for (const FrameRange& clip : kStandingClips)
            g_StandingClips.push_back({RoundedFrameMs(clip.first), RoundedFrameMs(clip.last)});
    const size_t index = static_cast<size_t>(crt::rand()) % g_StandingClips.size();
    // The root plays the standing clips, the figure below it the flight clips.
    m_pRoot->StartAnimation(g_StandingClips[index].startMs, g_StandingClips[index].endMs, 0.0f, 1.0f,
                            kEndless, true, false);
    m_bLooping = true;
    SetSecondTexCoords(false);
    // Index 0 is the clip of frames 305 to 310; with the other clips the calf noise is off. The
    // factor is set either way, since an earlier choice may have left it on.
    SetGroupFactor(*m_pStatic0, index == 0 ? 1.0f : 0.0f, 0.0f);
    SetGroupFactor(*m_pStatic, 1.0f, 0.0f);
}

void Glimm::AddTakeOffEndCallback(const std::function<void()>& fn)
{
    // The function is copied into the callback, so the caller's object need not live until the
    // frame is reached.
    m_pFigure->AddAnimationCallback(FrameSeconds(kTakeOffLastFrame) - kTakeOffEndLead,
                                    [fn](void*, Object*, float) { fn(); });
}

void Glimm::AddLandingEndCallback(const std::function<void()>& fn)
{
    // Due a tenth of a second before the landing's last frame, so what follows can begin while the
    // clip still runs.
    m_pFigure->AddAnimationCallback(FrameSeconds(kLandingLastFrame) - kLandingEndLead,
                                    [fn](void*, Object*, float) { fn(); });
}

bool Glimm::IsPlayingClip() const
{
    // Only a one-shot clip counts, a take-off or a landing; the flight and standing loops give
    // false.
    return m_pRoot->IsAnimationStarted(true) && !m_bLooping;
}

bool Glimm::IsVisible() const
{
    return m_pRoot->IsVisible();
}
