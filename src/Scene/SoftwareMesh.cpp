/*
 * Copies the leading Vertex-sized part of each packed vertex in a mesh record into m_Vertices,
 * skipping whatever else the vertex format holds.
 */
#include "Engine/Scene/SoftwareMesh.h"

#include "Platform/D3D9/D3D9Fvf.h"

#include "Scene.pb.h"

#include <algorithm>
#include <cstring>

SoftwareMesh::SoftwareMesh(const ScenePack::Mesh& record)
{
    const uint32_t size = D3DXGetFVFVertexSize(static_cast<DWORD>(record.vertexformat()));
    if (size < sizeof(Vertex))
        return;
    const size_t stated = static_cast<size_t>(std::max(record.numvertices(), 0));
    const size_t present = record.vertices().size() / size;
    // The smaller count wins: 100 stated vertices with bytes for 80 give 80.
    m_Vertices.resize(std::min(stated, present));
    const char* bytes = record.vertices().data();
    for (size_t i = 0; i < m_Vertices.size(); ++i)
        std::memcpy(&m_Vertices[i], bytes + i * size, sizeof(Vertex));
}
