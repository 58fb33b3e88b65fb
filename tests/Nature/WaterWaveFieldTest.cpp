// The wave field over a mesh: its sources' lives and fades, and what it writes into the
// mesh's vertex range while nothing raises the amplitude.
#include "WaterfallPondFixture.h"

#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Scene/Mesh.h"
#include "Nature/WaterWaveField.h"
#include "Platform/Win32/Random.h"

using namespace WaterTest;

namespace {

class WaterWaveFieldTest : public PondFixture {
protected:
    void Step(float seconds)
    {
        debugTimer.SetSpeed(seconds);
        debugTimer.Update();
    }
};

TEST_F(WaterWaveFieldTest, SourcesStartOneAnUpdateFadeInAndLeaveAfterTheirLife)
{
    crt::srand(7);
    WaterWaveField field(&debugTimer);
    for (size_t update = 1; update <= 6; ++update) {
        field.Update(*rock);
        EXPECT_EQ(field.GetSources().size(), std::min<size_t>(update, WaterWaveField::kMaxSources));
    }
    for (const WaterWaveField::WaveSource& source : field.GetSources()) {
        EXPECT_GE(source.lifeTime, 5.0f);
        EXPECT_LE(source.lifeTime, 10.0f);
        EXPECT_GE(source.wavelength, 3.0f);
        EXPECT_LE(source.wavelength, 6.0f);
        EXPECT_GE(source.phaseSpeed, 4.0f);
        EXPECT_LE(source.phaseSpeed, 8.0f);
        EXPECT_NEAR(D3DXVec3Length(&source.direction), 1.0f, 1e-5f);
        EXPECT_EQ(source.direction.z, 0.0f);
        EXPECT_EQ(source.amplitude, 0.0f);
    }

    // A tenth of its life into the first quarter: 0.4 of the way in.
    const float life = field.GetSources()[0].lifeTime;
    Step(0.1f * life);
    field.Update(*rock);
    EXPECT_NEAR(field.GetSources()[0].fade, 0.4f, 1e-4f);
    // Past every life the first one goes, one a frame.
    Step(10.5f);
    field.Update(*rock);
    EXPECT_EQ(field.GetSources().size(), WaterWaveField::kMaxSources - 1);
}

TEST_F(WaterWaveFieldTest, WithoutAmplitudeTheMeshIsFlattenedWithUpwardNormals)
{
    WaterWaveField field(&debugTimer);
    field.Update(*rock);
    const Mesh& mesh = *rock->GetMesh(0);
    const BYTE* data = mesh.GetVertexRange()->GetData(false);
    for (UINT v = 0; v < mesh.GetVertexCount(); ++v) {
        const auto* vertex = reinterpret_cast<const float*>(data + size_t{v} * mesh.GetVertexSize());
        EXPECT_EQ(vertex[2], 0.0f) << v;
        EXPECT_EQ(D3DXVECTOR3(vertex[3], vertex[4], vertex[5]), D3DXVECTOR3(0, 0, 1)) << v;
    }
    // x and y stay.
    const auto* first = reinterpret_cast<const float*>(data);
    const auto* source = reinterpret_cast<const float*>(mesh.GetVertexData().data());
    EXPECT_EQ(first[0], source[0]);
    EXPECT_EQ(first[1], source[1]);
}

TEST_F(WaterWaveFieldTest, ObjectsWithoutAMeshToDeformAreLeftAlone)
{
    WaterWaveField field(&debugTimer);
    field.Update(*camera);
    GeomObject empty("Empty01");
    field.Update(empty);
    EXPECT_TRUE(field.GetSources().empty());
    EXPECT_TRUE(field.GetVertices().empty());
}

} // namespace
