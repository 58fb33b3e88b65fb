// Butterflies: one swarm of clones of a butterfly template (an empty parent whose first
// child is the animated wing geometry). The clones cross an area one after another on
// random flight paths: each flight fades in, flaps at a random speed, wobbles with noise,
// banks into turns and fades out when it leaves the area. Clones are made when the number
// grows and never removed; lowering the number only limits how many fly at once.
//
// The clones belong to the scene; the swarm owns its paths and the clones' noise
// modifiers, which the clones point to: they keep their addresses for the swarm's life.
// Before the scene goes, Detach takes the modifiers off the clones. Main thread only.
#pragma once

#include "App/FlightPath.h"
#include "Platform/D3DX9Math.h"

#include <memory>
#include <vector>

class CNoiseTranslation;
class GeomObject;
class Object;
class Scene;

// The tuning every swarm shares (all but the colour).
struct ButterflySettings {
    float scale = 1.0f;
    uint32_t number = 2;
    D3DXVECTOR3 frequency{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 strength{1000.0f, 1000.0f, 1000.0f};
    float speedFrom = 3000.0f;
    float speedTo = 6000.0f;
    float intervalFrom = 5.0f;
    float intervalTo = 10.0f;
    float animationSpeedFrom = 2.0f;
    float animationSpeedTo = 4.0f;
    float transparentTime = 7.0f;
};

class Butterflies {
public:
    struct Flight {
        std::unique_ptr<FlightPath> path;
        float startTime = 0.0f;
    };

    Butterflies();
    Butterflies(Butterflies&&) noexcept;
    Butterflies& operator=(Butterflies&&) noexcept;
    ~Butterflies();

    // Takes the settings in their fixed order (scale, intervals, area, speeds, noise, wing
    // speeds, fade time) and makes the clones that are missing.
    void Configure(const ButterflySettings& settings, Scene* scene, Object* templateObject);
    void SetArea(const D3DXVECTOR3& centre, float radius, float height);
    void AddBox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum);
    // Makes clones "<template>_NN" up to `number`.
    void SetNumber(Scene* scene, Object* templateObject, uint32_t number);
    // Moves every flight to `time` (seconds), ends finished ones and starts at most one.
    void Update(float time);
    // Draws the wings of every flying clone, blended over what is there.
    void Draw();
    // The area on the debug overlay.
    void DrawArea();
    // Takes the noise modifiers off the clones, while the scene still holds them.
    void Detach();

    const std::vector<Object*>& GetClones() const { return m_Clones; }
    const std::vector<GeomObject*>& GetGeometryClones() const { return m_GeometryClones; }
    const std::vector<Flight>& GetFlights() const { return m_Flights; }
    const std::vector<std::unique_ptr<CNoiseTranslation>>& GetNoiseModifiers() const
    {
        return m_NoiseModifiers;
    }
    uint32_t GetNumber() const { return m_Number; }
    const D3DXMATRIX& GetScaleMatrix() const { return m_ScaleMatrix; }
    float GetTransparentTime() const { return m_fTransparentTime; }

private:
    void ApplyNoise();
    void StartWings(GeomObject* geometry) const;
    void MoveFlight(size_t index, float time);
    void StartFlight(float time);

    std::vector<std::unique_ptr<CNoiseTranslation>> m_NoiseModifiers;
    std::vector<Object*> m_Clones;
    std::vector<Flight> m_Flights;
    // Finished paths, flown again by later flights.
    std::vector<std::unique_ptr<FlightPath>> m_SparePaths;
    std::vector<FlightPath::Box> m_Boxes;
    D3DXVECTOR3 m_Centre{0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
    float m_fHeight = 0.0f;
    uint32_t m_Number = 0;
    float m_fLastStart;
    float m_fIntervalFrom = 0.0f;
    float m_fIntervalTo = 0.0f;
    float m_fNextInterval = 0.0f;
    D3DXMATRIX m_ScaleMatrix;
    float m_fSpeedFrom = 1.0f;
    float m_fSpeedTo = 1.0f;
    float m_fAnimationSpeedFrom = 0.0f;
    float m_fAnimationSpeedTo = 0.0f;
    float m_fTransparentTime = 0.0f;
    D3DXVECTOR3 m_Frequency{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_Strength{0.0f, 0.0f, 0.0f};
    std::vector<GeomObject*> m_GeometryClones;
};

// The byte (0..255) that an opacity in 0..1 gives the diffuse maps, truncated.
uint8_t OpacityByte(float opacity);
// Sets the Diffuse and DiffuseAlpha map values of every mesh material of the object.
void SetMapOpacity(GeomObject& object, uint8_t value);
