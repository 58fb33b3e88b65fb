// GlimmHome: a character's home with a door. Its paths lead in and out; one runs at a
// time, and the home rests a while after each flight.
#pragma once

#include "App/GlimmPathAction.h"
#include "App/RandomPicker.h"

#include <memory>
#include <vector>

class GlimmHome : public GlimmPlace {
public:
    // The rest after a flight, in seconds; a new home has rested 5 of them.
    static constexpr float kCooldownSeconds = 15.0f;
    static constexpr float kCooldownAtConstruction = 5.0f;

    GlimmHome();

    // The home owns its paths.
    void AddPath(std::unique_ptr<GlimmPathAction> path);

    bool Start(Glimm* glimm) override;
    bool Update() override;
    void RegisterTuning(const std::string& prefix, TuningControl& tuning) override;
    void FrameUpdate() override;
    // The first path's name; empty for a home without paths.
    std::string GetName() override;

    const std::vector<GlimmPathAction*>& GetPaths() const { return m_Paths.GetItems(); }
    GlimmPathAction* GetActivePath() const { return m_pActivePath; }
    bool IsBusy() const { return m_bBusy; }

private:
    CRandomPicker<GlimmPathAction*> m_Paths;
    std::vector<std::unique_ptr<GlimmPathAction>> m_OwnedPaths;
    GlimmPathAction* m_pActivePath = nullptr;
    bool m_bBusy = false;
    CLocalTimer m_Cooldown;
};
