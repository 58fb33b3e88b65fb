// Vertex noise on geometry objects: displacement around the rest positions, the distance
// fade against the noise camera, weighting, and objects it leaves alone.
#include "Engine/Scene/MaxNoiseModifier.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace MeshTest;

// The noise camera is static and shared by all modifiers. It is set for each test and cleared
// before the fixture's camera is destroyed, otherwise the next user would hold a dangling pointer.
// The camera stays at the origin, so an object's x position is its distance from it.
class MaxNoiseModifierTest : public MeshFixture {
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
        camera.reset(new Object("Camera01"));
        MaxNoiseModifier::SetCamera(camera.get());
    }
    void TearDown() override
    {
        MaxNoiseModifier::SetCamera(nullptr);
        MeshFixture::TearDown();
    }

    using Ptr = std::unique_ptr<GeomObject, ObjectDeleter>;
    // Builds one mesh from three vertices, matching the fixed indices 0, 1, 2. The object is not
    // added to the scene and belongs to the returned pointer.
    Ptr Make(const std::vector<Vertex112>& vertices, float x)
    {
        ScenePack::GeomObject record;
        record.mutable_object()->set_name("Leaf");
        *record.add_meshframe()->add_mesh() = Record112(vertices, {0, 1, 2});
        Ptr object(new GeomObject(record, scene.get()));
        object->GetWorldMatrix()._41 = x;
        return object;
    }
    static std::vector<Vertex112> Leaf()
    {
        return {{{0.3f, 0.6f, 0.2f}, {0, 0, 1}, {0, 0}},
                {{1.7f, 0.1f, 0.4f}, {0, 0, 1}, {0, 0}},
                {{0.2f, 1.9f, 0.7f}, {0, 0, 1}, {0, 0}}};
    }
    static std::vector<float> Positions(GeomObject& object)
    {
        // Three vertices of eight floats each make 24, so coordinate axis of vertex v is at v * 8
        // + axis. A mesh with fewer vertices would be read past its end.
        return Values<float>(object.GetMesh(0)->GetVertexRange()->GetData(false), 24);
    }
    // Sets the absolute time in seconds; it does not add to the clock.
    static void Step(float seconds) { GetGlobalTimer()->SetTime(seconds); }

    std::unique_ptr<Object, ObjectDeleter> camera;
};

TEST_F(MaxNoiseModifierTest, FadeHalvesTheDisplacementHalfwayAndStopsBeyondFar)
{
    Ptr plain = Make(Leaf(), 55);
    Ptr faded = Make(Leaf(), 55);
    MaxNoiseModifier full;
    MaxNoiseModifier fading;
    for (MaxNoiseModifier* modifier : {&full, &fading})
        modifier->SetParameters(1.0f, 1.0f, 0.0f, D3DXVECTOR3(1, 2, 3), false);
    // At distance 55 the fade is (100 - 55) / (100 - 10) = 0.5, so the second object must move
    // exactly half as far as the first, which has no fade.
    fading.SetDistanceFade(true, 10, 100);
    EXPECT_EQ(fading.GetName(), "Undefined");

    Step(0.5f);
    full.Apply(plain.get());
    fading.Apply(faded.get());
    const std::vector<float> rest = Values<float>(reinterpret_cast<const BYTE*>(Leaf().data()), 24);
    const std::vector<float> a = Positions(*plain);
    const std::vector<float> b = Positions(*faded);
    EXPECT_EQ(plain->GetMesh(0)->GetVertexBufferUsage() & D3DUSAGE_DYNAMIC, DWORD(D3DUSAGE_DYNAMIC));
    bool moved = false;
    for (int v = 0; v < 3; ++v)
        for (int axis = 0; axis < 3; ++axis) {
            const int i = v * 8 + axis;
            EXPECT_NEAR(b[i] - rest[i], (a[i] - rest[i]) * 0.5f, 1e-5f) << v << ", " << axis;
            // If nothing moved at all, the half-way comparison would hold as 0 = 0. This flag
            // makes sure there was a real displacement to compare.
            moved = moved || std::fabs(a[i] - rest[i]) > 1e-3f;
        }
    EXPECT_TRUE(moved);

    // At the far distance the noise stops, but the mesh is not put back: it keeps the positions of
    // the last step. The clock moves on as well, so the result cannot be put down to standing
    // time.
    faded->GetWorldMatrix()._41 = 100;
    Step(1.5f);
    fading.Apply(faded.get());
    EXPECT_EQ(Positions(*faded), b) << "as last frame";
}

TEST_F(MaxNoiseModifierTest, StillTimeAndObjectsWithoutGeometryAreLeftAlone)
{
    Ptr leaf = Make(Leaf(), 0);
    MaxNoiseModifier modifier;
    modifier.SetStrength(D3DXVECTOR3(1, 1, 1));
    // The clock is still at 0 from SetUp, so no time has passed and the vertices must keep their
    // rest positions despite the strength set above.
    modifier.Apply(leaf.get()); // the time has not moved
    EXPECT_EQ(Positions(*leaf), Values<float>(reinterpret_cast<const BYTE*>(Leaf().data()), 24));
    Object plain("Dummy");
    Step(1.0f);
    // A plain object has no meshes to displace. Both this call and the one with null have to
    // return without doing anything.
    modifier.Apply(&plain);
    modifier.Apply(nullptr);
}

TEST_F(MaxNoiseModifierTest, WeightedMeshAtItsOriginStaysThere)
{
    // With every vertex at the origin the largest distance is zero, so a weight formed by dividing
    // by it would be 0 / 0. The test demands neither NaN nor movement.
    Ptr point = Make(
        {{{0, 0, 0}, {0, 0, 1}, {0, 0}}, {{0, 0, 0}, {0, 0, 1}, {0, 0}}, {{0, 0, 0}, {0, 0, 1}, {0, 0}}}, 0);
    MaxNoiseModifier modifier;
    modifier.SetParameters(1.0f, 1.0f, 0.25f, D3DXVECTOR3(5, 5, 5), true);
    Step(0.7f);
    modifier.Apply(point.get());
    for (float value : Positions(*point))
        EXPECT_FALSE(std::isnan(value));
    const std::vector<float> moved = Positions(*point);
    EXPECT_EQ(moved[0], 0.0f);
    // Index 9 is 8 + 1, the y of the second vertex.
    EXPECT_EQ(moved[9], 0.0f);
}

TEST_F(MaxNoiseModifierTest, WithoutCameraTheFadeStopsTheNoise)
{
    Ptr leaf = Make(Leaf(), 0);
    MaxNoiseModifier modifier;
    modifier.SetParameters(1.0f, 1.0f, 0.0f, D3DXVECTOR3(1, 1, 1), false);
    modifier.SetDistanceFade(true, 10, 100);
    // Replaces the camera given by SetUp. With the fade on there is no distance to measure, and
    // the modifier then leaves the mesh at rest instead of applying the full noise.
    MaxNoiseModifier::SetCamera(nullptr);
    Step(0.5f);
    modifier.Apply(leaf.get());
    EXPECT_EQ(Positions(*leaf), Values<float>(reinterpret_cast<const BYTE*>(Leaf().data()), 24));
}

} // namespace
