/*
 * Hands a character to one of the home's own paths, forwards updates to that path until it reports
 * the end, and then restarts the rest period.
 */
#include "App/GlimmHome.h"

#include "Engine/Utils/Timers/GlobalTimer.h"

GlimmHome::GlimmHome() : m_Cooldown(1.0f, kCooldownAtConstruction, GetGlobalTimer()) {}

void GlimmHome::AddPath(std::unique_ptr<GlimmPathAction> path)
{
    m_Paths.Add(path.get());
    m_OwnedPaths.push_back(std::move(path));
}

bool GlimmHome::Start(Glimm* glimm)
{
    if (m_OwnedPaths.empty() || m_bBusy)
        return false;
    // The path makes the same gap test itself, so it does not refuse what passes here. The
    // cooldown starts at 5 and must exceed 15, so a new home waits about 10 seconds more.
    if (!(GlimmFlightTimer().GetTime() > WaitTimeBetweenFlyingGlimms &&
          m_Cooldown.GetTime() > kCooldownSeconds))
        return false;
    m_pActivePath = m_Paths.PickNextItem();
    m_pActivePath->Start(glimm);
    m_bBusy = true;
    return true;
}

bool GlimmHome::Update()
{
    if (!m_bBusy || !m_pActivePath->Update())
        return false;
    m_Cooldown.SetTime(0.0f);
    m_bBusy = false;
    return true;
}

void GlimmHome::RegisterTuning(const std::string& prefix, TuningControl& tuning)
{
    for (const std::unique_ptr<GlimmPathAction>& path : m_OwnedPaths)
        path->RegisterTuning(prefix + ".Home", tuning);
}

void GlimmHome::FrameUpdate()
{
    if (m_bBusy)
        m_pActivePath->FrameUpdate();
}

std::string GlimmHome::GetName()
{
    return m_OwnedPaths.empty() ? std::string() : m_OwnedPaths.front()->GetName();
}
