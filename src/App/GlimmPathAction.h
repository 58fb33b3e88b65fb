// GlimmPathAction: a flight along an animated path object. A free path flies the character
// from one end to the other; a path of a home leads between the open air and the home's
// door, so the character takes off from or lands at the home, with the door opening and
// closing and the home's darkness on the character near it.
#pragma once

#include "App/GlimmPlace.h"

#include <cstdint>

class GeomObject;
class Object;

class GlimmPathAction : public GlimmPlace {
public:
    static constexpr float kDoorSpeed = 0.3f;

    // Constructing a path also lets the flight timer stand at 10 seconds.
    GlimmPathAction(Object* path, bool withHome);
    ~GlimmPathAction() override;

    bool Start(Glimm* glimm) override;
    bool Update() override;
    void RegisterTuning(const std::string& prefix, TuningControl& tuning) override;
    // Near the home the character takes the home's fog colour.
    void FrameUpdate() override;
    std::string GetName() override;

    void SetDoor(Object* door) { m_pDoor = door; }
    void SetShadowBox(Object* shadowBox) { m_pShadowBox = shadowBox; }
    Object* GetPath() const { return m_pPath; }
    bool IsBusy() const { return m_bBusy; }
    float GetFogAmount() const { return m_FogColor[kAlpha]; }

private:
    enum Channel { kRed, kGreen, kBlue, kAlpha };

    void Launch(bool outward);
    // The path's animation from its first to its last key, once, at the fly speed.
    void FlyPath();
    void ArriveHome();
    void LeaveHome();
    // The fog colour by the colour rule onto the character's body and hair.
    void ApplyFogColor();
    float FirstKeySeconds() const;
    float LastKeySeconds() const;

    bool m_bWithHome;
    Glimm* m_pGlimm = nullptr;
    Object* m_pPath;
    Object* m_pDoor = nullptr;
    Object* m_pShadowBox = nullptr;
    float m_fHomeFogStart = 0.0f;
    float m_fHomeFogEnd = 0.0f;
    // r, g, b, then the fog amount: 1 leaves the character's colours, 0 shows the fog colour.
    float m_FogColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool m_bBusy = false;
    float m_fFlySpeed = 0.0f;
    float m_fDoorSpeed = kDoorSpeed;
    TuningControl* m_pTuning = nullptr;
};

// Opens (forward) or closes (reversed) a home's door: its whole animation, once.
void MoveDoor(Object* door, bool close, float speed);
