// BirdFlock: clones of a bird model flying random flight paths across an area at a fixed
// start interval, each flight with its own random size, flapping while it climbs and
// gliding otherwise, fading in and out; drawn blended with the fog colour. Nothing in the
// scene application makes a flock yet: it stands ready for a scene with birds.
//
// The flock owns its birds (they are not registered with the scene) and their paths.
// Main thread only.
#pragma once

#include "App/FlightPath.h"
#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <memory>
#include <vector>

class GeomObject;
class Scene;

class BirdFlock {
public:
    struct Flight {
        std::unique_ptr<FlightPath> path;
        float startTime = 0.0f;
    };
    // One mesh-animation clip: its range and how it is played.
    struct Clip {
        uint32_t start = 0;
        uint32_t end = 0;
        float speed = 0.0f;
        int32_t repeat = 0;
    };

    BirdFlock();
    BirdFlock(const BirdFlock&) = delete;
    BirdFlock& operator=(const BirdFlock&) = delete;
    ~BirdFlock();

    // Makes clones "<template>BirdN" of the template up to `number` (materials copied
    // into the scene, vertices shared).
    void Create(GeomObject* templateObject, uint32_t number, Scene* scene);
    void SetClips(uint32_t flapStart, uint32_t flapEnd, uint32_t glideStart, uint32_t glideEnd);
    void SetInterval(float seconds) { m_fInterval = seconds; }
    void SetAnimationFactors(float flapFactor, float glideFactor);
    void SetFlight(float sizeFrom, float sizeTo, float speed, float stepLength, float tangentLength);
    void SetTransparentTime(float seconds) { m_fTransparentTime = seconds; }
    void SetArea(const D3DXVECTOR3& centre, float radius, float height);
    void AddBox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum);

    // Moves the flights to `time` (seconds); ends at most one finished flight and starts
    // the next when the interval has passed.
    void Update(float time);
    // The flying birds, blended, tinted with the fog colour while they fade.
    void Draw(Scene* scene);

    // The clip a bird of that size plays: flapping when `climbing`, else gliding.
    Clip ChooseClip(bool climbing, float size) const;

    const std::vector<GeomObject*>& GetBirds() const { return m_Birds; }
    const std::vector<float>& GetSizes() const { return m_Sizes; }
    const std::vector<Flight>& GetFlights() const { return m_Flights; }

private:
    // Returns true when the flight ended (the update stops there).
    bool MoveFlight(size_t index, float time);
    void StartFlight();
    void DrawBird(GeomObject& bird, const D3DXCOLOR& fog);

    std::vector<GeomObject*> m_Birds;
    std::vector<float> m_Sizes;
    std::vector<Flight> m_Flights;
    std::vector<FlightPath::Box> m_Boxes;
    D3DXVECTOR3 m_Centre{0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
    float m_fHeight = 0.0f;
    uint32_t m_Number = 0;
    float m_fLastStart = 0.0f;
    float m_fInterval = 0.0f;
    float m_fSizeFrom = 0.0f;
    float m_fSizeTo = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fStepLength = 0.0f;
    float m_fTangentLength = 0.0f;
    bool m_bCustomClips = false;
    uint32_t m_FlapStart = 0;
    uint32_t m_FlapEnd = 0;
    uint32_t m_GlideStart = 0;
    uint32_t m_GlideEnd = 0;
    float m_fFlapFactor = 1.0f;
    float m_fGlideFactor = 1.0f;
    float m_fTransparentTime = 3.0f;
};
