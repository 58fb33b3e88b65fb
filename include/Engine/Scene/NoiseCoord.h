// A sampler of three-dimensional noise: per axis a noise time (its own timer, whose speed
// is the noise speed) and a position, scaled into an amplitude or mapped into a range,
// times an overall factor that can fade linearly to a target.
//
// Only enabled axes are sampled; SetAmplitude and SetRange enable the axes they give a
// value above 1e-6 (and disable none). Main thread only.
#pragma once

#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3DX9Math.h"

class CNoiseCoord {
public:
    CNoiseCoord();

    void SetSpeed(float speed) { SetSpeed(speed, speed, speed); }
    void SetSpeed(const D3DXVECTOR3& speed) { SetSpeed(speed.x, speed.y, speed.z); }
    void SetSpeed(float x, float y, float z);
    D3DXVECTOR3 GetSpeed();

    void SetPosition(const D3DXVECTOR3& position) { m_Position = position; }
    void SetPositionScale(float scale) { m_PositionScale = D3DXVECTOR3(scale, scale, scale); }
    void SetPositionScale(const D3DXVECTOR3& scale) { m_PositionScale = scale; }
    D3DXVECTOR3 GetPositionScale() const { return m_PositionScale; }

    // Added to the noise times; taken at the first sample only.
    void SetOffset(float offset) { m_OffsetSetting = D3DXVECTOR3(offset, offset, offset); }
    void SetOffset(const D3DXVECTOR3& offset) { m_OffsetSetting = offset; }
    void SetOffset(float x, float y, float z) { m_OffsetSetting = D3DXVECTOR3(x, y, z); }

    // Signed noise times the amplitude.
    void SetAmplitude(float amplitude) { SetAmplitude(D3DXVECTOR3(amplitude, amplitude, amplitude)); }
    void SetAmplitude(float x, float y, float z) { SetAmplitude(D3DXVECTOR3(x, y, z)); }
    void SetAmplitude(const D3DXVECTOR3& amplitude);
    D3DXVECTOR3 GetAmplitude() const { return m_Amplitude; }
    // Noise in 0..1 mapped from low to high.
    void SetRange(const D3DXVECTOR3& high, const D3DXVECTOR3& low);
    void GetRange(D3DXVECTOR3* low, D3DXVECTOR3* high) const;

    // The overall factor: at once when `seconds` is (nearly) 0, else a linear fade over that
    // time (a running fade overrides a later immediate setting until it ends).
    void SetFactor(float value, float seconds);
    float GetFactor() const { return m_fFactor; }

    // The result lives in one process-wide record that the next sample overwrites.
    const D3DXVECTOR3& Sample();

private:
    CLocalTimer m_TimerX;
    CLocalTimer m_TimerY;
    CLocalTimer m_TimerZ;
    D3DXVECTOR3 m_TimeOffset;
    D3DXVECTOR3 m_Position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_PositionScale{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_OffsetSetting{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_Amplitude{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_RangeLow{0.0f, 0.0f, 0.0f};
    bool m_bSigned = true;
    bool m_bRangeMode = false;
    bool m_bAxisEnabled[3] = {false, false, false};
    float m_fFactor = 1.0f;
    bool m_bFactorFading = false;
    CLocalTimer m_FactorFadeTimer;
    float m_fFactorFadeStart = 0.0f;
    float m_fFactorFadeTarget = 0.0f;
};
