/*
 * Lends one spot of the scene to one character at a time. Start hangs the character's root under
 * the spot and sets a random countdown; Update, called repeatedly, ends the stay. Both return true
 * only when they changed something, and both refuse while the spot is in view.
 */
#include "App/GlimmStatic.h"

#include "App/Glimm.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Platform/Win32/Random.h"

namespace {

constexpr float kDefaultShowTimeFrom = 5.0f;
constexpr float kDefaultShowTimeTo = 10.0f;
constexpr float kRandMax = 32767.0f;

} // namespace

GlimmStatic::GlimmStatic(Object* spot) : m_pSpot(spot), m_Countdown(-1.0f, 0.0, GetGlobalTimer()) {}

GlimmStatic::~GlimmStatic()
{
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
}

bool GlimmStatic::IsHidden() const
{
    return IsOutsideView(m_pSpot->GetPosition(), kHiddenMargin);
}

bool GlimmStatic::Start(Glimm* glimm)
{
    if (m_bBusy || !IsHidden())
        return false;
    m_bBusy = true;
    m_pGlimm = glimm;
    glimm->GetRoot()->SetLocalMatrix(glimm->GetInitialRootMatrix());
    m_pSpot->AddChild(glimm->GetRoot());
    glimm->SetActive(true);
    // A share of 0 to 1 is mapped onto the range: with 5 and 10, a share of 0.5 gives 7.5 seconds.
    const float share = static_cast<float>(crt::rand()) / kRandMax;
    m_Countdown.SetTime(m_fShowTimeFrom + share * (m_fShowTimeTo - m_fShowTimeFrom));
    glimm->StartStanding();
    return true;
}

bool GlimmStatic::Update()
{
    // Running out of time is not enough: a character still in view stays until the camera turns
    // away.
    if (!m_bBusy || m_Countdown.GetTime() > 0.0 || !IsHidden())
        return false;
    m_pGlimm->SetActive(false);
    m_bBusy = false;
    m_pGlimm = nullptr;
    return true;
}

void GlimmStatic::RegisterTuning(const std::string& prefix, TuningControl& tuning)
{
    // The handler captures this, so an earlier control must drop it before m_pTuning is
    // overwritten.
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
    m_pTuning = &tuning;
    const std::string from = prefix + ".Static.ShowTimeFrom";
    const std::string to = prefix + ".Static.ShowTimeTo";
    tuning.GetValue(from, kDefaultShowTimeFrom);
    tuning.GetValue(to, kDefaultShowTimeTo);
    tuning.AddHandler2(
        from, to,
        [this](float low, float high) {
            m_fShowTimeFrom = low;
            m_fShowTimeTo = high;
        },
        this);
}

std::string GlimmStatic::GetName()
{
    return m_pSpot->GetName();
}
