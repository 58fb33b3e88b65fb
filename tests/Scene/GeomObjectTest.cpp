// Geometry objects: built from pack records with one or several mesh frames, copies and
// clones, bounds, the operations passed to the meshes and the mesh-frame animation.
#include "Engine/Scene/GeomObject.h"
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/ObjectInformationDisplay.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/RenderQueue.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SoftwareMesh.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

namespace {

using namespace MeshTest;

// A unit quad at depth z, not a single triangle: four corners facing +z, which the index list {3,
// 2, 1, 0, 2, 1} in GeomRecord turns into two triangles sharing the edge 1-2. Its bounds run from
// (0, 0, z) to (1, 1, z), the figures the box tests below rely on.
std::vector<Vertex112> Triangle(float z)
{
    return {{{0, 0, z}, {0, 0, 1}, {0, 0}},
            {{1, 0, z}, {0, 0, 1}, {1, 0}},
            {{0, 1, z}, {0, 0, 1}, {0, 1}},
            {{1, 1, z}, {0, 0, 1}, {1, 1}}};
}

// One mesh frame per time; frame k's vertices lie at z = k.
ScenePack::GeomObject GeomRecord(const std::string& name, const std::vector<int32_t>& frameTimes,
                                 int meshes = 1, const std::string& material = "Bark")
{
    // Times go in as milliseconds. An empty frameTimes gives a record with a name but no mesh
    // frame, which Make turns into an object without meshes.
    ScenePack::GeomObject record;
    record.mutable_object()->set_name(name);
    for (size_t k = 0; k < frameTimes.size(); ++k) {
        ScenePack::MeshFrame* frame = record.add_meshframe();
        frame->set_time(frameTimes[k]);
        // Each frame gets the same number of meshes with the same indices, so vertex i of one
        // frame matches vertex i of the next and morphing moves only z. A test that needs uneven
        // frames has to edit the record afterwards.
        for (int m = 0; m < meshes; ++m)
            *frame->add_mesh() = Record112(Triangle(float(k)), {3, 2, 1, 0, 2, 1}, material);
    }
    return record;
}

float RangeZ(const Mesh& mesh, int vertex)
{
    // A vertex takes 32 bytes: three position, three normal and two texture floats. The z sits 8
    // bytes in, so vertex 2 is read at 2 * 32 + 8 = 72. The value comes from the mesh's vertex
    // range, which is where a morph result shows up.
    return Values<float>(mesh.GetVertexRange()->GetData(false) + vertex * 32 + 8, 1)[0];
}

class GeomObjectTest : public MeshFixture {
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        // The tests drive the global clock by hand from here on. Starting at zero makes a later
        // SetClock value equal to the time elapsed since an animation was started in the test.
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
    }

    using Ptr = std::unique_ptr<GeomObject, ObjectDeleter>;
    // The object is built against the scene but not added to it, so the returned pointer owns it.
    // A test that calls AddObject must give that ownership up first.
    Ptr Make(const ScenePack::GeomObject& record) { return Ptr(new GeomObject(record, scene.get())); }
    static void SetClock(float seconds) { GetGlobalTimer()->SetTime(seconds); }
};

