/*
 * Tests the scene node: its place in the tree, the walk that turns local matrices into world
 * matrices, modifiers, static nodes, copying, metadata, construction from records and billboards.
 * Most tests build a small tree, call UpdateHierarchy on its root or UpdateTransform on one node,
 * and read the x translation of the resulting matrices. World matrices stay as they were until
 * such a call is made. The program log, the debug console and the billboard camera are shared by
 * all tests, so log and console checks count from a size taken first, and the camera is unset
 * after use.
 */
#include "Engine/Scene/Object.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/ObjectModifier.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "SceneTestSupport.h"
#include "support/GraphicsTestDevice.h"

#include "Scene.pb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using SceneTest::ExpectMatrixNear;
using SceneTest::Translation;

struct Deleter {
    void operator()(Object* object) const { delete object; }
};
using ObjectPtr = std::unique_ptr<Object, Deleter>;

ObjectPtr MakeObject(const std::string& name)
{
    return ObjectPtr(new Object(name));
}

// The log keeps growing from test to test, so a test notes its length first and passes it here to
// get only the text written since.
std::string LogSince(size_t start)
{
    return GetProgramLog().GetText().substr(start);
}

// Records the world matrix of its object and of the object's first child when it runs.
class RecordingModifier : public ObjectModifier {
public:
    explicit RecordingModifier(std::string name, std::vector<std::string>* order = nullptr)
        : m_Name(std::move(name)), m_Order(order)
    {
    }
    void Apply(Object* object) override
    {
        seenWorldX = object->GetWorldMatrix()._41;
        if (object->GetChildCount() > 0)
            seenChildWorldX = object->GetChild(0)->GetWorldMatrix()._41;
        ++runs;
        if (m_Order != nullptr)
            m_Order->push_back(m_Name);
        // The modifier is handed over during the pass and the pointer cleared, so that later
        // passes do not add it a second time. Nodes take plain pointers, and the tests keep their
        // modifiers on the stack.
        if (deferred != nullptr) {
            object->AddModifierDeferred(deferred);
            deferred = nullptr;
        }
    }
    std::string GetName() const override { return m_Name; }

    // -1 means that nothing was recorded; 0 would not do, as it is the value read from an
    // untouched world matrix.
    float seenWorldX = -1.0f;
    float seenChildWorldX = -1.0f;
    int runs = 0;
    ObjectModifier* deferred = nullptr;

private:
    std::string m_Name;
    std::vector<std::string>* m_Order;
};

TEST(Object, NodesAreSixteenByteAligned)
{
    std::vector<ObjectPtr> nodes;
    // All eight nodes stay alive together, so they sit at different addresses and one lucky
    // allocation cannot hide a wrong alignment. The world matrix needs a check of its own, since
    // its offset within the node must be a multiple of 16 too.
    for (int i = 0; i < 8; ++i) {
        nodes.push_back(MakeObject("n" + std::to_string(i)));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(nodes.back().get()) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&nodes.back()->GetWorldMatrix()) % 16, 0u);
    }
}

TEST(Object, ConstructionByName)
{
    ObjectPtr node = MakeObject("Dummy");
    EXPECT_EQ(node->GetType(), Object::kTypeObject);
    EXPECT_FALSE(node->IsGeometry());
    EXPECT_TRUE(node->IsVisible());
    EXPECT_FALSE(node->IsStatic());
    EXPECT_FALSE(node->IsUprightBillboard()) << "only record nodes are upright billboards";
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_TRUE(node->GetMetadata().is_null());
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(node->GetLocalMatrix(), identity);
    EXPECT_EQ(node->GetWorldMatrix(), identity);
}

