/*
 * Flies a pool of model clones along random paths, starting one flight per interval, and draws
 * those in the air. Three lists run in step: flight i uses size i and bird i, and birds past the
 * last flight are idle, so a new flight takes the first idle bird. Create and the setters come
 * before Update, which moves the flights and starts new ones; Draw then reads back the opacity
 * that Update left in the bird's material.
 */
#include "App/BirdFlock.h"

#include "App/Butterflies.h"
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Platform/Win32/Random.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The built-in clips of a bird model: one flap, then a glide.
constexpr uint32_t kBuiltInFlapStart = 0;
constexpr uint32_t kBuiltInFlapEnd = 999;
constexpr uint32_t kBuiltInGlideStart = 999;
constexpr uint32_t kBuiltInGlideEnd = 2679;
// Larger birds play their clips slower: speed = (base - size) x factor.
constexpr float kBuiltInFlapBase = 2.0f;
constexpr float kBuiltInGlideBase = 2.0f;
constexpr float kCustomFlapBase = 3.0f;
constexpr float kCustomGlideBase = 2.5f;
constexpr int32_t kCustomFlapRepeat = 10;
constexpr int32_t kSingleRepeat = 1;
constexpr uint8_t kOpaqueByte = 255;

// A rand() of 0 gives `from` and its maximum gives `to`, so both ends can occur.
float RandomBetween(float from, float to)
{
    return static_cast<float>(crt::rand()) / static_cast<float>(crt::RAND_MAX_VALUE) * (to - from) + from;
}

// Clamps before scaling, so a value outside 0..1 cannot spill into a neighbouring channel of the
// packed colour. It rounds to nearest: 0.5 gives 127.5 and so 128.
DWORD ChannelByte(float value)
{
    return static_cast<DWORD>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

BirdFlock::BirdFlock() = default;

BirdFlock::~BirdFlock()
{
    for (GeomObject* bird : m_Birds) {
        // Collected first and deleted after the walk, so the tree does not change while it is
        // being walked.
        std::vector<Object*> descendants;
        bird->ForEachDescendant([&descendants](Object* descendant) { descendants.push_back(descendant); });
        for (auto it = descendants.rbegin(); it != descendants.rend(); ++it)
            delete *it;
        delete bird;
    }
}

void BirdFlock::Create(GeomObject* templateObject, uint32_t number, Scene* scene)
{
    // Set even without a template. A smaller number than before removes no birds; it only lowers
    // the limit that Update checks.
    m_Number = number;
    if (templateObject == nullptr)
        return;
    // Starts at the present count, so a second call adds only what is missing: with 3 birds and a
    // number of 5 it makes Bird3 and Bird4.
    for (size_t i = m_Birds.size(); i < number; ++i) {
        const std::string suffix = "Bird" + std::to_string(i);
        // Not linked: the bird hangs under no parent, so its matrix is its world matrix.
        GeomObject* bird = templateObject->Clone(suffix, scene, nullptr, true, false, false, false);
        if (Object* parent = bird->GetParent())
            parent->RemoveChild(bird);
        for (Object* child : templateObject->GetChildren())
            if (child->GetType() == Object::kTypeGeomObject)
                static_cast<GeomObject*>(child)->Clone(suffix, nullptr, bird, false, false, true, true);
        m_Birds.push_back(bird);
    }
}

void BirdFlock::SetClips(uint32_t flapStart, uint32_t flapEnd, uint32_t glideStart, uint32_t glideEnd)
{
    m_FlapStart = flapStart;
    m_FlapEnd = flapEnd;
    m_GlideStart = glideStart;
    m_GlideEnd = glideEnd;
    m_bCustomClips = true;
}

void BirdFlock::SetAnimationFactors(float flapFactor, float glideFactor)
{
    m_fFlapFactor = flapFactor;
    m_fGlideFactor = glideFactor;
}

void BirdFlock::SetFlight(float sizeFrom, float sizeTo, float speed, float stepLength, float tangentLength)
{
    m_fSizeFrom = sizeFrom;
    m_fSizeTo = sizeTo;
    m_fSpeed = speed;
    m_fStepLength = stepLength;
    m_fTangentLength = tangentLength;
}

void BirdFlock::SetArea(const D3DXVECTOR3& centre, float radius, float height)
{
    m_Centre = centre;
    m_fRadius = radius;
    m_fHeight = height;
}

void BirdFlock::AddBox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum)
{
    m_Boxes.push_back({minimum, maximum});
}

BirdFlock::Clip BirdFlock::ChooseClip(bool climbing, float size) const
{
    if (m_bCustomClips) {
        if (climbing)
            return {m_FlapStart, m_FlapEnd, (kCustomFlapBase - size) * m_fFlapFactor, kCustomFlapRepeat};
        return {m_GlideStart, m_GlideEnd, (kCustomGlideBase - size) * m_fGlideFactor, kSingleRepeat};
    }
    if (climbing)
        return {kBuiltInFlapStart, kBuiltInFlapEnd, (kBuiltInFlapBase - size) * m_fFlapFactor, kSingleRepeat};
    return {kBuiltInGlideStart, kBuiltInGlideEnd, (kBuiltInGlideBase - size) * m_fGlideFactor, kSingleRepeat};
}