// A single frame leaves nothing to morph between: the mesh may reorder its indices, no frame times
// are kept, and starting the animation is accepted but has no effect.
TEST_F(GeomObjectTest, OneMeshFrameGivesOptimisedMeshesAndNoAnimation)
{
    Ptr rock = Make(GeomRecord("Rock01", {0}, 2));
    ASSERT_EQ(rock->GetMeshCount(), 2);
    EXPECT_EQ(rock->GetMesh(1)->GetOwner(), rock.get());
    EXPECT_EQ(rock->GetMesh(1)->GetMeshIndex(), 1u);
    EXPECT_NE(rock->GetMesh(0)->GetIndexData(), (std::vector<uint16_t>{3, 2, 1, 0, 2, 1})) << "optimised";
    EXPECT_EQ(rock->GetMeshFrameCount(), 0);
    EXPECT_TRUE(rock->GetMeshAnimation().frameTimes.empty());
    rock->StartMeshAnimation(0, 100, 0, 1.0f, -1, false);
    EXPECT_FALSE(rock->IsMeshAnimationPlaying());
    EXPECT_EQ(rock->GetLocalBoundingBoxMax(), D3DXVECTOR3(1, 1, 0));
    EXPECT_EQ(rock->GetLocalSize(), D3DXVECTOR3(1, 1, 0));

    Ptr dummy = Make(GeomRecord("Dummy01", {}));
    EXPECT_EQ(dummy->GetMeshCount(), 0);
    Ptr byName(new GeomObject("Made"));
    // Without geometry the box is inverted, its minimum above its maximum. Merging it with a real
    // box by taking minima and maxima therefore yields the real box unchanged.
    EXPECT_EQ(byName->GetLocalBoundingBoxMin(), D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(byName->GetLocalBoundingBoxMax(), D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    EXPECT_TRUE(byName->IsSkinned()) << "no meshes";
}

TEST_F(GeomObjectTest, SeveralMeshFramesKeepTheOrderAndMakeSoftwareMeshes)
{
    Ptr flag = Make(GeomRecord("Flag", {0, 100, 200}));
    // The index list comes through exactly as recorded, unlike the single-frame case above.
    EXPECT_EQ(flag->GetMesh(0)->GetIndexData(), (std::vector<uint16_t>{3, 2, 1, 0, 2, 1}));
    ASSERT_EQ(flag->GetMeshFrameCount(), 3);
    // Frame times are held in seconds, so the record's 200 becomes 0.2, while the animation start
    // and end below stay in milliseconds.
    EXPECT_FLOAT_EQ(flag->GetMeshFrame(2).time, 0.2f);
    EXPECT_EQ(flag->GetMeshFrame(2).meshes.size(), 1u);
    EXPECT_EQ(flag->GetMeshAnimationStart(), 0);
    EXPECT_EQ(flag->GetMeshAnimationEnd(), 200);
}

TEST_F(GeomObjectTest, FramesAndFractionsAlongTheFrameTimes)
{
    // GetFrame names the lower frame of a pair and the way towards the next. At 0.15 s between
    // frames at 0.1 and 0.2 that is frame 1 and (0.15 - 0.1) / 0.1 = 0.5. On the last frame the
    // answer is still pair 1 with fraction 1, so frame + 1 stays a valid index. Two frames at the
    // same time leave an interval of zero length, which must give 0 and not a division by zero.
    struct Case {
        std::vector<int32_t> frameTimes;
        uint32_t endMs;
        int32_t repeat;
        float clock;
        int frame;
        float fraction;
    };
    const Case cases[] = {
        {{0, 100, 200}, 300, -1, 0.15f, 1, 0.5f},
        {{0, 100, 200}, 300, -1, 0.2f, 1, 1.0f},
        {{0, 100, 200}, 300, -1, 0.05f, 0, 0.5f},
        {{0, 100, 200}, 200, 1, 0.25f, 1, 1.0f}, // used up: the end pose
        {{0, 0}, 100, -1, 0.05f, 0, 0.0f},       // one time for every frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        // The clock still holds the previous case's time. Rewinding it before the animation starts
        // makes c.clock the elapsed time.
        SetClock(0.0f);
        Ptr flag = Make(GeomRecord("Flag", c.frameTimes));
        flag->StartMeshAnimation(0, c.endMs, 0, 1.0f, c.repeat, false);
        ASSERT_TRUE(flag->IsMeshAnimationPlaying());
        SetClock(c.clock);
        // Neither start value is a possible result, so an output left unwritten fails the checks.
        int frame = -1;
        float fraction = -1.0f;
        flag->GetMeshAnimation().GetFrame(&frame, &fraction, nullptr);
        EXPECT_EQ(frame, c.frame);
        EXPECT_NEAR(fraction, c.fraction, 1e-5f);
    }
}

// Frame 0 lies at z = 0 and frame 1 at z = 1, 0.1 s apart, so the z of a morphed vertex is the
// fraction itself: 0.075 / 0.1 = 0.75.
TEST_F(GeomObjectTest, UpdateAnimationMorphsTheMeshesBetweenFrames)
{
    Ptr flag = Make(GeomRecord("Flag", {0, 100}, 2));
    flag->SetStatic(true);
    // Starting the animation takes back the static flag set just before and leaves the meshes with
    // a dynamic buffer, since their vertices will be rewritten as it plays.
    flag->StartMeshAnimation(0, 100, 0, 1.0f, -1, false);
    EXPECT_FALSE(flag->IsStatic());
    EXPECT_EQ(flag->GetMesh(0)->GetVertexBufferUsage(), DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    std::vector<float> times;
    int offset = 0;
    // The callback is due at 0.05 s and the single update jumps from 0 to 0.075. It must fire
    // once, and it receives the current time 0.075, not the time it was registered for. The user
    // pointer is handed back as given, so offset has to outlive the animation's updates.
    EXPECT_TRUE(flag->AddMeshAnimationCallback(
        0.05f,
        [&](void* user, GeomObject*, float t) { times.push_back(t + float(*static_cast<int*>(user))); },
        &offset));
    // An empty function is refused at registration.
    EXPECT_FALSE(flag->AddMeshAnimationCallback(0.05f, GeomObject::MeshAnimationCallback{}, nullptr));

    SetClock(0.075f);
    flag->UpdateAnimation();
    EXPECT_NEAR(RangeZ(*flag->GetMesh(0), 2), 0.75f, 1e-5f);
    EXPECT_NEAR(RangeZ(*flag->GetMesh(1), 2), 0.75f, 1e-5f);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], 0.075f, 1e-5f);
}

TEST_F(GeomObjectTest, FramesWithFewerSoftwareMeshesMorphOnlyThoseTheyHave)
{
    ScenePack::GeomObject record = GeomRecord("Flag", {0, 100}, 2);
    // Frame 1 now has one mesh against two in frame 0. Mesh 0 has a partner and reaches z = 0.5 at
    // half time; mesh 1 has none and must stay at its frame 0 position.
    record.mutable_meshframe(1)->mutable_mesh()->RemoveLast();
    Ptr flag = Make(record);
    flag->StartMeshAnimation(0, 100, 0, 1.0f, -1, false);
    SetClock(0.05f);
    flag->UpdateAnimation();
    EXPECT_NEAR(RangeZ(*flag->GetMesh(0), 0), 0.5f, 1e-5f);
    EXPECT_EQ(RangeZ(*flag->GetMesh(1), 0), 0.0f);
}

TEST_F(GeomObjectTest, ARemovedMeshTakesItsPartOutOfTheSceneQueue)
{
    // A plain pointer, because the scene owns the object once it is added. RemoveObject hands it
    // back, and only then may the test delete it.
    GeomObject* rock = new GeomObject(GeomRecord("Rock01", {0}, 2), scene.get());
    scene->AddObject(rock);
    RenderQueue& queue = scene->GetRenderQueue();
    ASSERT_EQ(queue.GetCount(), 2);

    rock->RemoveMesh(rock->GetMesh(0));
    ASSERT_EQ(rock->GetMeshCount(), 1);
    EXPECT_EQ(queue.GetCount(), 1) << "one part a mesh";
    // The remaining mesh moves down to index 0, and its part with it, so mesh and part indices
    // held from before the removal are stale.
    EXPECT_EQ(queue.GetPart(0), rock->GetPart(0));

    // The owner's way out: nothing of the deleted object may stay queued.
    scene->RemoveObject(rock);
    delete rock;
    EXPECT_EQ(queue.GetCount(), 0);
    // Drawing the empty queue would run into any part of the deleted object that had been left
    // behind.
    queue.Render();
}

TEST_F(GeomObjectTest, CopiesShareMeshDataAndClonesShareSuffixedMaterials)
{
    auto bark = std::make_shared<Material>();
    bark->SetName("Bark");
    // The material is in the scene before the tree is built from a record naming it, and it is the
    // source from which the clones' Bark_B is made.
    scene->SetMaterial("Bark", bark);
    Ptr parent(new GeomObject("Parent"));
    Ptr tree = Make(GeomRecord("Tree", {0}, 1, "Bark"));
    parent->AddChild(tree.get());
    std::unique_ptr<Light, ObjectDeleter> lamp(new Light("Lamp"));
    tree->AddChild(lamp.get());

    Ptr shared(new GeomObject(*tree, "TreeShared", false));
    // Comparing addresses, not contents, shows that the copy uses the very same vertex data. The
    // mesh object itself is separate, as its owner is the copy.
    EXPECT_EQ(&shared->GetMesh(0)->GetVertexData(), &tree->GetMesh(0)->GetVertexData());
    EXPECT_EQ(shared->GetMesh(0)->GetOwner(), shared.get());
    // The copy joins the source's parent as its last child, without an AddChild call here.
    EXPECT_EQ(parent->GetChildren().back(), shared.get());

    // A linked clone is registered, so the scene owns it; the second clone of the name is
    // refused and stays the caller's.
    GeomObject* first = tree->Clone("_B", scene.get(), nullptr, true, true, true, true);
    Ptr second(tree->Clone("_B", scene.get(), nullptr, true, false, true, false));
    EXPECT_EQ(first->GetName(), "Tree_B");
    EXPECT_EQ(scene->GetGeomObject("Tree_B"), first);
    // The text is kept in one string because two checks search it, this one and the one for the
    // skipped child at the end.
    const std::string log = NewLogText();
    EXPECT_NE(log.find("ERROR: object \"Tree_B\" already exists in the scene!"), std::string::npos);
    ASSERT_NE(scene->GetMaterial("Bark_B"), nullptr);
    EXPECT_EQ(first->GetMesh(0)->GetMaterial(), scene->GetMaterial("Bark_B").get());
    // The second clone finds Bark_B already in the scene and uses it, so both clones share one
    // material and a change to it shows on both.
    EXPECT_EQ(second->GetMesh(0)->GetMaterial(), first->GetMesh(0)->GetMaterial());
    // The range name is built from the source's name, Tree, and not from the clone's own name
    // Tree_B.
    EXPECT_EQ(first->GetMesh(0)->GetVertexRange()->GetName(), "Tree_mesh00_clone");
    EXPECT_EQ(first->GetParent(), parent.get());
    EXPECT_TRUE(first->GetChildren().empty()) << "the light child is skipped";
    EXPECT_NE(log.find("skips child Lamp"), std::string::npos);
}

// A flock keeps clones that the scene does not own, and may free them after the scene:
// a clone never belongs to the source's octree, so it leaves nothing there to undo.
TEST_F(GeomObjectTest, CloneOutlivesTheSourcesScene)
{
    scene->SetMaterial("Bark", std::make_shared<Material>());
    // release() passes the tree to the scene, which destroys it in the reset below. The pointer
    // must not be used after that.
    GeomObject* tree = Make(GeomRecord("Tree", {0})).release();
    scene->AddObject(tree);
    scene->BuildOctree();
    ASSERT_NE(tree->GetOctree(), nullptr);

    Ptr copy(new GeomObject(*tree, "TreeCopy", false));
    Ptr clone(tree->Clone("_Bird", scene.get(), nullptr, true, false, false, false));
    EXPECT_EQ(copy->GetOctree(), nullptr);
    EXPECT_EQ(clone->GetOctree(), nullptr);
    EXPECT_EQ(clone->GetMesh(0)->GetOccluders(), nullptr) << "nor to its occluders";
    // Locals would normally be destroyed before the fixture's scene. The explicit resets turn that
    // round, so the copy and the clone run their destructors with both the scene and their source
    // gone.
    scene.reset();
    copy.reset();
    clone.reset();
}

TEST_F(GeomObjectTest, WorldBoundsMergeGeometryChildren)
{
    Ptr root = Make(GeomRecord("Root", {0}));
    Ptr child = Make(GeomRecord("Child", {0}));
    root->AddChild(child.get());
    // The world matrix is written directly, with no hierarchy update in between. The child's box
    // then spans x from 10 to 11, and merging it with the root's 0 to 1 gives a maximum of 11.
    child->GetWorldMatrix()._41 = 10.0f;
    EXPECT_EQ(root->GetBoundingBoxMax(false), D3DXVECTOR3(1, 1, 0));
    EXPECT_EQ(root->GetBoundingBoxMax(true), D3DXVECTOR3(11, 1, 0));
    EXPECT_EQ(root->GetBoundingBoxMin(true), D3DXVECTOR3(0, 0, 0));
}

TEST_F(GeomObjectTest, OperationsPassedToTheMeshes)
{
    scene->SetMaterial("Bark", std::make_shared<Material>());
    Ptr rock = Make(GeomRecord("Rock", {0}, 2));
    rock->SetCullMode(D3DCULL_CW);
    EXPECT_EQ(rock->GetCullMode(), DWORD(D3DCULL_CW));
    EXPECT_EQ(rock->GetMesh(1)->GetCullMode(), DWORD(D3DCULL_CW));
    EXPECT_FALSE(rock->IsTransparent());

    Material glass;
    glass.SetMapUsed(kSlotAlpha, true);
    Material* bark = rock->GetMesh(0)->GetMaterial();
    // Both meshes use the same material, so replacing it by identity changes mesh 1 as well,
    // although the pointer was taken from mesh 0. The alpha map of the new material is what makes
    // the object transparent.
    rock->ReplaceMaterial(&glass, bark);
    EXPECT_EQ(rock->GetMesh(1)->GetMaterial(), &glass);
    EXPECT_TRUE(rock->IsTransparent());
    // The value is written into the material itself, so anything else using that material sees it
    // too.
    rock->SetAlphaRef(77);
    EXPECT_EQ(glass.GetAlphaRef(), 77);

    // The object's reference goes with it.
    Mesh* kept = rock->GetMesh(0);
    // The extra reference keeps the mesh alive through RemoveMesh. The object gives up its own
    // reference there, leaving a count of 1, and the Release below gives up the last one.
    kept->AddRef();
    rock->RemoveMesh(kept);
    EXPECT_EQ(rock->GetMeshCount(), 1);
    EXPECT_EQ(kept->GetRefCount(), 1);
    kept->Release();
}

} // namespace

