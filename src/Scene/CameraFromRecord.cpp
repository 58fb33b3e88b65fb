// Building a camera from its scene-pack record.
#include "Engine/Scene/Camera.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include "Scene.pb.h"

#include <algorithm>
#include <cmath>

Camera::Camera(const ScenePack::Camera& record)
    : Object(record.object()), m_FadeTimer(-1.0f, 0.0, GetGlobalTimer())
{
    SetDefaults();
    D3DXMATRIX projection;
    D3DXMatrixIdentity(&projection);
    const ScenePack::Matrix& values = record.projectionmatrix();
    const int count = std::min(values.values_size(), 16);
    // Missing values stay identity and extra ones are ignored. An empty matrix therefore reads as
    // an orthographic view, 2 by 2 in size, with depth from 0 to 1.
    for (int i = 0; i < count; ++i)
        projection.m[i / 4][i % 4] = values.values(i);
    if (!SetProjectionFromMatrix(projection))
        LogPrintf("ERROR: camera %s has an unusable projection matrix, using the default projection\n",
                  m_Name.c_str());
}

bool Camera::SetProjectionFromMatrix(const D3DXMATRIX& p)
{
    // This element is 1 in an orthographic projection and 0 in a perspective one.
    const bool orthographic = p._44 > 0.0f;
    // Each value below divides by one of these; a pack may hold anything.
    const bool readable = p._11 != 0.0f && p._22 != 0.0f && p._33 != 0.0f && (orthographic || p._33 != 1.0f);
    if (!readable) {
        SetDefaults();
        UpdateProjection();
        return false;
    }
    m_fAspectRatio = p._22 / p._11;
    m_bOrthographic = orthographic;
    if (orthographic) {
        m_fOrthoWidth = 2.0f / p._11;
        m_fOrthoHeight = 2.0f / p._22;
        m_fNearPlane = -p._43 / p._33;
        m_fFarPlane = 1.0f / p._33 + m_fNearPlane;
    } else {
        m_fOrthoWidth = 0.0f;
        m_fOrthoHeight = 0.0f;
        // Inverts _33 = f / (f - n) and _43 = -n * f / (f - n). For 1.01 and -1.01, far is -1.01 /
        // -0.01 = 101 and near is (1 - 1 / 1.01) * 101 = 1.
        m_fFarPlane = p._43 / (1.0f - p._33);
        m_fNearPlane = (1.0f - 1.0f / p._33) * m_fFarPlane;
    }
    m_fFieldOfView = 2.0f * std::atan(1.0f / p._22);
    // The angle just read is already the vertical one; with the mode on, UpdateProjection would
    // convert it again.
    m_bHorizontalFovMode = false;
    UpdateProjection();
    return true;
}
