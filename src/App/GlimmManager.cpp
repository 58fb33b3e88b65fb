/*
 * Matches hidden characters with places that will take them, then polls those places until they
 * report the end. The pickers hold plain pointers for drawing lots while the owning vectors keep
 * the objects alive, so an object has to go into both. The busy count rises with each accepted
 * character and falls with each retired place, so it equals the number of active places. Drawing
 * is a separate call that leaves this bookkeeping alone.
 */
#include "App/GlimmManager.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

#include <algorithm>

namespace {

constexpr float kDefaultNumGlimms = 3.0f;
constexpr float kDefaultWaitSeconds = 15.0f;

} // namespace

GlimmManager::~GlimmManager()
{
    // The handlers were registered under `this` and one of them writes a member, so they must go
    // first. The tuning control therefore has to outlive the manager.
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
}

void GlimmManager::AddPlace(std::unique_ptr<GlimmPlace> place)
{
    m_Places.Add(place.get());
    m_OwnedPlaces.push_back(std::move(place));
    // Room for every place, so that starting and retiring never allocate.
    m_ActivePlaces.reserve(m_OwnedPlaces.size());
}

void GlimmManager::AddGlimm(std::unique_ptr<Glimm> glimm)
{
    m_Glimms.Add(glimm.get());
    m_OwnedGlimms.push_back(std::move(glimm));
}

void GlimmManager::RegisterTuning(const std::string& prefix, TuningControl& tuning)
{
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
    m_pTuning = &tuning;
    for (const std::unique_ptr<GlimmPlace>& place : m_OwnedPlaces)
        place->RegisterTuning(prefix, tuning);
    for (const std::unique_ptr<Glimm>& glimm : m_OwnedGlimms)
        glimm->RegisterTuning(prefix, tuning);
    const std::string numGlimms = prefix + ".NumGlimms";
    const std::string waitTime = prefix + ".WaitTimeBetweenFlyingGlimms";
    tuning.GetValue(numGlimms, kDefaultNumGlimms);
    tuning.GetValue(waitTime, kDefaultWaitSeconds);
    // The value is cut to a whole number, so 2.9 allows two characters.
    tuning.AddHandler(
        numGlimms, [this](float count) { m_nNumGlimms = static_cast<int32_t>(count); }, this);
    tuning.AddHandler(
        waitTime, [](float seconds) { WaitTimeBetweenFlyingGlimms = seconds; }, this);
}

Glimm* GlimmManager::PickHiddenGlimm()
{
    // Without a hidden character the draws below would never end.
    const std::vector<Glimm*>& glimms = m_Glimms.GetItems();
    // The test also holds for an empty list, so a manager without characters returns null before
    // it draws.
    if (std::none_of(glimms.begin(), glimms.end(), [](Glimm* glimm) { return !glimm->IsVisible(); }))
        return nullptr;
    for (;;) {
        Glimm* glimm = m_Glimms.PickNextItem();
        if (glimm != nullptr && !glimm->IsVisible())
            return glimm;
    }
}

GlimmPlace* GlimmManager::OfferToPlaces(Glimm* glimm)
{
    // When every asked place refuses, for instance because the gap between flights has not passed,
    // the character stays hidden and a later update tries again.
    for (int draw = 1; draw <= kPlaceDraws; ++draw) {
        GlimmPlace* place = m_Places.PickNextItem();
        if (draw == kPlaceDraws)
            break;
        if (place != nullptr && place->Start(glimm))
            return place;
    }
    return nullptr;
}

void GlimmManager::Update()
{
    // Lowering the limit ends no running show. With three busy and a limit of 1, nothing starts
    // until all three places have retired.
    if (m_nBusyCount < m_nNumGlimms) {
        if (Glimm* glimm = PickHiddenGlimm()) {
            if (GlimmPlace* place = OfferToPlaces(glimm)) {
                ++m_nBusyCount;
                glimm->SetActive(true);
                m_ActivePlaces.push_back(place);
            }
        }
    }
    RetireFinishedPlaces();
    for (const std::unique_ptr<GlimmPlace>& place : m_OwnedPlaces)
        place->FrameUpdate();
}

void GlimmManager::RetireFinishedPlaces()
{
    for (auto it = m_ActivePlaces.begin(); it != m_ActivePlaces.end();) {
        // A place reports its end just once, so it must leave the list on that very answer, or its
        // count would never be given back.
        if ((*it)->Update()) {
            it = m_ActivePlaces.erase(it);
            --m_nBusyCount;
        } else {
            ++it;
        }
    }
}

void GlimmManager::DrawGlimms()
{
    IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
    for (const std::unique_ptr<Glimm>& glimm : m_OwnedGlimms) {
        if (!glimm->IsVisible())
            continue;
        GeomObject* body = glimm->GetBody();
        body->SetVisible(true, true);
        for (int mesh = 0; mesh < body->GetMeshCount(); ++mesh)
            body->DrawMesh(device, mesh, 0);
        body->SetVisible(false, true);
    }
}
