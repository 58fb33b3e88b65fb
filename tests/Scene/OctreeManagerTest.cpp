// The octree of static objects: what it collects, the tree it builds and what it culls.
#include "Engine/Scene/OctreeManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Mesh.h"
#include "MeshTestSupport.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace MeshTest;

using Planes = std::array<std::array<float, 4>, 6>;

// Planes that keep everything inside (every value 1e6).
Planes Everything()
{
    Planes planes{};
    // With a zero normal the plane equation gives 1e6 for any point, so a test can overwrite the
    // one plane it is about and the other five reject nothing.
    for (auto& plane : planes)
        plane = {0, 0, 0, 1e6f};
    return planes;
}

// Boxes have to be registered before Build, which makes the static objects and the tree from what
// the scene holds at that moment. The tests then cull either with planes of their own, through the
// root node, or with those of a camera.
class OctreeManagerTest : public MeshFixture {
protected:
    // A registered geometry object whose one mesh spans low..high in world space.
    GeomObject* Box(const std::string& name, D3DXVECTOR3 low, D3DXVECTOR3 high, Object* parent = nullptr)
    {
        std::vector<Vertex112> vertices;
        for (int corner = 0; corner < 8; ++corner)
            vertices.push_back(
                {{corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z},
                 {0, 0, 1},
                 {0, 0}});
        ScenePack::GeomObject record;
        record.mutable_object()->set_name(name);
        *record.add_meshframe()->add_mesh() = Record112(vertices, {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6});
        auto* object = new GeomObject(record, scene.get());
        if (parent != nullptr)
            parent->AddChild(object);
        scene->AddObject(object);
        return object;
    }
    // Static objects collected, boxes measured and the tree built over them.
    COctreeManager& Build()
    {
        // The flag is set on the root alone; the boxes are not marked one by one. The hierarchy is
        // updated before the build so that the boxes are measured with current world matrices.
        scene->GetRoot()->SetStatic(true);
        scene->GetRoot()->UpdateHierarchy();
        scene->BuildOctree();
        return *scene->GetOctree();
    }
    static bool Lists(const COctreeManager::CNode& node, const GeomObject* object)
    {
        // Looks at the node's own list and does not descend, so a result for a node says nothing
        // about its children.
        for (const COctreeManager::CStaticObject* entry : node.GetObjects())
            if (entry->object == object)
                return true;
        return false;
    }
};

TEST_F(OctreeManagerTest, TheTreeHas85NodesAndListsObjectsInEveryNodeHoldingThemWholly)
{
    // Root box x and y 0..4: children split at 2, grandchildren at 1 and 3.
    GeomObject* corner = Box("Corner", {0, 0, 0}, {1, 1, 1});       // touches the boundaries at 1
    GeomObject* middle = Box("Middle", {1.5f, 3, 0}, {2.5f, 4, 1}); // across x = 2
    // "Far" stretches the root box to x = 4. Without it the largest x would be the 2.5 of
    // "Middle", and the splits would no longer fall at 1, 2 and 3.
    Box("Far", {3, 3, 0}, {4, 4, 1});
    COctreeManager& octree = Build();
    const COctreeManager::CNode& root = octree.GetRoot();
    // Four children per node and three levels below the root: 1 + 4 + 16 + 64 = 85. The count does
    // not depend on how many objects there are, here three.
    EXPECT_EQ(root.CountNodes(), 85);
    EXPECT_EQ(octree.GetStaticObjectCount(), 3);
    EXPECT_TRUE(corner->IsStatic());

    // Child 2 is the quadrant of low x and low y, here 0 to 2 on both axes. Its own child 2 covers
    // 0 to 1, exactly the extent of "Corner".
    const COctreeManager::CNode& lowLow = *root.GetChildren()[2];
    EXPECT_TRUE(Lists(lowLow, corner));
    EXPECT_TRUE(Lists(*lowLow.GetChildren()[2], corner)) << "touching a child's boundary counts as inside";
    EXPECT_TRUE(Lists(root, middle));
    for (const auto& child : root.GetChildren())
        EXPECT_FALSE(Lists(*child, middle)) << "spanning the root's middle in x: the root only";
}

