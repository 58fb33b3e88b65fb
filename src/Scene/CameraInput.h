// What the steered cameras read from the keyboard alike, and the vector helpers their
// steering uses.
#pragma once

#include "Engine/Scene/ControlledCameraState.h"
#include "Platform/D3DX9Math.h"
#include "Platform/Win32.h"

#include <array>

namespace CameraInput {

inline bool KeyDown(int virtualKey)
{
    return (static_cast<unsigned short>(GetKeyState(virtualKey)) & 0x8000u) != 0;
}

// The state keys: a digit with Ctrl saves that state, with Shift forgets it, alone
// restores it.
template <typename Save, typename Restore>
void HandleStateKeys(std::array<ControlledCameraState, kControlledCameraStateCount>& states, Save save,
                     Restore restore)
{
    for (int i = 0; i < kControlledCameraStateCount; ++i) {
        if (!KeyDown('0' + i))
            continue;
        if (KeyDown(VK_CONTROL))
            save(i);
        else if (KeyDown(VK_SHIFT))
            states[i].valid = 0;
        else
            restore(i);
    }
}

inline D3DXVECTOR3 Normalized(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 result;
    D3DXVec3Normalize(&result, &v);
    return result;
}

inline D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 result;
    D3DXVec3Cross(&result, &a, &b);
    return result;
}

} // namespace CameraInput
