// A mesh moved onto a vertex range that someone else filled (the processor skinning
// writes its own layout).
#include "Engine/Scene/Mesh.h"

#include <memory>

void Mesh::ReplaceVertexRange(const std::shared_ptr<CManagedVertexBuffer>& range, uint32_t format,
                              uint32_t size)
{
    m_VertexBuffer = range;
    m_VertexFormat = format;
    m_VertexSize = size;
    const BYTE* bytes = range != nullptr ? range->GetData(false) : nullptr;
    const size_t length = range != nullptr ? range->GetSize() : 0;
    // Copies of this mesh may share the old vertices: they keep them.
    m_Vertices = std::make_shared<std::vector<BYTE>>(bytes, bytes + length);
    // The smoothed copy of the old layout would be uploaded over the new one.
    if (m_bSmoothedNormals) {
        m_SmoothedVertices = *m_Vertices;
        m_bSmoothedNormalsComputed = true;
    }
}