TEST_F(OctreeManagerTest, CullingMarksObjectsOfNodesWhollyOutside)
{
    GeomObject* left = Box("Left", {0, 0, 0}, {1, 1, 1});
    GeomObject* middle = Box("Middle", {1.5f, 0, 0}, {2.5f, 1, 1});
    GeomObject* right = Box("Right", {3, 3, 0}, {4, 4, 1});
    COctreeManager& octree = Build();
    Planes planes = Everything();
    // The root spans x from 0 to 4 and straddles the plane. Its low children end at x = 2, where
    // the value is -0.2, so they are outside and "Left" is marked. The high children reach x = 4
    // with a value of 1.8, so "Right" stays.
    planes[kPlaneLeft] = {1, 0, 0, -2.2f}; // inside where x > 2.2
    // GetRoot gives a const node, but Cull changes the nodes. Calling it on the root directly lets
    // the test supply its own planes in place of a camera's.
    COctreeManager::CNode& root = const_cast<COctreeManager::CNode&>(octree.GetRoot());
    // Starts without flags, so that the count of 1 below comes from this one Cull.
    octree.ClearCulledFlags();
    root.Cull(planes);
    EXPECT_TRUE(left->IsCulled());
    EXPECT_FALSE(middle->IsCulled()) << "listed only in the root, which straddles";
    EXPECT_FALSE(right->IsCulled());
    EXPECT_EQ(octree.GetCulledCount(), 1);

    octree.SetEnabled(false);
    EXPECT_EQ(octree.GetCulledCount(), 0) << "switching off clears every flag";
}

TEST_F(OctreeManagerTest, ANodeWithEveryCornerExactlyOnAPlaneIsOutside)
{
    // As the single object, the flat box also makes the root box flat at z = 0, so the root itself
    // is the node being rejected.
    GeomObject* flat = Box("Flat", {0, 0, 0}, {1, 1, 0});
    COctreeManager& octree = Build();
    Planes planes = Everything();
    // A corner counts as inside only for a value above 0. A comparison that let 0 pass would keep
    // both the root and the box visible.
    planes[kPlaneNear] = {0, 0, 1, 0}; // every corner has the value 0
    const_cast<COctreeManager::CNode&>(octree.GetRoot()).Cull(planes);
    EXPECT_TRUE(flat->IsCulled());
    EXPECT_FALSE(octree.GetRoot().IsVisible());
}

TEST_F(OctreeManagerTest, WithoutStaticObjectsCullingChangesNothing)
{
    GeomObject* moving = Box("bb_Moving", {0, 0, 0}, {1, 1, 1}); // a billboard is never static
    COctreeManager& octree = Build();
    EXPECT_EQ(octree.GetStaticObjectCount(), 0);
    // The flag is set by hand so that it would show if culling with an empty tree still cleared or
    // recomputed flags.
    moving->SetCulled(true);
    octree.Cull();
    EXPECT_TRUE(moving->IsCulled());
}

TEST_F(OctreeManagerTest, BonesAndMovingTopLevelObjectsAreDynamic)
{
    GeomObject* spine = Box("Spine", {0, 0, 0}, {1, 1, 1});
    GeomObject* hand = Box("Hand", {0, 0, 0}, {1, 1, 1}, spine);
    auto* dummy = new GeomObject("Dummy");
    scene->AddObject(dummy);
    GeomObject* underDummy = Box("UnderDummy", {0, 0, 0}, {1, 1, 1}, dummy);
    GeomObject* plain = Box("Plain", {0, 0, 0}, {1, 1, 1});

    ScenePack::GeomObject record;
    record.mutable_object()->set_name("Body");
    ScenePack::Mesh mesh = Record(0x131C, std::string(3 * 64, '\0'), 3, {0, 1, 2});
    // The bone carries the name of the scene object "Spine" created above. That match is what
    // makes the object and its child "Hand" dynamic, although they are built like "Plain".
    ScenePack::Bone* bone = mesh.add_bone();
    bone->set_name("Spine");
    bone->set_index(0);
    *record.add_meshframe()->add_mesh() = mesh;
    auto* body = new GeomObject(record, scene.get());
    scene->AddObject(body);

    COctreeManager& octree = Build();
    EXPECT_FALSE(spine->IsStatic()) << "a bone of a skinned mesh";
    EXPECT_FALSE(hand->IsStatic()) << "with its subtree";
    EXPECT_FALSE(body->IsStatic()) << "the skinned object itself";
    EXPECT_FALSE(underDummy->IsStatic()) << "under a top-level object that is not static";
    EXPECT_TRUE(plain->IsStatic());
    // Of the six objects registered here, "Plain" is the one left to be collected.
    EXPECT_EQ(octree.GetStaticObjectCount(), 1);
}