TEST(Object, AddChildMovesAChildFromItsOldParent)
{
    ObjectPtr first = MakeObject("first"), second = MakeObject("second"), child = MakeObject("child");
    first->AddChild(child.get());
    first->AddChild(child.get());
    EXPECT_EQ(first->GetChildCount(), 1u) << "attached twice, listed once";
    // Attaching to a new parent has to take the child out of the old list; otherwise both parents
    // would transform it during their walks.
    second->AddChild(child.get());
    EXPECT_EQ(first->GetChildCount(), 0u);
    EXPECT_FALSE(first->HasChildren());
    EXPECT_EQ(child->GetParent(), second.get());
    EXPECT_EQ(child->GetParentName(), "second");
    EXPECT_EQ(second->GetChild(0), child.get());
    EXPECT_EQ(second->GetChild(1), nullptr) << "past the end is no object";
}

TEST(Object, RemovingTheOnlyChildStopsTheWalk)
{
    ObjectPtr root = MakeObject("root"), child = MakeObject("child");
    root->AddChild(child.get());
    root->RemoveChild(child.get());
    root->RemoveChild(child.get()); // absent: nothing happens
    EXPECT_FALSE(root->HasChildren());
    EXPECT_EQ(child->GetParent(), root.get()) << "the parent pointer is left as it was";
    // The child has a local matrix that would move it to x = 5 if the walk reached it. Its world
    // matrix stays the identity, because the walk follows the child lists and not the parent
    // pointers.
    child->SetLocalMatrix(Translation(5, 0, 0));
    root->UpdateHierarchy();
    EXPECT_EQ(child->GetWorldMatrix()._41, 0.0f);
}

TEST(Object, HierarchyComposesWorldMatricesDownTheTree)
{
    ObjectPtr root = MakeObject("root"), parent = MakeObject("parent"), child = MakeObject("child");
    // Written into the world matrix directly, since the walk uses the starting node's world matrix
    // as given and does not compute it from the local one.
    root->GetWorldMatrix() = Translation(100, 0, 0);
    root->AddChild(parent.get());
    parent->AddChild(child.get());
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, 3.14159265f / 2);
    parent->SetLocalMatrix(turn * Translation(1, 0, 0));
    child->SetLocalMatrix(Translation(2, 0, 0));

    root->UpdateHierarchy();
    EXPECT_EQ(root->GetWorldMatrix()._41, 100.0f) << "the node the walk starts with keeps its matrix";
    // Read from left to right: the child's (2, 0, 0) is turned a quarter to (0, 2, 0), then moved
    // by the parent's 1 and the root's 100 to (101, 2, 0).
    ExpectMatrixNear(child->GetWorldMatrix(), Translation(2, 0, 0) * turn * Translation(101, 0, 0));
    SceneTest::ExpectVectorNear(child->GetPosition(), {101, 2, 0});
    SceneTest::ExpectVectorNear(child->GetLocalPosition(), {2, 0, 0});
}

TEST(Object, ModifiersRunAfterTheOwnTransformAndBeforeTheChildren)
{
    ObjectPtr root = MakeObject("root"), node = MakeObject("node"), child = MakeObject("child");
    root->AddChild(node.get());
    node->AddChild(child.get());
    node->SetLocalMatrix(Translation(3, 0, 0));
    child->SetLocalMatrix(Translation(1, 0, 0));
    RecordingModifier modifier("rec");
    node->AddModifier(&modifier);

    root->UpdateHierarchy();
    EXPECT_EQ(modifier.runs, 1);
    EXPECT_EQ(modifier.seenWorldX, 3.0f) << "the node's world matrix is already computed";
    EXPECT_EQ(modifier.seenChildWorldX, 0.0f) << "its children are transformed after it";
    // The child's own 1 plus the node's 3. The modifier saw 0 only because it ran before this was
    // computed, so what a modifier changes in its node still reaches the children in the same
    // walk.
    EXPECT_EQ(child->GetWorldMatrix()._41, 4.0f);
}

TEST(Object, DeferredModifiersJoinAfterTheListedOnes)
{
    ObjectPtr node = MakeObject("node");
    std::vector<std::string> order;
    RecordingModifier first("first", &order), second("second", &order), late("late", &order);
    // The first modifier adds the third while the node is going through its list. It is counted
    // after that pass but runs from the next pass on, so the list does not change under the loop.
    first.deferred = &late;
    node->AddModifier(&first);
    node->AddModifier(&second);

    node->UpdateHierarchy();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(node->GetModifierCount(), 3);
    node->UpdateHierarchy();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first", "second", "late"}));
}

