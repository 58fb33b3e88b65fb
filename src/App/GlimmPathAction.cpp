/*
 * Hangs a character under an animated path object and lets the path's animation carry it, in a
 * direction drawn by chance at each start. Start leads to Launch, and for a path with a home
 * animation callbacks drive the later stages: the end of the take-off clip calls LeaveHome, the
 * end of the path calls ArriveHome. Update only polls, and ends the flight once neither the path
 * nor the character is playing. FrameUpdate shades the character by its distance from the shadow
 * box.
 */
#include "App/GlimmPathAction.h"

#include "App/Glimm.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/System/ColorChannels.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Platform/Win32/Random.h"

#include <algorithm>
#include <cmath>

namespace {

// A new path lets the first flight start at once under the usual wait times.
constexpr float kFlightTimerAtConstruction = 10.0f;
constexpr float kMsPerSecond = 1000.0f;
constexpr uint32_t kStandMs = 1;
// The noise fades out over the last seconds of a flight into a home.
constexpr float kNoiseFadeSeconds = 3.0f;
constexpr float kArrivalLead = 0.000001f;
constexpr int32_t kOnce = 1;
constexpr float kDefaultFlySpeed = 0.1f;
constexpr float kDefaultHomeFogStart = 10.0f;
constexpr float kDefaultHomeFogEnd = 20.0f;

uint32_t ToMs(float seconds)
{
    // Rounds to the nearest millisecond, so 1.2346 seconds becomes 1235. The result is unsigned,
    // so key times must not be negative.
    return static_cast<uint32_t>(std::lround(seconds * kMsPerSecond));
}

float KeySeconds(const Object& object, int index)
{
    return object.GetAnimationKey(index).time;
}

} // namespace

void MoveDoor(Object* door, bool close, float speed)
{
    // The direction is set before the keys are read, because reversing changes which key stands at
    // index 0 and which at the end.
    door->SetAnimationReversed(close);
    const float first = KeySeconds(*door, 0);
    const float last = KeySeconds(*door, door->GetAnimationKeyCount() - 1);
    door->StartAnimation(ToMs(first), ToMs(last), 0.0f, speed, kOnce, true, false);
}

GlimmPathAction::GlimmPathAction(Object* path, bool withHome) : m_bWithHome(withHome), m_pPath(path)
{
    // The timer is one shared object, so this shifts the gap for other places too. With a wait of
    // 15 seconds, a flight can start about 5 seconds later.
    GlimmFlightTimer().SetTime(kFlightTimerAtConstruction);
}

GlimmPathAction::~GlimmPathAction()
{
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
}

float GlimmPathAction::FirstKeySeconds() const
{
    return KeySeconds(*m_pPath, 0);
}

float GlimmPathAction::LastKeySeconds() const
{
    return KeySeconds(*m_pPath, m_pPath->GetAnimationKeyCount() - 1);
}

bool GlimmPathAction::Start(Glimm* glimm)
{
    if (m_bBusy || !(GlimmFlightTimer().GetTime() > WaitTimeBetweenFlyingGlimms))
        return false;
    m_bBusy = true;
    m_pGlimm = glimm;
    m_pGlimm->SetActive(true);
    Launch((crt::rand() & 1) != 0);
    // From here the gap test refuses further flights, on this path and others, until the timer has
    // passed the wait time again.
    GlimmFlightTimer().SetTime(0.0f);
    return true;
}

void GlimmPathAction::Launch(bool outward)
{
    // The path stands at its first key, which reversed is the former last one.
    m_pPath->SetAnimationReversed(outward);
    m_pPath->SetLocalMatrix(m_pPath->GetAnimationKey(0).matrix);
    // This one-millisecond run keeps the path at its start. In a take-off it stays there until
    // LeaveHome starts the real flight.
    m_pPath->StartAnimation(0, kStandMs, 0.0f, 1.0f, kOnce, false, false);
    m_pPath->AddChild(m_pGlimm->GetRoot());
    m_pGlimm->ResetPose(outward);
    if (outward && m_bWithHome) {
        m_pGlimm->TakeOff();
        if (m_pDoor != nullptr)
            MoveDoor(m_pDoor, false, m_fDoorSpeed);
        // While the character takes off only its clip keeps Update from ending the flight, so the
        // path has to be started before that clip stops.
        m_pGlimm->AddTakeOffEndCallback([this] { LeaveHome(); });
        return;
    }
    m_pGlimm->StartFlying();
    FlyPath();
    // Only a flight towards a home goes on from here; a free path simply ends at its last key,
    // whichever way it is flown.
    if (outward || !m_bWithHome)
        return;
    m_pPath->ClearAnimationCallbacks();
    const float last = LastKeySeconds();
    // The fade lasts 3 seconds of real time, but callbacks are placed in key time, hence the
    // factor. At speed 0.1 and a last key at 5 seconds, it begins at 4.7.
    m_pPath->AddAnimationCallback(last - kNoiseFadeSeconds * m_fFlySpeed, [this](void*, Object*, float) {
        m_pGlimm->SetNoiseFactor(0.0f, kNoiseFadeSeconds);
    });
    m_pPath->AddAnimationCallback(last - kArrivalLead, [this](void*, Object*, float) { ArriveHome(); });
}

