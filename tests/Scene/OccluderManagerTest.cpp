// Occluders: the volumes of a frame and the meshes they hide.
#include "Engine/Scene/OccluderManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Mesh.h"
#include "MeshTestSupport.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace MeshTest;

// Projection of a 90 degree view, near 1, far 100.
D3DXMATRIX Projection()
{
    D3DXMATRIX projection;
    // With an aspect ratio of 1 the side planes run at 45 degrees, so at distance d the view
    // reaches d to either side. The tests below rely on this for their numbers.
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 2, 1.0f, 1.0f, 100.0f);
    return projection;
}

// Adds a camera to the mesh fixture. A test places its boxes first, then calls Look, which updates
// matrices and occluder volumes, and then asks Hidden. A box added or a camera moved later needs
// another Look before the volumes take it into account.
class OccluderManagerTest : public MeshFixture {
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        camera = std::make_unique<Camera>("Camera");
        camera->SetProjectionFromMatrix(Projection());
    }
    void TearDown() override
    {
        camera.reset();
        MeshFixture::TearDown();
    }

    // A geometry object with one box-shaped mesh from low to high (a flat quad when one
    // extent is 0), placed at `at`, registered with the scene.
    GeomObject* Box(const std::string& name, D3DXVECTOR3 low, D3DXVECTOR3 high)
    {
        std::vector<Vertex112> vertices;
        // Bits 0, 1 and 2 of the corner number choose the high x, y and z: corner 3 is (high.x,
        // high.y, low.z) and corner 5 is (high.x, low.y, high.z).
        for (int corner = 0; corner < 8; ++corner)
            vertices.push_back(
                {{corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z},
                 {0, 0, 1},
                 {0, 0}});
        ScenePack::GeomObject record;
        record.mutable_object()->set_name(name);
        // The indices make four triangles, two on the low z face (corners 0 to 3) and two on the
        // high z face (corners 4 to 7); the other sides have none.
        ScenePack::MeshFrame* frame = record.add_meshframe();
        *frame->add_mesh() = Record112(vertices, {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6});
        auto* object = new GeomObject(record, scene.get());
        scene->AddObject(object);
        return object;
    }
    // The camera at `position`, looking down the negative z axis, applied.
    void Look(float x, float y, float z, bool turned = false)
    {
        D3DXMATRIX place = SceneTest::Translation(x, y, z);
        if (turned) {
            D3DXMATRIX turn;
            D3DXMatrixRotationX(&turn, 3.14159265f);
            // With row vectors the left factor acts first, so the camera turns about its own
            // origin and is then moved. The other order would carry a position of z = -10 to z =
            // 10.
            place = turn * place;
        }
        camera->SetLocalMatrix(place);
        // D3DXMatrixIdentity fills the member and returns a pointer to it, so the camera is
        // updated as if its parent had no transform. Update comes last in this method so that the
        // matrices of camera and objects are current when the volumes are built.
        camera->UpdateTransform(*D3DXMatrixIdentity(&identity));
        camera->Apply(device);
        scene->GetRoot()->UpdateHierarchy();
        scene->GetOccluderManager()->Update(camera.get());
    }
    bool Hidden(GeomObject* object)
    {
        // TestOcclusion is handed the device but no matrix, so the object's world matrix has to be
        // set there first; otherwise the one of the object asked before would still be in place.
        device->SetTransform(D3DTS_WORLD, &object->GetWorldMatrix());
        return object->GetMesh(0)->TestOcclusion(device);
    }

    std::unique_ptr<Camera> camera;
    D3DXMATRIX identity;
};

TEST_F(OccluderManagerTest, AnOccluderIsRegisteredInvisibleAndSwitchesTheManagerOn)
{
    OccluderManager& occluders = *scene->GetOccluderManager();
    EXPECT_FALSE(occluders.IsEnabled()) << "no occluder yet";
    // Nothing but the name sets the wall apart from other boxes: no call here declares it an
    // occluder.
    GeomObject* wall = Box("WallOccluder01", {-1, -1, 0}, {1, 1, 0});
    EXPECT_TRUE(occluders.IsEnabled());
    EXPECT_FALSE(wall->IsVisible());
    EXPECT_FALSE(wall->IsOcclusionTested());
    // Being invisible does not keep the wall out of the render queue.
    EXPECT_EQ(scene->GetRenderQueue().GetCount(), 1);
    ASSERT_EQ(occluders.GetOccluders().size(), 1u);
    // The occluder's corners do not keep the vertex order: vertex 2 of this box is (-1, 1, 0),
    // while corner 2 is (1, 1, 0).
    EXPECT_EQ(occluders.GetOccluders()[0].corners[2], D3DXVECTOR3(1, 1, 0));
    EXPECT_EQ(wall->GetMesh(0)->GetOccluders(), &occluders);

    GeomObject* bare = new GeomObject("EmptyOccluder");
    scene->AddObject(bare);
    EXPECT_EQ(occluders.GetOccluders().size(), 1u) << "an object without meshes is only registered";
    EXPECT_TRUE(bare->IsVisible());
}

