// One frame of a morphing mesh: position and normal of every vertex, nothing else.
// Mesh::Morph blends two frames into the vertex range of the mesh they belong to.
//
// Held by the mesh-frame records of a geometry object through the intrusive count.
#pragma once

#include "Engine/Utils/RefCounter.h"
#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <vector>

namespace ScenePack {
class Mesh;
}

class SoftwareMesh : public RefCounter {
public:
    struct Vertex {
        D3DXVECTOR3 position;
        D3DXVECTOR3 normal;
    };
    static_assert(sizeof(Vertex) == 24);

    // The first 24 bytes of every whole vertex the record holds (none from a format of
    // fewer bytes a vertex).
    explicit SoftwareMesh(const ScenePack::Mesh& record);
    ~SoftwareMesh() override = default;

    const Vertex* GetVertices() const { return m_Vertices.data(); }
    uint32_t GetVertexCount() const { return static_cast<uint32_t>(m_Vertices.size()); }

private:
    std::vector<Vertex> m_Vertices;
};
