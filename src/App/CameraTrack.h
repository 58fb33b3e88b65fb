// A tour camera's track: its keyframed matrix animation, keys {time, matrix} whose fourth
// row is the key's position. The first key is key 0, the last key n-1 (key 0 for a track
// of one key).
#pragma once

#include "Engine/Scene/Object.h"
#include "Platform/D3DX9Math.h"

#include <cmath>

namespace CameraTrack {

inline int LastKeyIndex(const Object& camera)
{
    const int count = camera.GetAnimationKeyCount();
    return count >= 2 ? count - 1 : 0;
}

inline D3DXMATRIX FirstKeyMatrix(const Object& camera)
{
    return camera.GetAnimationKey(0).matrix;
}

inline D3DXMATRIX LastKeyMatrix(const Object& camera)
{
    return camera.GetAnimationKey(LastKeyIndex(camera)).matrix;
}

inline D3DXVECTOR3 Position(const D3DXMATRIX& matrix)
{
    return {matrix._41, matrix._42, matrix._43};
}

inline D3DXVECTOR3 KeyPosition(const Object& camera, int index)
{
    return Position(camera.GetAnimationKey(index).matrix);
}

// The distance along the keys' positions; 0 for one key.
inline float Length(const Object& camera)
{
    float length = 0.0f;
    for (int i = 1; i < camera.GetAnimationKeyCount(); ++i) {
        const D3DXVECTOR3 step = KeyPosition(camera, i) - KeyPosition(camera, i - 1);
        length += D3DXVec3Length(&step);
    }
    return length;
}

// Seconds from the track's start time to its end time.
inline float Duration(const Object& camera)
{
    return static_cast<float>(camera.GetAnimationTimeEnd() - camera.GetAnimationTimeStart()) * 0.001f;
}

} // namespace CameraTrack
