/*
 * Sends clones of a two-level template across an area at random intervals and draws those in
 * flight. Flight i moves m_Clones[i], and clones beyond the flights wait their turn.
 * m_GeometryClones keeps its creation order, matching m_NoiseModifiers, while m_Clones is
 * rearranged when a flight ends, so an index into one must not be used for the other. Configure
 * and SetArea come before the first Update; Detach has to run while the clones still exist.
 */
#include "App/Butterflies.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/NoiseTranslation.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Win32/Random.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// The last start before the first flight.
constexpr float kNotStarted = FLT_MIN;
// Noise time offsets are spread over this many seconds, so that no two clones wobble alike.
constexpr float kNoiseOffsetRange = 10000.0f;
// Paths step and turn over a tenth of the radius.
constexpr float kPathStepShare = 0.1f;
constexpr int kEndlessRepeat = -1;
constexpr float kOpaque = 255.0f;
// The area drawn as 60 steps of 6 degrees.
constexpr int kAreaSteps = 60;
constexpr float kAreaStepAngle = 0.10471976f;
const D3DXCOLOR kAreaColour(1.0f, 1.0f, 0.0f, 1.0f);

float RandomBetween(float from, float to)
{
    return static_cast<float>(crt::rand()) / static_cast<float>(crt::RAND_MAX_VALUE) * (to - from) + from;
}

// Looks only at the first child: geometry further back is not found, and callers have to handle
// null.
GeomObject* FirstGeometryChild(const Object& object)
{
    Object* child = object.GetChild(0);
    if (child == nullptr || child->GetType() != Object::kTypeGeomObject)
        return nullptr;
    return static_cast<GeomObject*>(child);
}

} // namespace

// Clamped before the cast, since converting a float outside the byte's range is undefined.
// Truncation turns 0.5 into 127, and only an opacity of 1 or more gives 255.
uint8_t OpacityByte(float opacity)
{
    return static_cast<uint8_t>(std::clamp(opacity * kOpaque, 0.0f, kOpaque));
}

void SetMapOpacity(GeomObject& object, uint8_t value)
{
    for (int i = 0; i < object.GetMeshCount(); ++i) {
        Material* material = object.GetMesh(i)->GetMaterial();
        if (material == nullptr)
            continue;
        material->GetEffect().GetDiffuseMap().SetValue(value);
        material->GetEffect().GetDiffuseAlphaMap().SetValue(value);
    }
}

Butterflies::Butterflies() : m_fLastStart(kNotStarted)
{
    // D3DXMATRIX's default constructor leaves the values unset; the identity gives a defined scale
    // until Configure runs.
    D3DXMatrixIdentity(&m_ScaleMatrix);
}

// Defined here, where CNoiseTranslation is complete: the header only declares it, and unique_ptr
// needs the full type to delete it. Moved modifiers keep their heap addresses, so the pointers
// held by their clones stay valid.
Butterflies::Butterflies(Butterflies&&) noexcept = default;
Butterflies& Butterflies::operator=(Butterflies&&) noexcept = default;
Butterflies::~Butterflies() = default;

void Butterflies::Configure(const ButterflySettings& settings, Scene* scene, Object* templateObject)
{
    D3DXMatrixScaling(&m_ScaleMatrix, settings.scale, settings.scale, settings.scale);
    m_fIntervalFrom = settings.intervalFrom;
    m_fIntervalTo = settings.intervalTo;
    m_fSpeedFrom = settings.speedFrom;
    m_fSpeedTo = settings.speedTo;
    m_Frequency = settings.frequency;
    m_Strength = settings.strength;
    // Reaches only the modifiers that already exist; SetNumber gives the same values to those of
    // new clones.
    ApplyNoise();
    m_fAnimationSpeedFrom = settings.animationSpeedFrom;
    m_fAnimationSpeedTo = settings.animationSpeedTo;
    // Existing clones restart their wings, each with a newly drawn speed.
    for (GeomObject* geometry : m_GeometryClones)
        StartWings(geometry);
    m_fTransparentTime = settings.transparentTime;
    // Comes last, because new clones take the noise and wing speeds stored above.
    SetNumber(scene, templateObject, settings.number);
}

