// Glimm: one winged character of the scene, built around the "Glimm_rootNN" hierarchy of
// the scene file. It shows and hides the character, plays its clips (take-off, flight
// loop, landing, four standing clips), switches its spark trails and tells its flight
// sound's owner when it starts and stops flying, and brings its body parts to life with
// noise modifiers whose strength is tuned per part. The places drive it; the manager
// owns it. Main thread only.
#pragma once

#include "Engine/Effects/Pass.h"
#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CNoiseCoord;
class CParticleSystem;
class GeomObject;
class Material;
class Object;
class ObjectModifier;
class SparkEmitter;
class TuningControl;

class Glimm {
public:
    // One noise modifier of a group: its tuning key, the modifier the object runs and its
    // noise settings.
    struct NoiseEntry {
        std::string key;
        std::shared_ptr<ObjectModifier> modifier;
        CNoiseCoord* noise = nullptr;
    };
    using NoiseGroup = std::vector<NoiseEntry>;
    // Told (character, true) when the character starts flying and (character, false)
    // when it stops or is hidden.
    using FlightCallback = std::function<void(Glimm*, bool)>;

    // The clip frames of the character's animation.
    static constexpr int kTakeOffFirstFrame = 2;
    static constexpr int kTakeOffLastFrame = 114;
    static constexpr int kFlightFirstFrame = 119;
    static constexpr int kFlightLastFrame = 150;
    static constexpr int kLandingFirstFrame = 155;
    static constexpr int kLandingLastFrame = 300;
    static constexpr int kWingsOnFrame = 87;
    static constexpr int kWingsOffFrame = 197;

    // The figure, body and hair the character needs; null when the root lacks it.
    static Object* FindFigure(Object* root);
    static GeomObject* FindBody(Object* root);
    static GeomObject* FindHair(Object* root);
    // Whether the root has all three.
    static bool HasParts(Object* root);

    // The root must have a figure, a body and a hair (HasParts).
    explicit Glimm(GeomObject* root);
    ~Glimm();
    Glimm(const Glimm&) = delete;
    Glimm& operator=(const Glimm&) = delete;

    // Shows or hides the character; hiding also drops the figure's clip callbacks and
    // stills every noise at once.
    void SetActive(bool on);
    // Back to the pose it was built in, turned half round about z when `turned`.
    void ResetPose(bool turned);
    void StartFlying();
    void TakeOff();
    void Land();
    void StartStanding();
    // Every noise modifier's factor, faded over `seconds` (at once under a microsecond).
    void SetNoiseFactor(float factor, float seconds);
    // `fn` runs once the take-off clip has (almost) reached its last frame.
    void AddTakeOffEndCallback(const std::function<void()>& fn);
    // `fn` runs a tenth of a second before the landing clip's last frame.
    void AddLandingEndCallback(const std::function<void()>& fn);
    // True while a one-shot clip (take-off or landing) plays on the hierarchy.
    bool IsPlayingClip() const;
    bool IsVisible() const;

    // Strength and frequency of every noise entry from prefix + ".Noise." + key + ".".
    void RegisterTuning(const std::string& prefix, TuningControl& tuning);
    // One spark emitter, owned by the system, for every part named "...emitter..." or
    // "...Emitter..."; each starts switched off.
    void AttachEmitters(CParticleSystem* system);
    void SetFlightCallback(FlightCallback callback) { m_FlightCallback = std::move(callback); }
    const std::vector<SparkEmitter*>& GetSparkEmitters() const { return m_SparkEmitters; }

    GeomObject* GetRoot() const { return m_pRoot; }
    Object* GetFigure() const { return m_pFigure; }
    GeomObject* GetBody() const { return m_pBody; }
    GeomObject* GetHair() const { return m_pHair; }
    const D3DXMATRIX& GetInitialRootMatrix() const { return m_InitialRootMatrix; }
    bool IsLooping() const { return m_bLooping; }
    const std::map<std::string, NoiseGroup>& GetNoiseGroups() const { return m_NoiseGroups; }
    const EffectVariablePtr& GetSecondTexCoordsSwitch() const { return m_SecondTexCoords; }

private:
    void CopyBodyMaterials();
    void PrepareHair();
    void CreateNoiseGroups();
    void SetSecondTexCoords(bool on);
    // Key time of a clip frame in milliseconds and in seconds.
    float FrameMs(int frame) const;
    uint32_t RoundedFrameMs(int frame) const;
    float FrameSeconds(int frame) const;
    void SetGroupFactor(NoiseGroup& group, float factor, float seconds);
    void SwitchEmitters(bool on);
    void NotifyFlight(bool flying);

    D3DXMATRIXA16 m_InitialRootMatrix;
    GeomObject* m_pRoot = nullptr;
    Object* m_pFigure = nullptr;
    GeomObject* m_pBody = nullptr;
    GeomObject* m_pHair = nullptr;
    bool m_bLooping = false;
    std::vector<SparkEmitter*> m_SparkEmitters;
    std::map<std::string, NoiseGroup> m_NoiseGroups;
    NoiseGroup* m_pFly = nullptr;
    NoiseGroup* m_pStatic0 = nullptr;
    NoiseGroup* m_pStatic = nullptr;
    EffectVariablePtr m_SecondTexCoords;
    FlightCallback m_FlightCallback;
    // The body's own materials: its meshes point at them.
    std::vector<std::shared_ptr<Material>> m_BodyMaterials;
    TuningControl* m_pTuning = nullptr;
};
