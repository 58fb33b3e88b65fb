// DXUtil::ProjectToScreen: a world point through the cached view and projection.
#include "Engine/Graphics/DXUtil.h"

#include "Engine/Graphics/DeviceManager.h"

namespace DXUtil {

// x and y are pixels within the viewport's size; z is the clip-space depth before division by w,
// which DrawLabels tests to drop points not in front of the near plane.
D3DXVECTOR3 ProjectToScreen(const D3DXVECTOR3& point)
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    D3DVIEWPORT9 viewport{};
    manager.GetDevice()->GetViewport(&viewport);

    const D3DXMATRIX view(*manager.GetTransform(D3DTS_VIEW));
    const D3DXMATRIX projection(*manager.GetTransform(D3DTS_PROJECTION));
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);

    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &point, &viewProjection);
    const float width = static_cast<float>(viewport.Width);
    const float height = static_cast<float>(viewport.Height);
    // Screen y grows downwards, so y is flipped: 1 becomes 0 and -1 the full height.
    return D3DXVECTOR3((clip.x / clip.w * 0.5f + 0.5f) * width, (0.5f - clip.y / clip.w * 0.5f) * height,
                       clip.z);
}

} // namespace DXUtil