TEST(Object, ModifierLookups)
{
    ObjectPtr node = MakeObject("node");
    RecordingModifier a("Noise"), b("Noise2");
    node->AddModifier(&a);
    node->AddModifier(&b);
    EXPECT_EQ(node->GetModifier(1), &b);
    EXPECT_EQ(node->GetModifier(-1), nullptr);
    EXPECT_EQ(node->GetModifier(2), nullptr);
    EXPECT_EQ(node->FindModifier("Noise2"), &b);
    EXPECT_EQ(node->FindModifier("noise"), nullptr) << "names compare byte-wise";
    // Removing the same modifier twice is harmless, and the one after it moves down to index 0.
    node->RemoveModifier(&a);
    node->RemoveModifier(&a);
    EXPECT_EQ(node->GetModifierCount(), 1);
    EXPECT_EQ(node->GetModifier(0), &b);
}

TEST(Object, StaticNodesKeepTheirWorldMatrixUntilMadeDynamic)
{
    ObjectPtr root = MakeObject("root"), parent = MakeObject("parent"), child = MakeObject("child");
    root->AddChild(parent.get());
    parent->AddChild(child.get());
    // A first walk gives all three nodes up-to-date matrices at x = 0. The child then becomes
    // static and keeps that 0 while its parent moves to 7.
    root->UpdateHierarchy();
    child->SetStatic(true);
    parent->SetLocalMatrix(Translation(7, 0, 0));
    root->UpdateHierarchy();
    EXPECT_EQ(child->GetWorldMatrix()._41, 0.0f) << "a static node under a moving parent";

    parent->SetStatic(true);
    parent->SetLocalMatrix(Translation(8, 0, 0)); // makes the whole subtree dynamic
    EXPECT_FALSE(parent->IsStatic());
    EXPECT_FALSE(child->IsStatic());
    root->UpdateHierarchy();
    EXPECT_EQ(child->GetWorldMatrix()._41, 8.0f);

    child->SetStatic(true);
    const float position[3] = {1, 2, 3};
    // Setting only the position makes the node dynamic just as a whole matrix does; otherwise the
    // next walk would skip it and the new position would not show.
    child->SetLocalPosition(position);
    EXPECT_FALSE(child->IsStatic());
}

TEST(Object, CopyUnderANewNameJoinsTheSourcesParent)
{
    ObjectPtr root = MakeObject("root"), source = MakeObject("Dummy01"), child = MakeObject("child");
    root->AddChild(source.get());
    source->AddChild(child.get());
    RecordingModifier modifier("m");
    source->AddModifier(&modifier);
    source->SetLocalMatrix(Translation(4, 5, 6));
    // The test stops here if the text is refused, since the copy is later asked for this value.
    ASSERT_TRUE(source->SetMetadataText(R"({"speed": 2})"));

    // The constructor takes over the matrices, metadata and animation keys but not the children or
    // modifiers. It also attaches the copy to the source's parent, so the root's child list grows
    // without a call to AddChild.
    ObjectPtr copy(new Object(*source, "Butterfly01"));
    EXPECT_EQ(copy->GetName(), "Butterfly01");
    EXPECT_EQ(copy->GetChildCount(), 0u);
    EXPECT_EQ(copy->GetModifierCount(), 0);
    EXPECT_EQ(copy->GetParent(), root.get());
    EXPECT_EQ(root->GetChild(1), copy.get()) << "the copy is the parent's last child";
    EXPECT_EQ(copy->GetLocalMatrix(), source->GetLocalMatrix());
    // This compares the pointers and not the contents, so it holds only if both nodes use the very
    // same vector.
    EXPECT_EQ(copy->GetKeyMatrices(), source->GetKeyMatrices()) << "key vectors are shared";
    EXPECT_EQ(copy->GetMetadata()["speed"], 2);
}