void Butterflies::SetArea(const D3DXVECTOR3& centre, float radius, float height)
{
    m_Centre = centre;
    m_fRadius = radius;
    m_fHeight = height;
}

void Butterflies::AddBox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum)
{
    m_Boxes.push_back({minimum, maximum});
}

void Butterflies::ApplyNoise()
{
    for (const std::unique_ptr<CNoiseTranslation>& noise : m_NoiseModifiers) {
        noise->SetSpeed(m_Frequency);
        noise->SetAmplitude(m_Strength);
    }
}

void Butterflies::StartWings(GeomObject* geometry) const
{
    const float speed = RandomBetween(m_fAnimationSpeedFrom, m_fAnimationSpeedTo);
    geometry->StartMeshAnimation(static_cast<uint32_t>(geometry->GetMeshAnimationStart()),
                                 static_cast<uint32_t>(geometry->GetMeshAnimationEnd()), 0, speed,
                                 kEndlessRepeat, false);
}

void Butterflies::SetNumber(Scene* scene, Object* templateObject, uint32_t number)
{
    m_Number = number;
    // Each on the heap: the clones hold their addresses however many there are.
    while (m_NoiseModifiers.size() < number)
        m_NoiseModifiers.push_back(std::make_unique<CNoiseTranslation>());
    GeomObject* wings = templateObject != nullptr ? FirstGeometryChild(*templateObject) : nullptr;
    // The modifiers are made even when this returns early, so they can outnumber the clones.
    if (wings == nullptr || scene == nullptr)
        return;
    for (size_t i = m_Clones.size(); i < number; ++i) {
        char suffix[16];
        // Numbers start at 1 with at least two digits: _01, _12, _100. Even ten digits need only
        // 12 bytes with the underscore and terminator.
        std::snprintf(suffix, sizeof suffix, "_%02u", static_cast<unsigned>(i + 1));
        auto* parent = new Object(*templateObject, templateObject->GetName() + suffix);
        scene->AddObject(parent);
        GeomObject* geometry = wings->Clone(suffix, scene, parent, true, false, true, true);
        StartWings(geometry);
        // Geometry clone i gets modifier i; Detach relies on this pairing.
        CNoiseTranslation& noise = *m_NoiseModifiers[i];
        noise.SetSpeed(m_Frequency);
        noise.SetPositionScale(0.0f);
        noise.SetOffset(RandomBetween(0.0f, kNoiseOffsetRange));
        noise.SetAmplitude(m_Strength);
        geometry->AddModifier(&noise);
        m_Clones.push_back(parent);
        m_GeometryClones.push_back(geometry);
    }
}

void Butterflies::Update(float time)
{
    // m_fNextInterval is still 0 here, so the first flight is due at once, whatever the clock
    // shows.
    if (m_fLastStart == kNotStarted)
        m_fLastStart = time - m_fNextInterval;
    for (size_t b = 0; b < m_Flights.size();) {
        MoveFlight(b, time);
        if (!m_Flights[b].path->IsFinished()) {
            ++b;
            continue;
        }
        // The clone waits at the end of the list, fully transparent, until it flies again.
        m_SparePaths.push_back(std::move(m_Flights[b].path));
        // b stays where it is after the erase, because the next flight has moved into its place.
        m_Flights.erase(m_Flights.begin() + static_cast<std::ptrdiff_t>(b));
        std::rotate(m_Clones.begin() + static_cast<std::ptrdiff_t>(b),
                    m_Clones.begin() + static_cast<std::ptrdiff_t>(b) + 1, m_Clones.end());
    }
    // Both limits count: m_Number may be below the clones made earlier, or above them when
    // SetNumber had no template to clone.
    if (m_Flights.size() < m_Number && m_Flights.size() < m_Clones.size() &&
        time - m_fLastStart >= m_fNextInterval)
        StartFlight(time);
}

