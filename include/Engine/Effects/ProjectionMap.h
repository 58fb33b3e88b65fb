// A diffuse map projected onto the scene from a projector camera, as seen through
// the current camera of projection maps.
#pragma once

#include "Engine/Effects/DiffuseMap.h"

class ProjectionMap : public DiffuseMap {
public:
    static constexpr int kMapId = 9;

    void UpdateTransform() override;
    int GetMapId() const override { return kMapId; }
    void SetProjectionSize(float width, float height);
    float GetProjectionWidth() const { return m_ProjectionWidth; }
    float GetProjectionHeight() const { return m_ProjectionHeight; }

    // Both null until their owner sets them.
    static void SetProjector(Camera* projector);
    static Camera* GetProjector();
    static void SetCurrentCamera(Camera* camera);
    static Camera* GetCurrentCamera();

private:
    float m_ProjectionWidth = 1024.0f;
    float m_ProjectionHeight = 768.0f;
};