TEST(Object, ForEachDescendantVisitsChildrenBeforeTheirSubtrees)
{
    ObjectPtr root = MakeObject("root"), a = MakeObject("a"), b = MakeObject("b"), a1 = MakeObject("a1");
    root->AddChild(a.get());
    root->AddChild(b.get());
    a->AddChild(a1.get());
    std::vector<std::string> visited;
    root->ForEachDescendant([&visited](Object* object) { visited.push_back(object->GetName()); });
    // Both children of the root come before a1, although a1 belongs to the first of them: a node's
    // whole child list is visited before any of its subtrees is entered.
    EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "a1"}));
}

TEST(Object, PrintMatrixWritesOneLinePerRow)
{
    const size_t start = GetProgramLog().GetText().size();
    PrintMatrix(&GetProgramLog(), Translation(1, 2, 3));
    const std::string log = LogSince(start);
    EXPECT_NE(log.find("1.000000 0.000000 0.000000 0.000000\n"), std::string::npos) << log;
    // The translation sits in the fourth row, as is usual with row vectors, so it appears as the
    // last line printed.
    EXPECT_NE(log.find("1.000000 2.000000 3.000000 1.000000\n"), std::string::npos) << log;
}

TEST(Object, FastDistances)
{
    ObjectPtr node = MakeObject("node");
    node->GetWorldMatrix() = Translation(1, 2, 3);
    // The local matrix is set apart from the world matrix, so each distance can only be right if
    // it uses its own. The world distance to (4, 6, 3) is the length of (3, 4, 0), which is 5, and
    // the local one to (0, 3, 4) is 5 as well. The tolerance is one part in 65536.
    node->GetLocalMatrix() = Translation(0, 0, 0);
    EXPECT_EQ(node->FastDistance(1, 2, 3), 0.0f);
    EXPECT_NEAR(node->FastDistance(4, 6, 3), 5.0f, 5.0f / 65536);
    EXPECT_NEAR(node->FastDistanceLocal(0, 3, 4), 5.0f, 5.0f / 65536);
}

TEST(Object, NamesAreNeverUsedAsFormats)
{
    ObjectPtr root = MakeObject("root %s %n"), child = MakeObject("leaf%d");
    root->AddChild(child.get());
    const size_t start = GetProgramLog().GetText().size();
    // The prefix comes before each name, with one tab more for the level below. The specifiers in
    // the names have to appear unchanged, as no arguments stand behind them.
    root->PrintHierarchy(">");
    const std::string log = LogSince(start);
    EXPECT_NE(log.find(">root %s %n\n"), std::string::npos) << log;
    EXPECT_NE(log.find(">\tleaf%d\n"), std::string::npos) << log;
}

TEST(Object, MetadataThatDoesNotParseIsLoggedAndDropped)
{
    ObjectPtr node = MakeObject("Tree%s01");
    const size_t start = GetProgramLog().GetText().size();
    EXPECT_FALSE(node->SetMetadataText("{\"a\": 1 /* comment */}")) << "comments are not JSON";
    EXPECT_TRUE(node->GetMetadata().is_null());
    EXPECT_NE(LogSince(start).find("ERROR: object Tree%s01 has invalid metadata"), std::string::npos)
        << LogSince(start);
    // Any valid JSON is accepted, an array as well as an object. This also shows that a failed
    // attempt does not block a later one.
    EXPECT_TRUE(node->SetMetadataText("[1, 2]"));
    EXPECT_EQ(node->GetMetadata().size(), 2u);
}

// Builds a record whose key i is a translation by i along x. The end time is that of the last
// frame, with 0 for an empty list because back() must not be called on one. The start time of 10
// differs from the first frame so that a test can tell the two apart.
ScenePack::ObjectProperties Record(const std::string& name, const std::vector<int32_t>& frameTimes)
{
    ScenePack::ObjectProperties record;
    record.set_name(name);
    record.set_parentname("Parent");
    record.set_animtimestart(10);
    record.set_animtimeend(frameTimes.empty() ? 0 : frameTimes.back());
    for (size_t i = 0; i < frameTimes.size(); ++i) {
        ScenePack::MatrixFrame* frame = record.add_matrixframe();
        frame->set_time(frameTimes[i]);
        const D3DXMATRIX m = Translation(static_cast<float>(i), 0, 0);
        for (int v = 0; v < 16; ++v)
            frame->mutable_matrix()->add_values(m.m[v / 4][v % 4]);
    }
    return record;
}

