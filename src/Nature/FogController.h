// The fog colour (and a fog density) for where the camera looks. Eight points around
// the horizon, one every 45 degrees of heading from the start angle, carry a colour and
// a density; the value for a heading is interpolated between the two points on either
// side. Two bands take over when the camera looks far up (the high band) or far down
// (the low band): past a band's minimum pitch its value fades in, past its maximum it
// replaces the horizon's value.
//
// Angles are radians; headings and point angles lie in [0, 2 pi]. The camera's pitch is
// negative when it looks up (scene z up). Main thread only.
#pragma once

#include "Platform/D3DX9Math.h"

#include <string>
#include <vector>

class Camera;
class TuningControl;

class FogController {
public:
    static constexpr float kTwoPi = 6.2831855f;
    static constexpr float kQuarterPi = 0.7853982f;
    static constexpr size_t kPointCount = 8;
    static constexpr unsigned kDegreesBetweenPoints = 45;

    struct TFogPoint {
        float angle = 0.0f;
        D3DXCOLOR color{0.0f, 0.0f, 0.0f, 0.0f};
        float density = 0.0f;
    };

    // Eight points (values in degrees): prefix + ".StartAngle", ".Points.<d>.R", ".G",
    // ".B", ".Density" for d = 0, 45, ..., 315, then the bands ".HorizHiAngle." and
    // ".HorizLowAngle." with "MinAngle", "MaxAngle", "Color.R", "Color.G", "Color.B" and
    // "Density". Each handler runs at once and on every change.
    void RegisterTuning(TuningControl& tuning, const std::string& prefix);

    // Re-spreads every point from the new heading of point 0.
    void SetStartAngle(float radians);
    // The point's heading is radians past the start angle. An index beyond the points is ignored.
    void SetPoint(size_t index, float radians, const D3DXCOLOR& color, float density);
    void AddPoint(float radians, const D3DXCOLOR& color, float density);
    void SetHighBand(float minimum, float maximum, const D3DXCOLOR& color);
    void SetLowBand(float minimum, float maximum, const D3DXCOLOR& color);
    void SetHighBandDensity(float density) { m_fHighBandDensity = density; }
    void SetLowBandDensity(float density) { m_fLowBandDensity = density; }

    // Not owned; replaced whenever the application switches cameras.
    void SetCamera(Camera* camera) { m_pCamera = camera; }

    // The value for the camera's view; without a camera the last value (zero at first).
    void GetColor(D3DXCOLOR& color);
    float GetDensity();
    void GetHeadingPitch(float& heading, float& pitch) const;
    // The value for a heading and pitch, kept as the last value.
    void Evaluate(float heading, float pitch);

    const std::vector<TFogPoint>& GetPoints() const { return m_Points; }
    float GetStartAngle() const { return m_fStartAngle; }

private:
    void EvaluateForCamera();
    // The points on either side of the heading; false with fewer than two points.
    bool FindSector(float heading, size_t& from, size_t& to) const;
    void RegisterPoint(TuningControl& tuning, const std::string& prefix, size_t index);

    std::vector<TFogPoint> m_Points;
    float m_fLowBandMinimum = 0.0f;
    float m_fHighBandMinimum = 0.0f;
    float m_fLowBandMaximum = 0.0f;
    D3DXCOLOR m_LowBandColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_fLowBandDensity = 0.0f;
    float m_fHighBandMaximum = 0.0f;
    D3DXCOLOR m_HighBandColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_fHighBandDensity = 0.0f;
    Camera* m_pCamera = nullptr;
    D3DXCOLOR m_ResultColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_fResultDensity = 0.0f;
    float m_fStartAngle = 0.0f;
};