void Butterflies::MoveFlight(size_t index, float time)
{
    Flight& flight = m_Flights[index];
    const float t = time - flight.startTime;
    // With D3DX's row vectors the left matrix applies first: the clone is scaled about its own
    // origin and then placed. The other order would scale its position too.
    const D3DXMATRIX matrix = m_ScaleMatrix * flight.path->GetMatrix(t);
    Object* clone = m_Clones[index];
    // Looked up through the clone, since m_GeometryClones[index] may belong to another clone by
    // now.
    if (GeomObject* wings = FirstGeometryChild(*clone))
        SetMapOpacity(*wings, OpacityByte(flight.path->GetOpacity(t, m_fTransparentTime)));
    clone->SetLocalMatrix(matrix);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    clone->UpdateTransform(identity);
    // Noise and wings follow.
    clone->UpdateHierarchy();
}

void Butterflies::StartFlight(float time)
{
    // This is the wait after the flight now starting; Update compares it with the time since
    // m_fLastStart.
    m_fNextInterval = RandomBetween(m_fIntervalFrom, m_fIntervalTo);
    const float speed = RandomBetween(m_fSpeedFrom, m_fSpeedTo);
    // Serves as both step and tangent length: a radius of 5000 gives 500.
    const float step = m_fRadius * kPathStepShare;
    std::unique_ptr<FlightPath> path;
    if (m_SparePaths.empty()) {
        path = std::make_unique<FlightPath>(speed, step, step);
    } else {
        path = std::move(m_SparePaths.back());
        m_SparePaths.pop_back();
        // A reused path takes a new speed and is then given the area and boxes just like a new
        // one.
        path->Reset(speed, step, step);
    }
    path->SetArea(m_Centre, m_fRadius, m_fHeight);
    for (const FlightPath::Box& box : m_Boxes)
        path->AddBox(box.minimum, box.maximum);
    // Records the time of this update, not the time the flight was due, so a late start also
    // delays the next one.
    m_fLastStart = time;
    m_Flights.push_back({std::move(path), time});
}

void Butterflies::Draw()
{
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    deviceManager->PushStates();
    deviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    deviceManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    deviceManager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (size_t b = 0; b < m_Flights.size(); ++b) {
        GeomObject* wings = FirstGeometryChild(*m_Clones[b]);
        if (wings == nullptr)
            continue;
        for (int mesh = 0; mesh < wings->GetMeshCount(); ++mesh)
            wings->DrawMesh(deviceManager->GetDevice(), mesh, 0);
    }
    deviceManager->PopStates();
}

void Butterflies::DrawArea()
{
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    // The centre lies halfway up: z 50 with height 200 spans -50 to 150.
    const float bottom = m_Centre.z - m_fHeight / 2.0f;
    const float top = m_Centre.z + m_fHeight / 2.0f;
    auto rim = [this](int step, float z) {
        const float angle = static_cast<float>(step) * kAreaStepAngle;
        return D3DXVECTOR3(m_Centre.x + m_fRadius * std::cos(angle), m_Centre.y + m_fRadius * std::sin(angle),
                           z);
    };
    // At the last step, step + 1 is 60, a full turn, which closes both rings. Each step adds an
    // upright as well, 180 lines in all.
    for (int step = 0; step < kAreaSteps; ++step) {
        overlay->DrawLine(rim(step, bottom), rim(step + 1, bottom), kAreaColour);
        overlay->DrawLine(rim(step, top), rim(step + 1, top), kAreaColour);
        overlay->DrawLine(rim(step, bottom), rim(step, top), kAreaColour);
    }
}

void Butterflies::Detach()
{
    // Checks both sizes because the lists can differ in length; extra modifiers were never
    // attached to a clone.
    for (size_t i = 0; i < m_GeometryClones.size() && i < m_NoiseModifiers.size(); ++i)
        m_GeometryClones[i]->RemoveModifier(m_NoiseModifiers[i].get());
}
