#include "Engine/Effects/ProjectionMap.h"

#include "Engine/Scene/Camera.h"

namespace {

Camera* g_pProjector = nullptr;
Camera* g_pProjectionMapCamera = nullptr;

} // namespace

void ProjectionMap::SetProjectionSize(float width, float height)
{
    m_ProjectionWidth = width;
    m_ProjectionHeight = height;
}

void ProjectionMap::UpdateTransform()
{
    Map::UpdateTransform();
    if (g_pProjector == nullptr || g_pProjectionMapCamera == nullptr)
        return;
    g_pProjector->UpdateView();
    g_pProjectionMapCamera->UpdateView();

    // Projector clip space to texture space, keeping the scroll of the base update.
    D3DXMATRIX toTexture;
    D3DXMatrixIdentity(&toTexture);
    toTexture._11 = 0.5f / m_ProjectionWidth;
    toTexture._22 = -0.5f / m_ProjectionHeight;
    toTexture._41 = m_TextureMatrix._31 + 0.5f;
    toTexture._42 = m_TextureMatrix._32 + 0.5f;

    D3DXMATRIX inverseView, viewToProjector;
    D3DXMatrixInverse(&inverseView, nullptr, &g_pProjectionMapCamera->GetViewMatrix());
    D3DXMatrixMultiply(&viewToProjector, &inverseView, &g_pProjector->GetViewMatrix());
    D3DXMatrixMultiply(&m_TextureMatrix, &viewToProjector, &toTexture);
    m_bChanged = true;
}

void ProjectionMap::SetProjector(Camera* projector)
{
    g_pProjector = projector;
}

Camera* ProjectionMap::GetProjector()
{
    return g_pProjector;
}

void ProjectionMap::SetCurrentCamera(Camera* camera)
{
    g_pProjectionMapCamera = camera;
}

Camera* ProjectionMap::GetCurrentCamera()
{
    return g_pProjectionMapCamera;
}