void GlimmPathAction::FlyPath()
{
    m_pPath->StartAnimation(ToMs(FirstKeySeconds()), ToMs(LastKeySeconds()), 0.0f, m_fFlySpeed, kOnce, false,
                            false);
}

void GlimmPathAction::ArriveHome()
{
    if (Object* door = m_pDoor) {
        MoveDoor(door, false, m_fDoorSpeed);
        // The callback gets copies of the door and speed, so the door closes at the speed it
        // opened with even if tuning changes it meanwhile.
        const float speed = m_fDoorSpeed;
        m_pGlimm->AddLandingEndCallback([door, speed] { MoveDoor(door, true, speed); });
    }
    m_pGlimm->Land();
}

void GlimmPathAction::LeaveHome()
{
    if (m_pDoor != nullptr)
        MoveDoor(m_pDoor, true, m_fDoorSpeed);
    m_pGlimm->StartFlying();
    FlyPath();
}

bool GlimmPathAction::Update()
{
    if (!m_bBusy || m_pPath->IsAnimationStarted(false) || m_pGlimm->IsPlayingClip())
        return false;
    m_bBusy = false;
    m_pGlimm->SetActive(false);
    // Full amount gives the character its own colours back, so the home's shade does not follow it
    // to its next place.
    m_FogColor[kAlpha] = 1.0f;
    ApplyFogColor();
    m_pPath->ClearAnimationCallbacks();
    return true;
}

void GlimmPathAction::FrameUpdate()
{
    if (!m_bBusy || m_pShadowBox == nullptr)
        return;
    const D3DXVECTOR3 figure(m_pGlimm->GetFigure()->GetPosition());
    const D3DXVECTOR3 box(m_pShadowBox->GetPosition());
    const D3DXVECTOR3 between = figure - box;
    const float distance = D3DXVec3Length(&between);
    const float span = m_fHomeFogEnd - m_fHomeFogStart;
    // An empty span is a hard edge at the start distance.
    const float amount =
        span > 0.0f ? (distance - m_fHomeFogStart) / span : (distance > m_fHomeFogStart ? 1.0f : 0.0f);
    // With a start of 10 and an end of 20, a distance of 12 gives 0.2, while 8 gives 0 and 25
    // gives 1 after clamping.
    m_FogColor[kAlpha] = std::clamp(amount, 0.0f, 1.0f);
    ApplyFogColor();
}

void GlimmPathAction::ApplyFogColor()
{
    const DWORD color =
        PackColorChannels(m_FogColor[kAlpha], m_FogColor[kRed], m_FogColor[kGreen], m_FogColor[kBlue]);
    m_pGlimm->GetBody()->SetTextureFactor(color);
    m_pGlimm->GetHair()->SetTextureFactor(color);
}

void GlimmPathAction::RegisterTuning(const std::string& prefix, TuningControl& tuning)
{
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
    m_pTuning = &tuning;
    tuning.GetValue(prefix + ".FlySpeed", kDefaultFlySpeed);
    // The speed is 0 until this handler writes it, so a path needs its tuning before it can fly.
    tuning.AddHandler(
        prefix + ".FlySpeed", [this](float speed) { m_fFlySpeed = speed; }, this);
    if (!m_bWithHome)
        return;
    tuning.GetValue(prefix + ".HomeFogStart", kDefaultHomeFogStart);
    tuning.GetValue(prefix + ".HomeFogEnd", kDefaultHomeFogEnd);
    tuning.AddHandler(
        prefix + ".HomeFogStart", [this](float start) { m_fHomeFogStart = start; }, this);
    tuning.AddHandler(
        prefix + ".HomeFogEnd", [this](float end) { m_fHomeFogEnd = end; }, this);
    tuning.AddHandler3(
        prefix + ".HomeFogColor.r", prefix + ".HomeFogColor.g", prefix + ".HomeFogColor.b",
        [this](float r, float g, float b) {
            m_FogColor[kRed] = r;
            m_FogColor[kGreen] = g;
            m_FogColor[kBlue] = b;
            m_FogColor[kAlpha] = 1.0f;
        },
        this);
}

std::string GlimmPathAction::GetName()
{
    return m_pPath->GetName();
}
