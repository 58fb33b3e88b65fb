// GlimmStatic: a spot where a character stands for a while. It is only taken, and only
// given up, while the camera cannot see it, so nobody sees a character appear or vanish.
#pragma once

#include "App/GlimmPlace.h"

class Object;

class GlimmStatic : public GlimmPlace {
public:
    // How far outside the view the spot must lie: a character standing there fits in it.
    static constexpr float kHiddenMargin = 20.0f;

    explicit GlimmStatic(Object* spot);
    ~GlimmStatic() override;

    bool Start(Glimm* glimm) override;
    bool Update() override;
    void RegisterTuning(const std::string& prefix, TuningControl& tuning) override;
    std::string GetName() override;

    bool IsBusy() const { return m_bBusy; }
    Glimm* GetGlimm() const { return m_pGlimm; }

private:
    bool IsHidden() const;

    bool m_bBusy = false;
    Object* m_pSpot;
    // Runs backwards: the seconds of showing that are left.
    CLocalTimer m_Countdown;
    Glimm* m_pGlimm = nullptr;
    float m_fShowTimeFrom = 0.0f;
    float m_fShowTimeTo = 0.0f;
    TuningControl* m_pTuning = nullptr;
};
