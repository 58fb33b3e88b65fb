// Frames of morphing meshes: position and normal of every whole vertex of the record.
#include "Engine/Scene/SoftwareMesh.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace MeshTest;

// Builds mesh records in memory and checks which vertices a SoftwareMesh takes from them. One
// well-formed record must give back its positions and normals, then altered copies probe the
// vertex count. The count is bounded both by the number the record states and by the whole
// vertices its bytes hold.
TEST(SoftwareMesh, KeepsPositionAndNormalOfEveryWholeVertex)
{
    const std::vector<Vertex112> vertices = {{{1, 2, 3}, {0, 0, 1}, {7, 8}}, {{4, 5, 6}, {0, 1, 0}, {9, 9}}};
    SoftwareMesh frame(Record112(vertices, {}));
    ASSERT_EQ(frame.GetVertexCount(), 2u);
    EXPECT_EQ(frame.GetVertices()[1].position, D3DXVECTOR3(4, 5, 6));
    EXPECT_EQ(frame.GetVertices()[1].normal, D3DXVECTOR3(0, 1, 0));

    struct Case {
        const char* what;
        ScenePack::Mesh record;
        uint32_t expected;
    };
    ScenePack::Mesh stated = Record112(vertices, {});
    stated.set_numvertices(0);
    ScenePack::Mesh cut = Record112(vertices, {});
    // A vertex with position, normal and texture coordinates takes 12 + 12 + 8 = 32 bytes, so 50
    // bytes hold one and leave 18 over.
    cut.set_vertices(cut.vertices().substr(0, 50)); // one and a half vertices
    ScenePack::Mesh negative = Record112(vertices, {});
    negative.set_numvertices(-4);
    const Case cases[] = {
        {"no vertices stated", stated, 0},
        {"bytes for one whole vertex", cut, 1},
        {"a negative count", negative, 0},
        {"positions only (12 bytes)", Record(0x002, std::string(36, '\0'), 3, {}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoftwareMesh(c.record).GetVertexCount(), c.expected) << c.what;
}

} // namespace