TEST_F(OctreeManagerTest, RemovalAndPrinting)
{
    GeomObject* first = Box("First", {0, 0, 0}, {1, 1, 1});
    Box("Second", {2, 2, 0}, {3, 3, 1});
    COctreeManager& octree = Build();
    scene->PrintStaticObjects();
    const std::string rule(50, '=');
    // Each line carries the log's time prefix: the texts are looked for in order.
    const std::string log = NewLogText();
    size_t at = 0;
    for (const std::string& line : {rule + "\n", std::string("= Scene static objects (2)\n"),
                                    std::string("(   1) Static object: \"First\"\n"),
                                    std::string("(   2) Static object: \"Second\"\n"), rule + "\n"}) {
        // Each search starts behind the previous match. The rule line is expected both first and
        // last, and searching from the start again would find the first one twice and prove
        // nothing about the order.
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << log;
        at += line.size();
    }

    // The object is marked as culled when it goes, so removal is exercised on an object that
    // carries the flag.
    first->SetCulled(true);
    scene->RemoveObject(first);
    delete first; // leaves the tree before it goes
    EXPECT_EQ(octree.GetStaticObjectCount(), 1);
    // The root's box encloses both objects, so its list held two entries. One left shows that the
    // node's entry went together with the static object counted above.
    EXPECT_EQ(octree.GetRoot().GetObjects().size(), 1u);

    scene->AddExcludedStaticObject("Nobody");
    EXPECT_NE(NewLogText().find(
                  "Error at function COctreeManager::AddExcludedStaticObject no object with name Nobody\n"),
              std::string::npos);
}

TEST_F(OctreeManagerTest, ASecondBuildReplacesTheTree)
{
    Box("One", {0, 0, 0}, {1, 1, 1});
    COctreeManager& octree = Build();
    // A second build that added to the old nodes instead of replacing them would count more than
    // 85.
    octree.Rebuild();
    EXPECT_EQ(octree.GetRoot().CountNodes(), 85);
}

} // namespace

namespace {

TEST_F(OctreeManagerTest, AFrameWithoutCameraCullsAgainstThePlanesAppliedLast)
{
    // The root box spans x from -1 to 1 and y from -1 to 32, so it splits at x = 0 and y = 15.5.
    // The two boxes fall into different children; an object listed in the root alone could not be
    // culled here, because the root straddles the view.
    GeomObject* seen = Box("Seen", {-1, -1, -1}, {-0.5f, 1, 1});
    GeomObject* behind = Box("Behind", {0.5f, 30, -1}, {1, 32, 1});
    Build();
    Camera camera("Camera");
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 2, 1.0f, 1.0f, 100.0f);
    camera.SetProjectionFromMatrix(projection);
    // At y = 10 looking down the negative y axis: "Behind" lies at the camera's back.
    D3DXMATRIX place;
    // The camera looks along its own negative z axis, which a turn of -90 degrees about x carries
    // to negative y. The translation is multiplied on the right, so it acts after the turn and is
    // not rotated itself.
    D3DXMatrixRotationX(&place, -3.14159265f / 2);
    place *= SceneTest::Translation(0, 10, 0);
    camera.SetLocalMatrix(place);
    // Reuses projection as storage for the identity parent matrix. After this line it no longer
    // holds the perspective projection, so SetProjectionFromMatrix has to come before.
    camera.UpdateTransform(*D3DXMatrixIdentity(&projection));
    camera.Apply(device);

    // Without a current camera the frame can cull only with the planes that camera.Apply left
    // behind, so Apply has to run first.
    scene->SetCurrentCamera(nullptr);
    scene->UpdateAndRender();
    EXPECT_FALSE(seen->IsCulled());
    EXPECT_TRUE(behind->IsCulled());
    scene->SetOctreeEnabled(false);
    EXPECT_EQ(scene->GetOctreeCulledCount(), 0);
}

} // namespace
