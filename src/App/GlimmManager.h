// GlimmManager: decides which winged characters are shown where. It owns every character
// and every place, keeps the tuned number of characters busy by offering idle characters
// to least-used places, retires places that have finished, and draws the characters'
// bodies at its own point of the frame. Main thread only.
#pragma once

#include "App/Glimm.h"
#include "App/GlimmPlace.h"
#include "App/RandomPicker.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GlimmManager {
public:
    // Draws of a place per frame: nine are asked, the tenth only counts a use.
    static constexpr int kPlaceDraws = 10;

    GlimmManager() = default;
    ~GlimmManager();
    GlimmManager(const GlimmManager&) = delete;
    GlimmManager& operator=(const GlimmManager&) = delete;

    void AddPlace(std::unique_ptr<GlimmPlace> place);
    void AddGlimm(std::unique_ptr<Glimm> glimm);
    void RegisterTuning(const std::string& prefix, TuningControl& tuning);
    // At most one character starts per call; then finished places are retired and every
    // place gets its frame.
    void Update();
    // The bodies of the shown characters, drawn here and hidden again from the scene's pass.
    void DrawGlimms();

    CRandomPicker<GlimmPlace*>& GetPlaces() { return m_Places; }
    CRandomPicker<Glimm*>& GetGlimms() { return m_Glimms; }
    int32_t GetBusyCount() const { return m_nBusyCount; }
    int32_t GetNumGlimms() const { return m_nNumGlimms; }
    const std::vector<GlimmPlace*>& GetActivePlaces() const { return m_ActivePlaces; }

private:
    // A hidden character drawn least-used; null when every character is shown.
    Glimm* PickHiddenGlimm();
    // The place that took the character, or null after the draws ran out.
    GlimmPlace* OfferToPlaces(Glimm* glimm);
    void RetireFinishedPlaces();

    CRandomPicker<GlimmPlace*> m_Places;
    CRandomPicker<Glimm*> m_Glimms;
    int32_t m_nBusyCount = 0;
    int32_t m_nNumGlimms = 3;
    // The places that accepted a character, in start order.
    std::vector<GlimmPlace*> m_ActivePlaces;
    std::vector<std::unique_ptr<GlimmPlace>> m_OwnedPlaces;
    std::vector<std::unique_ptr<Glimm>> m_OwnedGlimms;
    TuningControl* m_pTuning = nullptr;
};