TEST(Object, ConstructionFromARecord)
{
    ScenePack::ObjectProperties record = Record("bb3_Grass", {0, 33, 66});
    record.set_metadata(R"({"kind": "grass"})");
    ObjectPtr node(new Object(record));
    EXPECT_EQ(node->GetName(), "bb3_Grass");
    EXPECT_EQ(node->GetParentName(), "Parent");
    EXPECT_TRUE(node->IsBillboard());
    EXPECT_TRUE(node->IsCameraUpBillboard());
    EXPECT_TRUE(node->IsUprightBillboard());
    EXPECT_EQ(node->GetAnimationTimeStart(), 10);
    EXPECT_EQ(node->GetAnimationKeyCount(), 3);
    EXPECT_EQ(node->GetLocalMatrix(), Translation(0, 0, 0)) << "key 0 is the local matrix";
    EXPECT_EQ((*node->GetKeyMatrices())[2], Translation(2, 0, 0));
    EXPECT_EQ(node->GetMetadata()["kind"], "grass");

    // The name is cut off before the third character that the billboard prefixes are told apart
    // by, and the comparison must not read past its end.
    ObjectPtr plain(new Object(Record("bb", {0})));
    EXPECT_FALSE(plain->IsBillboard()) << "a name shorter than three characters never matches";
}

TEST(Object, RecordKeysAreSnappedToThirtiethsOfASecond)
{
    // Keys at 0, 33, 133 ms: ticks 0, 1 and 4 of a 33.333332 ms grid.
    ObjectPtr node(new Object(Record("Door", {0, 33, 133})));
    EXPECT_FLOAT_EQ(node->GetTickLength(), 33.333332f);
    // Ticks 2 and 3 fall between the second and third key and go on naming key 1; tick 4 names key
    // 2. The third key's time is 4 x 33.33 = 133.33 ms, rounded to 0.133 s.
    EXPECT_EQ(node->GetTickTable(), (std::vector<int32_t>{0, 1, 1, 1, 2}));
    const std::vector<float>& times = *node->GetKeyTimes();
    EXPECT_FLOAT_EQ(times[0], 0.0f);
    EXPECT_FLOAT_EQ(times[1], 0.033f);
    EXPECT_FLOAT_EQ(times[2], 0.133f);

    // Keys that round onto one tick lie outside the format; the table stays in bounds.
    ObjectPtr crowded(new Object(Record("Crowded", {0, 100, 100, 50, 200})));
    // Here the times repeat and even go back from 100 to 50 ms. Only the ends of the table are
    // checked: it begins with key 0 and ends with key 4, the last of the five.
    EXPECT_EQ(crowded->GetTickTable().front(), 0);
    EXPECT_EQ(crowded->GetTickTable().back(), 4);
    EXPECT_EQ(crowded->GetKeyTimes()->size(), 5u);
}

TEST(Object, MetadataOfARecordThatDoesNotParseLeavesTheNodeWithout)
{
    ScenePack::ObjectProperties record = Record("Rock01", {0});
    record.set_metadata("{not json");
    const size_t start = GetProgramLog().GetText().size();
    // The constructor cannot return false as SetMetadataText does, so the log line with the node's
    // name is the only sign of the bad text.
    ObjectPtr node(new Object(record));
    EXPECT_TRUE(node->GetMetadata().is_null());
    EXPECT_NE(LogSince(start).find("Rock01"), std::string::npos);
}

