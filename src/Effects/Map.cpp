/*
 * Keeps the run-time state of one texture map: its frame textures, a clock that picks the current
 * frame, and a second clock that drives a scrolling, turning texture matrix. UpdateTransform
 * rebuilds the matrix from the animation clock and raises m_bChanged, as several setters do;
 * NeedsUpdate then reports whether the state has to be sent on. Both clocks run off the global
 * timer but are set separately, so a change of frame timing leaves the matrix animation alone.
 */
#include "Engine/Effects/Map.h"

#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Win32/Random.h"

#include <cmath>

// Only the speeds are scaled, so a factor of 0 stops the motion but keeps the centre and the
// scale.
MapAnimation MapAnimation::operator*(float factor) const
{
    MapAnimation scaled = *this;
    scaled.rotationSpeed *= factor;
    scaled.scrollSpeedU *= factor;
    scaled.scrollSpeedV *= factor;
    return scaled;
}

Map::Map() : m_FrameClock(1.0f, 0.0, GetGlobalTimer()), m_AnimationClock(1.0f, 0.0, GetGlobalTimer())
{
    for (float& value : m_ExtraParameters.middle)
        value = float(crt::rand()) / float(crt::RAND_MAX_VALUE) * 1000.0f;
    D3DXMatrixIdentity(&m_TextureMatrix);
}

int Map::GetFrameIndex()
{
    // A fixed frame wins over the clock and is returned without a range check; GetTexture makes
    // that check.
    if (m_FixedFrame >= 0)
        return m_FixedFrame;
    if (m_FrameRate <= 0.0f || m_Frames.empty())
        return 0;
    // Before the clock reaches 0 (a frame delay) the first frame shows.
    const double position = double(m_FrameRate) * m_FrameClock.GetTime() + m_FrameOffset;
    if (position < 1.0)
        return 0;
    // At 10 frames a second, 2.35 seconds and no offset, the position is 23.5; with 8 frames, 23 %
    // 8 shows frame 7.
    return int(uint64_t(position) % m_Frames.size());
}

void Map::SetFrameRate(float rate)
{
    m_FrameOffset = 0.0f;
    m_FrameClock.SetTime(0.0f);
    m_FrameRate = rate;
}

void Map::ChangeFrameRate(float rate)
{
    // The frames already played move into the offset before the clock restarts, so the picture
    // does not jump: 2 seconds at 10 a second leave 20. This needs the old rate, so the new one is
    // stored last.
    m_FrameOffset += float(m_FrameRate * m_FrameClock.GetTime());
    m_FrameClock.SetTime(0.0f);
    m_FrameRate = rate;
}

void Map::SetFrameDelay(float seconds)
{
    // SetFrameRate and ChangeFrameRate both reset this clock, so a delay has to be set after them.
    m_FrameClock.SetTime(-seconds);
}

void Map::SetAnimation(const MapAnimation& animation, float startTime)
{
    m_bAnimated = true;
    m_AnimationClock.SetTime(startTime);
    m_Animation = animation;
    m_Angle = m_CenterU = m_CenterV = m_ScrollU = m_ScrollV = 0.0f;
    m_ScaleU = m_ScaleV = 1.0f;
    D3DXMatrixIdentity(&m_TextureMatrix);
    m_bChanged = true;
}

void Map::SetExtraParameters(const MapExtraParameters& parameters)
{
    m_ExtraParameters = parameters;
    m_bExtraParameters = true;
}

void Map::AddTexture(IDirect3DTexture9* texture)
{
    m_Frames.push_back(texture);
    m_bChanged = true;
}

void Map::ClearTextures()
{
    m_Frames.clear();
    m_bChanged = true;
}

void Map::SetAddressModes(DWORD u, DWORD v)
{
    m_AddressU = u;
    m_AddressV = v;
    m_bChanged = true;
}

void Map::ResetTexCoordIndex()
{
    m_TexCoordIndex = 0;
    m_bChanged = true;
}

void Map::SetScrollOffset(float u, float v)
{
    m_ScrollOffsetU = u;
    m_ScrollOffsetV = v;
}

void Map::SetScale(float u, float v)
{
    m_BaseScaleU = u;
    m_BaseScaleV = v;
}

DWORD Map::GetTransformFlags() const
{
    return m_Frames.empty() || !m_bAnimated ? D3DTTFF_DISABLE : D3DTTFF_COUNT2;
}

IDirect3DBaseTexture9* Map::GetTexture()
{
    const int index = GetFrameIndex();
    if (index < 0 || size_t(index) >= m_Frames.size())
        return nullptr;
    return m_Frames[size_t(index)];
}

IDirect3DTexture9* Map::GetFirstTexture() const
{
    return m_Frames.empty() ? nullptr : m_Frames.front();
}

bool Map::NeedsUpdate()
{
    // A map with a frame rate or a fixed frame reports true on each call and leaves m_bChanged as
    // it is. Otherwise the call uses the flag up, and the next one returns false until something
    // changes.
    if ((m_FrameRate > 0.0f || m_FixedFrame >= 0) && !m_Frames.empty())
        return true;
    const bool changed = m_bChanged;
    m_bChanged = false;
    return changed;
}

void Map::UpdateTransform()
{
    if (m_Frames.empty() || !m_bAnimated)
        return;
    const float t = float(m_AnimationClock.GetTime());
    m_Angle = t * m_Animation.rotationSpeed;
    m_CenterU = m_Animation.centerU;
    m_CenterV = m_Animation.centerV;
    m_ScrollU = t * m_Animation.scrollSpeedU;
    m_ScrollV = t * m_Animation.scrollSpeedV;
    m_ScaleU = m_Animation.scaleU;
    m_ScaleV = m_Animation.scaleV;

    const D3DXVECTOR3 scaling(m_BaseScaleU * m_ScaleU, m_BaseScaleV * m_ScaleV, 0.0f);
    const D3DXVECTOR3 center(m_CenterU, m_CenterV, 0.0f);
    // A turn about the z axis as a quaternion, hence the half angle: 90 degrees gives (0, 0,
    // 0.707, 0.707). The scaling gets no centre of its own and works about the texture origin.
    const D3DXQUATERNION rotation(0.0f, 0.0f, std::sin(m_Angle / 2), std::cos(m_Angle / 2));
    const D3DXVECTOR3 translation(m_ScrollOffsetU + m_ScrollU, m_ScrollOffsetV + m_ScrollV, 0.0f);
    D3DXMatrixTransformation(&m_TextureMatrix, nullptr, nullptr, &scaling, &center, &rotation, &translation);
    // Two-component texture coordinates take their translation from the third row.
    m_TextureMatrix._31 = m_TextureMatrix._41;
    m_TextureMatrix._32 = m_TextureMatrix._42;
    m_bChanged = true;
}