TEST_F(OccluderManagerTest, VolumesExistOnlyForOccludersInsideTheView)
{
    Box("Occluder", {-1, -1, 0}, {1, 1, 0});
    Look(0, 0, 10);
    EXPECT_EQ(scene->GetOccluderManager()->GetVolumes().size(), 1u);
    Look(0, 0, -10); // looking away: the quad lies behind the camera
    EXPECT_TRUE(scene->GetOccluderManager()->GetVolumes().empty());
    // At distance 10 the view spans x from 0.5 to 20.5, so just the strip of the quad from 0.5 to
    // 1 is inside. Being partly in view is enough for a volume.
    Look(10.5f, 0, 10); // the view's left plane cuts the quad
    EXPECT_EQ(scene->GetOccluderManager()->GetVolumes().size(), 1u);
}

TEST_F(OccluderManagerTest, BoxesWhollyBehindTheQuadAreHidden)
{
    Box("Occluder", {-2, -2, 0}, {2, 2, 0});
    struct Case {
        const char* name;
        D3DXVECTOR3 low, high;
        bool hidden;
    };
    // Seen from z = 10, the quad's half width of 2 at distance 10 grows to 3 at z = -5, distance
    // 15. "Behind" fits with 0.2, "PastSide" reaches out to 6, and "Through" has its front half on
    // the camera's side of the quad.
    const Case cases[] = {
        {"Behind", {-0.2f, -0.2f, -5.2f}, {0.2f, 0.2f, -4.8f}, true},
        {"Through", {-0.2f, -0.2f, -1.0f}, {0.2f, 0.2f, 1.0f}, false},
        {"PastSide", {0.5f, -0.2f, -5.2f}, {6.0f, 0.2f, -4.8f}, false},
    };
    std::vector<GeomObject*> boxes;
    for (const Case& c : cases)
        boxes.push_back(Box(c.name, c.low, c.high));
    Look(0, 0, 10);
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(Hidden(boxes[i]), cases[i].hidden) << cases[i].name;

    // There is no new Look, so the volumes still cover the box and the flag alone changes the
    // answer.
    boxes[0]->SetOcclusionTested(false);
    EXPECT_FALSE(Hidden(boxes[0])) << "an object that is not occlusion-tested";
}

TEST_F(OccluderManagerTest, TheOccludedRegionStaysOnTheFarSideOfTheCamera)
{
    Box("Occluder", {-2, -2, 0}, {2, 2, 0});
    GeomObject* below = Box("Below", {-0.2f, -0.2f, -5.2f}, {0.2f, 0.2f, -4.8f});
    GeomObject* above = Box("Above", {-0.2f, -0.2f, 4.8f}, {0.2f, 0.2f, 5.2f});
    // The same two boxes are tested from both sides of the quad. Volume planes with a fixed
    // orientation would fit one view and, in the other, hide the box standing between camera and
    // quad.
    Look(0, 0, 10);
    EXPECT_TRUE(Hidden(below));
    EXPECT_FALSE(Hidden(above));
    Look(0, 0, -10, true); // through the quad's plane, looking up
    EXPECT_FALSE(Hidden(below));
    EXPECT_TRUE(Hidden(above));
}

TEST_F(OccluderManagerTest, WithoutOccludersOrSwitchedOffNothingIsHidden)
{
    GeomObject* box = Box("Box", {-0.2f, -0.2f, -5.2f}, {0.2f, 0.2f, -4.8f});
    Look(0, 0, 10);
    EXPECT_FALSE(scene->GetOccluderManager()->IsEnabled());
    EXPECT_TRUE(scene->GetOccluderManager()->GetVolumes().empty());

    Box("Occluder", {-2, -2, 0}, {2, 2, 0});
    Look(0, 0, 10);
    // Shows that the box really is hidden first, so that the result after DisableOccluders can be
    // put down to that call. The volumes must be gone at once, without another Look.
    ASSERT_TRUE(Hidden(box));
    scene->DisableOccluders();
    EXPECT_TRUE(scene->GetOccluderManager()->GetVolumes().empty());
    EXPECT_FALSE(Hidden(box));
}

TEST_F(OccluderManagerTest, ARemovedOccluderLeavesTheListWhenDeleted)
{
    GeomObject* wall = Box("Occluder", {-2, -2, 0}, {2, 2, 0});
    Look(0, 0, 10);
    scene->RemoveObject(wall);
    EXPECT_EQ(scene->GetRenderQueue().GetCount(), 0);
    // The Look above built a volume from this wall. Deleting the wall must drop that volume too,
    // without waiting for the next Update.
    delete wall;
    EXPECT_TRUE(scene->GetOccluderManager()->GetOccluders().empty());
    EXPECT_TRUE(scene->GetOccluderManager()->GetVolumes().empty());
}

} // namespace