// Places a camera at x = 10 and makes it the one that billboards turn to. That pointer is shared
// by all nodes and does not own the camera, so it is unset in TearDown, before the fixture's
// members are destroyed.
class BillboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera.reset(new Camera("BillboardCamera"));
        camera->GetWorldMatrix() = Translation(10, 0, 0);
        Object::SetBillboardCamera(camera.get());
        D3DXMatrixIdentity(&identity);
    }
    void TearDown() override { Object::SetBillboardCamera(nullptr); }

    std::unique_ptr<Camera, Deleter> camera;
    D3DXMATRIX identity;
};

TEST_F(BillboardTest, UprightRuleTurnsTheYAxisTowardsTheCamera)
{
    ObjectPtr node(new Object(Record("bb_Tree", {0})));
    node->SetBillboard();
    node->UpdateTransform(identity);
    // The second row is the node's y axis, now (1, 0, 0), straight at the camera. The z axis is
    // unchanged, so the node has turned about it without tilting.
    ExpectMatrixNear(node->GetWorldMatrix(), D3DXMATRIX(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

TEST_F(BillboardTest, FacingRuleReplacesOnlyTheRotation)
{
    // Built from a name and not from a record, so it is not upright and the facing rule applies.
    // The scale of 2 has to survive, which is why the expected rows have length 2.
    ObjectPtr node = MakeObject("bb2_Flare");
    node->SetBillboard();
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 2, 2, 2);
    node->SetLocalMatrix(scale);
    node->UpdateTransform(identity);
    // +y at the camera, +z the camera's up (scene y for this camera) made perpendicular.
    ExpectMatrixNear(node->GetWorldMatrix(), D3DXMATRIX(0, 0, 2, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1));
}

// A camera placed by a look-at view: its up direction is the view's second column.
class LookAtCamera : public Camera {
public:
    LookAtCamera() : Camera("LookAtCamera") {}
    void LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up)
    {
        D3DXMatrixLookAtLH(&m_View, &eye, &at, &up);
        // The world matrix is kept as the inverse of the view, so the camera's position and its
        // viewing direction agree whichever of the two is read.
        D3DXMatrixInverse(&GetWorldMatrix(), nullptr, &m_View);
    }
};

// "bb3" nodes turn about their own z axis so that their y axis lies against the
// camera's up direction as seen in the node's space, flattened onto its xy plane.
TEST_F(BillboardTest, CameraUpRuleTurnsAboutTheNodesOwnZAxis)
{
    D3DXMATRIX quarterTurn;
    D3DXMatrixRotationZ(&quarterTurn, D3DX_PI / 2);
    // The quarter turn comes first, then the move to (1, 2, 0). Both are here to show that the
    // rule works in the node's own space and leaves its position alone.
    const D3DXMATRIX turnedParent = quarterTurn * Translation(1, 2, 0);
    struct Case {
        const char* what;
        D3DXMATRIX parent;
        D3DXVECTOR3 at, up;
        D3DXMATRIX expected;
    };
    // In the tilted case the camera looks along +y, so the given up is already at right angles to
    // the view and stays (0.6, 0, 0.8). Without its z part it points along +x, and the node's y
    // axis, lying against it, becomes (-1, 0, 0) in the second row.
    const Case cases[] = {
        // The camera's up (scene y) is -x in the turned node's space: the node's y
        // axis ends at scene -y, turned half round with its position kept.
        {"turned and moved node",
         turnedParent,
         {0, 0, 0},
         {0, 1, 0},
         D3DXMATRIX(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 1, 2, 0, 1)},
        // A tilted up (0.6, 0, 0.8) counts only by its part in the xy plane.
        {"tilted camera",
         identity,
         {10, 10, 0},
         {0.6f, 0, 0.8f},
         D3DXMATRIX(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<LookAtCamera, Deleter> eye(new LookAtCamera);
        eye->LookAt({10, 0, 0}, c.at, c.up);
        Object::SetBillboardCamera(eye.get());
        ObjectPtr node(new Object(Record("bb3_Grass", {0})));
        ASSERT_TRUE(node->IsCameraUpBillboard());
        node->UpdateTransform(c.parent);
        ExpectMatrixNear(node->GetWorldMatrix(), c.expected);
        // The camera of this case is destroyed at the end of the loop body, so it is unset here
        // first; otherwise the shared pointer would dangle until the next case.
        Object::SetBillboardCamera(nullptr);
    }
}

TEST_F(BillboardTest, NoCameraNoTurn)
{
    // Without a camera the billboard is transformed like an ordinary node, so its world matrix is
    // the local one times the identity.
    Object::SetBillboardCamera(nullptr);
    ObjectPtr node = MakeObject("bb2_Flare");
    node->SetBillboard();
    node->SetLocalMatrix(Translation(1, 2, 3));
    node->UpdateTransform(identity);
    EXPECT_EQ(node->GetWorldMatrix(), Translation(1, 2, 3));
}

TEST(Object, MatrixHelpers)
{
    D3DXMATRIX a = Translation(0, 0, 0), b = Translation(10, 20, 30);
    const D3DXMATRIX half = MatrixLerp(a, b, 0.5f);
    EXPECT_EQ(half._41, 5.0f);
    EXPECT_EQ(half._43, 15.0f);

    D3DXMATRIX scale, turn;
    D3DXMatrixScaling(&scale, 2, 3, 4);
    D3DXMatrixRotationZ(&turn, 0.5f);
    const D3DXMATRIX m = scale * turn * Translation(1, 2, 3);
    D3DXMATRIX t, s, r;
    DecomposeMatrix(m, &t, &s, &r);
    EXPECT_EQ(t, Translation(1, 2, 3));
    // The scale factors are the lengths of the columns of the upper 3 x 3 part.
    const D3DXVECTOR3 column0(m._11, m._21, m._31);
    // The length is about 2.27 and not the 2 given to D3DXMatrixScaling, because the turn comes
    // after the scaling and mixes the x and y factors in this column. The z column is untouched by
    // the turn, so its factor is the plain 4.
    EXPECT_NEAR(s._11, D3DXVec3Length(&column0), 1e-5);
    EXPECT_NEAR(s._33, 4.0f, 1e-5);
    // Dividing each column by its length leaves unit columns in the rotation part.
    EXPECT_NEAR(r._11 * r._11 + r._21 * r._21 + r._31 * r._31, 1.0f, 1e-5);
}

} // namespace

namespace {

class ObjectDebugDrawingTest : public GraphicsTest::DeviceLayerTest {};

TEST_F(ObjectDebugDrawingTest, AxesLabelAndKeyPathGoToTheOverlay)
{
    std::unique_ptr<Camera, Deleter> camera(new Camera("Camera01"));
    camera->Apply(device); // looks along -z
    ObjectPtr parent = MakeObject("Parent");
    ObjectPtr keyed(new Object(Record("Door", {0, 33, 66})));
    ObjectPtr loose(new Object(Record("Loose", {0, 33, 66})));
    parent->AddChild(keyed.get());
    // Both nodes are put 100 units in front of the camera, which looks along -z, so the only
    // difference between them is that one has a parent.
    keyed->GetWorldMatrix() = Translation(0, 0, -100);
    loose->GetWorldMatrix() = Translation(0, 0, -100);

    // The axes are arrows (triangles); the key path is one line per key.
    const size_t start = CDebugInfo::GetInstance()->GetLines().GetVertexCount();
    loose->DrawDebug();
    EXPECT_EQ(CDebugInfo::GetInstance()->GetLines().GetVertexCount(), start) << "no parent: no key path";
    keyed->DrawDebug();
    // Three keys give three lines of two vertices each, so 6 are added. The node without a parent
    // was drawn first and added none, which leaves the same start value usable here.
    EXPECT_EQ(CDebugInfo::GetInstance()->GetLines().GetVertexCount(), start + 3 * 2);

    // Behind the camera the label goes to the screen's edge.
    keyed->GetWorldMatrix() = Translation(50, 0, 100);
    // No value is checked afterwards: at z = 100 the node is behind the camera, and drawing it
    // only has to complete.
    keyed->DrawDebug();
}

} // namespace
