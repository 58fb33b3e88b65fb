// Displaces the vertices of a geometry object's meshes by noise around their rest
// positions (taken when the modifier first runs), optionally weighted so that the vertices
// farthest from the mesh origin move most, and faded out with the distance from the noise
// camera. Does nothing for other objects, while the time stands still, and beyond the far
// fade distance (the vertices keep their last positions).
//
// The meshes are switched to dynamic vertex ranges for good. Main thread only.
#pragma once

#include "Engine/Scene/ObjectModifier.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3DX9Math.h"

#include <vector>

class Object;

class MaxNoiseModifier : public ObjectModifier {
public:
    MaxNoiseModifier();

    // A change of phase or weighting builds the vertex records anew.
    void SetParameters(float scale, float speed, float phase, const D3DXVECTOR3& strength, bool weighted);
    void SetScale(float scale) { m_fScale = scale; }
    void SetSpeed(float speed) { m_fSpeed = speed; }
    void SetStrength(const D3DXVECTOR3& strength) { m_Strength = strength; }
    void SetPhase(float phase);
    void SetWeighted(bool weighted);
    void SetDistanceFade(bool on, float nearDistance, float farDistance);
    void SetDrift(const D3DXVECTOR3& drift, float factor);

    void Apply(Object* object) override;

    // The camera the distance fade measures from; set by the scene once a frame.
    static void SetCamera(Object* camera);
    static Object* GetCamera();

private:
    struct VertexRecord {
        float x, y, z;
        float distance;
        float weight;
    };

    void Prepare(Object* object);
    // 1 without fade; 0 < w <= 1 inside the fade; negative when the object is too far (or
    // there is no camera to measure from).
    float FadeWeight(Object* object) const;

    float m_fScale = 1.0f;
    float m_fSpeed = 1.0f;
    float m_fPhase = 0.0f;
    D3DXVECTOR3 m_Strength{0.0f, 0.0f, 0.0f};
    std::vector<std::vector<VertexRecord>> m_VertexRecords;
    std::vector<std::vector<D3DXVECTOR3>> m_RestPositions;
    bool m_bPrepared = false;
    bool m_bWeighted = false;
    float m_fNoiseTime = 0.0f;
    CLocalTimer m_Timer;
    bool m_bDistanceFade = false;
    float m_fFadeNear = 0.0f;
    float m_fFadeFar = 100.0f;
    float m_fLastTime = 0.0f;
    D3DXVECTOR3 m_NoiseOffset{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_OffsetDrift{0.0f, 0.0f, 0.0f};
    float m_fDriftFactor = 0.0f;
};
