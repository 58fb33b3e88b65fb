/*
 * Turns Perlin noise into an animated three-component value that modifiers apply to objects.
 * SetAmplitude or SetRange chooses how the noise is scaled, SetSpeed drives one timer per axis,
 * and SetFactor sets or fades an overall strength. Sample brings these together: it reads the
 * timers and the scaled position, maps the noise, advances the fade and returns the product. The
 * fade moves only when Sample is called.
 */
#include "Engine/Scene/NoiseCoord.h"

#include "Engine/Scene/PerlinNoise.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <cmath>

namespace {

// The smallest normal float marks a time offset not yet taken from the setting.
constexpr float kOffsetNotTaken = 1.1754944e-38f;
constexpr float kEnableLimit = 1e-6f;
constexpr float kImmediateFade = 1.1920929e-7f;

// One result shared by all instances: the next Sample on any of them overwrites it, so a caller
// that needs the value longer must copy it.
D3DXVECTOR3 g_Sample{0.0f, 0.0f, 0.0f};

} // namespace

CNoiseCoord::CNoiseCoord()
    : m_TimerX(1.0f, 0.0, GetGlobalTimer()), m_TimerY(1.0f, 0.0, GetGlobalTimer()),
      m_TimerZ(1.0f, 0.0, GetGlobalTimer()), m_TimeOffset(kOffsetNotTaken, kOffsetNotTaken, kOffsetNotTaken),
      m_FactorFadeTimer(1.0f, 0.0, GetGlobalTimer())
{
}

void CNoiseCoord::SetSpeed(float x, float y, float z)
{
    m_TimerX.SetSpeed(x);
    m_TimerY.SetSpeed(y);
    m_TimerZ.SetSpeed(z);
}

D3DXVECTOR3 CNoiseCoord::GetSpeed()
{
    return D3DXVECTOR3(m_TimerX.GetSpeed(), m_TimerY.GetSpeed(), m_TimerZ.GetSpeed());
}

void CNoiseCoord::SetAmplitude(const D3DXVECTOR3& amplitude)
{
    // Signed noise is multiplied by the amplitude, so an amplitude of 2 turns noise of -0.5 into
    // -1. Axes are only switched on here; one that is already on with amplitude 0 yields 0.
    m_bSigned = true;
    m_bRangeMode = false;
    m_Amplitude = amplitude;
    const float values[3] = {amplitude.x, amplitude.y, amplitude.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(values[axis]) > kEnableLimit)
            m_bAxisEnabled[axis] = true;
    }
}

void CNoiseCoord::SetRange(const D3DXVECTOR3& high, const D3DXVECTOR3& low)
{
    // Noise is first moved from -1..1 to 0..1 and then spread between low and high. With low 2 and
    // high 6, noise of 0.5 becomes 0.75 and gives 5.
    m_bSigned = false;
    m_bRangeMode = true;
    // The high end shares its field with the amplitude, so the last of SetRange and SetAmplitude
    // decides what the field means.
    m_Amplitude = high;
    m_RangeLow = low;
    const float highs[3] = {high.x, high.y, high.z};
    const float lows[3] = {low.x, low.y, low.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(highs[axis]) > kEnableLimit || std::fabs(lows[axis]) > kEnableLimit)
            m_bAxisEnabled[axis] = true;
    }
}

void CNoiseCoord::GetRange(D3DXVECTOR3* low, D3DXVECTOR3* high) const
{
    *low = m_RangeLow;
    *high = m_Amplitude;
}

void CNoiseCoord::SetFactor(float value, float seconds)
{
    // Tiny and negative durations must not reach the division below.
    if (seconds < kImmediateFade) {
        m_fFactor = value;
        return;
    }
    // Starts from the factor Sample last computed, so a new fade begun during another one
    // continues without a jump.
    m_fFactorFadeStart = m_fFactor;
    m_fFactorFadeTarget = value;
    m_bFactorFading = true;
    m_FactorFadeTimer.SetTime(0.0f);
    // The timer runs from 0 to 1 over the fade: 4 seconds give a speed of 0.25.
    m_FactorFadeTimer.SetSpeed(1.0f / seconds);
}

const D3DXVECTOR3& CNoiseCoord::Sample()
{
    // Testing x alone is enough, since the constructor marks all three components together. The
    // setting is read on the first Sample and not again once a real offset is in place.
    if (m_TimeOffset.x == kOffsetNotTaken)
        m_TimeOffset = m_OffsetSetting;
    const float tx = float(m_TimerX.GetTime()) + m_TimeOffset.x;
    const float ty = float(m_TimerY.GetTime()) + m_TimeOffset.y;
    const float tz = float(m_TimerZ.GetTime()) + m_TimeOffset.z;
    const float X = m_Position.x * m_PositionScale.x;
    const float Y = m_Position.y * m_PositionScale.y;
    const float Z = m_Position.z * m_PositionScale.z;

    // Each axis uses the two other coordinates and puts its time in a different argument, so the
    // three values do not simply repeat one another.
    float n[3] = {m_bAxisEnabled[0] ? PerlinNoise(Y, Z, tx) : 0.0f,
                  m_bAxisEnabled[1] ? PerlinNoise(X, ty, Z) : 0.0f,
                  m_bAxisEnabled[2] ? PerlinNoise(tz, X, Y) : 0.0f};
    if (!m_bSigned) {
        for (float& value : n)
            value = (value + 1.0f) * 0.5f;
    }
    const float high[3] = {m_Amplitude.x, m_Amplitude.y, m_Amplitude.z};
    const float low[3] = {m_RangeLow.x, m_RangeLow.y, m_RangeLow.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (!m_bAxisEnabled[axis])
            continue;
        n[axis] = m_bRangeMode ? low[axis] + (high[axis] - low[axis]) * n[axis] : n[axis] * high[axis];
    }

    if (m_bFactorFading) {
        const float t = float(m_FactorFadeTimer.GetTime());
        if (t < 1.0f) {
            m_fFactor = m_fFactorFadeStart + t * (m_fFactorFadeTarget - m_fFactorFadeStart);
        } else {
            // Past the end the target is stored exactly, whatever the last step was, and the timer
            // is no longer read.
            m_fFactor = m_fFactorFadeTarget;
            m_bFactorFading = false;
        }
    }
    g_Sample = D3DXVECTOR3(n[0], n[1], n[2]) * m_fFactor;
    return g_Sample;
}
