// A diffuse map projected onto the scene from a projector camera, as seen through
// the current camera of projection maps.
#pragma once

#include "Engine/Effects/DiffuseMap.h"
#include "Engine/Graphics/CurrentView.h"

class ProjectionMap : public DiffuseMap {
public:
    static constexpr int kMapId = 9;

    void UpdateTransform() override;
    int GetMapId() const override { return kMapId; }
    void SetProjectionSize(float width, float height);
    float GetProjectionWidth() const { return m_ProjectionWidth; }
    float GetProjectionHeight() const { return m_ProjectionHeight; }

    // Both null until their owner sets them; they are the current-view record's projector
    // and camera.
    static void SetProjector(IViewSource* projector);
    static IViewSource* GetProjector();
    static void SetCurrentCamera(IViewSource* camera);
    static IViewSource* GetCurrentCamera();

private:
    float m_ProjectionWidth = 1024.0f;
    float m_ProjectionHeight = 768.0f;
};