namespace {

// Two opposite corners and no indices are enough here, since the rectangle comes from the bounding
// box. Centred on the view axis, the box must lie around the middle of the 640 x 480 viewport,
// (320, 240).
TEST_F(GeomObjectTest, ScreenRectangleOfTheBox)
{
    std::unique_ptr<Camera, ObjectDeleter> camera(new Camera("Camera01"));
    camera->Apply(device); // looks along -z
    ScenePack::GeomObject record;
    record.mutable_object()->set_name("Box");
    *record.add_meshframe()->add_mesh() =
        Record112({{{-1, -1, -1}, {0, 0, 1}, {0, 0}}, {{1, 1, 1}, {0, 0, 1}, {0, 0}}}, {});
    Ptr box = Make(record);

    box->GetWorldMatrix()._43 = -100.0f;
    float left = 0, top = 0, right = 0, bottom = 0;
    box->GetScreenRect(*camera, &left, &top, &right, &bottom);
    EXPECT_LT(left, 320.0f);
    EXPECT_GT(right, 320.0f);
    EXPECT_LT(top, 240.0f);
    EXPECT_GT(bottom, 240.0f);

    // Wholly left of the view: no corner inside, no edge through a side plane.
    box->GetWorldMatrix()._41 = -5000.0f;
    box->GetScreenRect(*camera, &left, &top, &right, &bottom);
    EXPECT_EQ(left, FLT_MAX);
    EXPECT_EQ(top, FLT_MAX);
    // The outputs keep their start values, the right and bottom ones being the smallest positive
    // normal float. Left above right therefore means that nothing is on screen, and a caller has
    // to check for that before using the rectangle.
    EXPECT_EQ(right, 1.1754944e-38f);
    EXPECT_EQ(bottom, 1.1754944e-38f);
}

} // namespace

