// Keeps a copy of one mesh's triangles clipped against a camera's view frustum, in its
// own dynamic vertex and index ranges.
//
// The source vertices carry a position at offset 0, a normal and at least three
// texture-coordinate pairs; clipping interpolates exactly those. Output never grows past
// 1.5 times the source counts: triangles that would not fit are left out.
#pragma once

#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Scene/GeometryMath.h"

#include <cstdint>
#include <memory>
#include <vector>

class Camera;

class FrustumClipping {
public:
    FrustumClipping() = default;
    FrustumClipping(const FrustumClipping&) = delete;
    FrustumClipping& operator=(const FrustumClipping&) = delete;

    void Init(const std::shared_ptr<CManagedVertexBuffer>& vertices,
              const std::shared_ptr<CManagedIndexBuffer>& indices);
    void SetCamera(Camera* camera) { m_pCamera = camera; }
    void Clip(const D3DXMATRIX& world);

    std::shared_ptr<CManagedIndexBuffer> GetIndexBuffer() const { return m_OutputIndices; }
    std::shared_ptr<CManagedVertexBuffer> GetVertexBuffer() const { return m_OutputVertices; }
    uint32_t GetOutputVertexCount() const { return m_OutputVertexCount; }
    uint32_t GetOutputIndexCount() const { return m_OutputIndexCount; }

private:
    class ClipRun;

    Camera* m_pCamera = nullptr;
    uint32_t m_IndexCapacity = 0;
    uint32_t m_VertexCapacity = 0;
    uint32_t m_SourceVertexCount = 0;
    uint32_t m_SourceIndexCount = 0;
    std::shared_ptr<CManagedVertexBuffer> m_VertexSource;
    std::vector<uint16_t> m_SourceIndices;
    uint32_t m_OutputVertexCount = 0;
    uint32_t m_OutputIndexCount = 0;
    std::shared_ptr<CManagedIndexBuffer> m_OutputIndices;
    std::shared_ptr<CManagedVertexBuffer> m_OutputVertices;
    VertexLayout m_VertexLayout{};
    uint32_t m_VertexSize = 0;
};
