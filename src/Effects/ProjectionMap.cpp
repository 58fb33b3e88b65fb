/*
 * Computes a texture matrix that casts the map from a projector onto what the current camera
 * draws. Camera-space positions go back to world space, into the projector's view and then to
 * texture coordinates. Both sources are stored per view, and without either of them the matrix of
 * the base update stands.
 */
#include "Engine/Effects/ProjectionMap.h"

void ProjectionMap::SetProjectionSize(float width, float height)
{
    m_ProjectionWidth = width;
    m_ProjectionHeight = height;
}

void ProjectionMap::UpdateTransform()
{
    Map::UpdateTransform();
    IViewSource* projector = GetCurrentView().projector;
    IViewSource* camera = GetCurrentView().camera;
    if (projector == nullptr || camera == nullptr)
        return;
    projector->UpdateView();
    camera->UpdateView();

    // Projector clip space to texture space, keeping the scroll of the base update.
    D3DXMATRIX toTexture;
    D3DXMatrixIdentity(&toTexture);
    // With width 2 and no scroll, x from -2 to 2 lands on 0 to 1. The minus on y is there because
    // v grows downwards. Neither size may be zero.
    toTexture._11 = 0.5f / m_ProjectionWidth;
    toTexture._22 = -0.5f / m_ProjectionHeight;
    toTexture._41 = m_TextureMatrix._31 + 0.5f;
    toTexture._42 = m_TextureMatrix._32 + 0.5f;

    D3DXMATRIX inverseView, viewToProjector;
    D3DXMatrixInverse(&inverseView, nullptr, &camera->GetViewMatrix());
    D3DXMatrixMultiply(&viewToProjector, &inverseView, &projector->GetViewMatrix());
    D3DXMatrixMultiply(&m_TextureMatrix, &viewToProjector, &toTexture);
    m_bChanged = true;
}

void ProjectionMap::SetProjector(IViewSource* projector)
{
    GetCurrentView().projector = projector;
}

IViewSource* ProjectionMap::GetProjector()
{
    return GetCurrentView().projector;
}

void ProjectionMap::SetCurrentCamera(IViewSource* camera)
{
    GetCurrentView().camera = camera;
}

IViewSource* ProjectionMap::GetCurrentCamera()
{
    return GetCurrentView().camera;
}