void BirdFlock::Update(float time)
{
    // MoveFlight erases a finished flight, which shifts the later ones down by one index, so the
    // loop must not go on counting.
    for (size_t b = 0; b < m_Flights.size(); ++b)
        if (MoveFlight(b, time))
            break; // the remaining flights keep their pose until the next update
    if (m_Flights.size() >= m_Number) {
        // While the flock is full the last start trails the clock by one interval, so a flight is
        // due as soon as a place is free and no backlog of starts builds up.
        m_fLastStart = time - m_fInterval;
        return;
    }
    // The bird count is checked too, since Create without a template sets the number but makes no
    // birds.
    if (m_Flights.size() < m_Birds.size() && time - m_fLastStart >= m_fInterval)
        StartFlight();
}

bool BirdFlock::MoveFlight(size_t index, float time)
{
    Flight& flight = m_Flights[index];
    const float t = time - flight.startTime;
    const float size = m_Sizes[index];
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, size, size, size);
    const D3DXMATRIX matrix = scaling * flight.path->GetMatrix(t);
    const uint8_t opacity = OpacityByte(flight.path->GetOpacity(t, m_fTransparentTime));
    GeomObject* bird = m_Birds[index];
    // A running clip is left to finish, so a change between climbing and sinking shows only when
    // the next clip starts.
    if (!bird->IsMeshAnimationPlaying()) {
        // Flapping while the nose points up, gliding otherwise.
        const Clip clip = ChooseClip(matrix._32 > 0.0f, size);
        bird->StartMeshAnimation(clip.start, clip.end, 0, clip.speed, clip.repeat, true);
    }
    bird->SetLocalMatrix(matrix);
    bird->UpdateAnimation();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    bird->UpdateTransform(identity);
    // Only the first mesh's material gets the opacity; DrawBird reads it back from there.
    if (bird->GetMeshCount() > 0)
        if (Material* material = bird->GetMesh(0)->GetMaterial()) {
            material->GetEffect().GetDiffuseMap().SetValue(opacity);
            material->GetEffect().GetDiffuseAlphaMap().SetValue(opacity);
        }
    if (!flight.path->IsFinished())
        return false;
    const auto at = static_cast<std::ptrdiff_t>(index);
    // From here on `flight` no longer refers to this flight and must not be used.
    m_Flights.erase(m_Flights.begin() + at);
    m_Sizes.erase(m_Sizes.begin() + at);
    // The freed bird goes to the end and the others close up, matching the shortened lists: A B C
    // D with index 1 becomes A C D B.
    std::rotate(m_Birds.begin() + at, m_Birds.begin() + at + 1, m_Birds.end());
    return true;
}

void BirdFlock::StartFlight()
{
    const float size = RandomBetween(m_fSizeFrom, m_fSizeTo);
    auto path = std::make_unique<FlightPath>(m_fSpeed, m_fTangentLength, m_fStepLength);
    path->SetArea(m_Centre, m_fRadius, m_fHeight);
    for (const FlightPath::Box& box : m_Boxes)
        path->AddBox(box.minimum, box.maximum);
    // Advances by exactly one interval instead of taking the current time, so late updates do not
    // make the rhythm drift. With interval 5 and last start 0, an update at 5.3 records 5, and the
    // next flight is due at 10.
    m_fLastStart += m_fInterval;
    m_Flights.push_back({std::move(path), m_fLastStart});
    m_Sizes.push_back(size);
}

void BirdFlock::Draw(Scene*)
{
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    deviceManager->PushStates();
    deviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    deviceManager->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    deviceManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    deviceManager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const D3DXCOLOR fog(deviceManager->GetRenderState(D3DRS_FOGCOLOR));
    for (size_t b = 0; b < m_Flights.size(); ++b)
        DrawBird(*m_Birds[b], fog);
    deviceManager->PopStates();
}

void BirdFlock::DrawBird(GeomObject& bird, const D3DXCOLOR& fog)
{
    if (bird.GetMeshCount() == 0)
        return;
    Material* material = bird.GetMesh(0)->GetMaterial();
    const uint8_t value =
        material != nullptr ? material->GetEffect().GetDiffuseAlphaMap().GetValue() : kOpaqueByte;
    // OpacityByte truncates, so any opacity below 1 lands in this branch. A value of 51 gives
    // weight 0.2, and a fog channel of 1.0 becomes 51.
    if (value != kOpaqueByte) {
        // While it fades the bird takes the fog colour, weighted by its opacity.
        const float weight = static_cast<float>(value) / 255.0f;
        bird.SetTextureFactor(D3DCOLOR_ARGB(ChannelByte(fog.a * weight), ChannelByte(fog.r * weight),
                                            ChannelByte(fog.g * weight), ChannelByte(fog.b * weight)));
    } else {
        // Whole again: no tint from the fade stays behind.
        bird.RemoveStateOverride(D3DRS_TEXTUREFACTOR);
    }
    IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
    for (int mesh = 0; mesh < bird.GetMeshCount(); ++mesh)
        bird.DrawMesh(device, mesh, 0);
}