namespace {

TEST_F(GeomObjectTest, PickingGivesTheDistanceFromTheEyeNegativeBehindIt)
{
    std::unique_ptr<Camera, ObjectDeleter> camera(new Camera("Camera01"));
    camera->Apply(device); // at the origin, looking along -z; viewport 640 x 480
    Ptr quad = Make(GeomRecord("Quad", {0}));
    // Half a unit of shift puts the middle of the quad on the view axis, so the ray through the
    // viewport centre hits it at distance 100, while the ray through pixel (0, 0) passes far
    // outside.
    quad->GetWorldMatrix()._41 = -0.5f;
    quad->GetWorldMatrix()._42 = -0.5f;
    quad->GetWorldMatrix()._43 = -100.0f;
    float distance = 0;
    ASSERT_TRUE(quad->HitTest(320, 240, &distance));
    EXPECT_NEAR(distance, 100.0f, 1e-2f);
    EXPECT_FALSE(quad->HitTest(0, 0, &distance));

    // Picking also accepts hits behind the eye and marks them with a negative distance, so a
    // caller that wants visible objects must test the sign and not just the return value. The
    // distance pointer may be null.
    quad->GetWorldMatrix()._43 = 100.0f;
    ASSERT_TRUE(quad->HitTest(320, 240, &distance));
    EXPECT_NEAR(distance, -100.0f, 1e-2f);
    EXPECT_TRUE(quad->HitTest(320, 240, nullptr));

    D3DXVECTOR3 point;
    // The ray meets the quad at its local (0.5, 0.5), exactly on the edge both triangles share, so
    // a hit on an edge has to count.
    ASSERT_TRUE(quad->IntersectRay(&point, {0, 0, 0}, {0, 0, 1}));
    EXPECT_NEAR(point.z, 100.0f, 1e-3f);
}

TEST_F(GeomObjectTest, ObjectInformationEntryWhileTheObjectExists)
{
    // The list is held by reference, so it shows the object appearing and disappearing without
    // being fetched again.
    const std::vector<CObjectInformation*>& listed = BinaryFont::GetInstance()->GetObjects();
    Ptr rock = Make(GeomRecord("Rock", {0}, 2));
    CObjectInformation* entry = rock.get();
    ASSERT_NE(std::find(listed.begin(), listed.end(), entry), listed.end());
    EXPECT_EQ(entry->GetName(), "Rock");
    // Two meshes of four vertices make 8, and two times six indices make 12 / 3 = 4 faces.
    EXPECT_EQ(entry->GetVertexCount(), 8);
    EXPECT_EQ(entry->GetFaceCount(), 4);
    rock->GetWorldMatrix()._41 = 3.0f;
    EXPECT_EQ(entry->GetPosition(), D3DXVECTOR3(3, 0, 0));
    EXPECT_TRUE(entry->IsVisible());
    rock->SetVisible(false, false);
    EXPECT_FALSE(entry->IsVisible());
    rock.reset();
    // The entry was part of the object and is gone by now; its address is compared but never
    // followed.
    EXPECT_EQ(std::find(listed.begin(), listed.end(), entry), listed.end());
}

} // namespace

namespace {

TEST_F(GeomObjectTest, SkinningReachesEveryMesh)
{
    Ptr rock = Make(GeomRecord("Rock", {0}, 2));
    EXPECT_FALSE(rock->IsSkinned());
    // Switching one mesh leaves the object unskinned, because the answer is the "and" over its
    // meshes. That is also why an object without meshes reports true.
    rock->GetMesh(0)->SetSkinning(true);
    EXPECT_FALSE(rock->IsSkinned()) << "only when every mesh skins";
    rock->SetSkinning(true);
    EXPECT_TRUE(rock->IsSkinned());
    EXPECT_FALSE(rock->GetMesh(1)->UsesCulling());
    EXPECT_EQ(rock->GetMesh(1)->GetBoneInfoRange(), nullptr) << "no blend data, no bone stream";
    EXPECT_TRUE(Make(GeomRecord("Dummy", {}))->IsSkinned()) << "true without meshes";
}

} // namespace
