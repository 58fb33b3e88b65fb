// A few travelling sine waves over the first mesh of a geometry object: each update may
// start a wave, fades the waves in and out over their lives, drops a finished one, and
// writes the summed heights and the normals they give into the mesh's vertex range.
// Waves start with amplitude 0: until their owner raises it the field flattens the mesh
// into the plane z = 0 with upward normals. Main thread only.
#pragma once

#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3DX9Math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CTimer;
class Object;

class WaterWaveField {
public:
    static constexpr size_t kMaxSources = 4;
    static constexpr int kNoiseSize = 30;
    static constexpr int kNoNeighbour = -1;

    struct VertexRecord {
        D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 normal{0.0f, 0.0f, 1.0f};
        float height = 0.0f;
        std::array<int, 2> neighbours{kNoNeighbour, kNoNeighbour};
    };

    struct WaveSource {
        explicit WaveSource(CTimer* clock);
        CLocalTimer timer;
        float lifeTime = 0.0f;
        float fade = 1.0f;
        float amplitude = 0.0f;
        float phaseSpeed = 0.0f;
        float wavelength = 1.0f;
        D3DXVECTOR3 direction{1.0f, 0.0f, 0.0f};
        // Drawn at creation with the noise table made from them; the height does not
        // read them.
        float noiseOffset = 0.0f;
        float noiseFrequency = 0.0f;
        float noiseValue = 0.0f;
        std::array<float, kNoiseSize * kNoiseSize> noise{};
    };

    // The waves' timers run on `clock` (the global timer when null).
    explicit WaterWaveField(CTimer* clock = nullptr);

    // Nothing for an object that is no geometry object, or whose first mesh has no
    // vertices or no indices.
    void Update(Object& object);

    const std::vector<VertexRecord>& GetVertices() const { return m_Vertices; }
    const std::vector<WaveSource>& GetSources() const { return m_Sources; }
    std::vector<WaveSource>& GetSources() { return m_Sources; }

private:
    bool BuildVertices(Object& object);
    void UpdateSources();
    void AddSource();
    void SumHeights();
    void ComputeNormals();
    void WriteVertices(Object& object) const;

    CTimer* m_pClock;
    bool m_bBuilt = false;
    std::vector<VertexRecord> m_Vertices;
    std::vector<WaveSource> m_Sources;
};
