// The manager's naming of repeated unit requests, its unit clones and its copies of
// object trees, with the copy that would take a name the scene already holds.
#include "Units/SkinningSceneFixture.h"
#include "Units/UnitSceneFixture.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using UnitsTest::LogMark;

// Lists only the direct children, in the order the child list holds them, so a comparison checks
// membership and order together. Grandchildren need a second call on the child, as the tests do
// for "Kid1" and its "Grand".
std::vector<std::string> ChildNames(const Object* node)
{
    std::vector<std::string> names;
    for (const Object* child : node->GetChildren())
        names.push_back(child->GetName());
    return names;
}

class UnitManagerCloneTest : public UnitsTest::UnitSceneFixture {
protected:
    // Asking for kTypeObject also finds geometry: the tree test gets "Kid1_c" through this call
    // and then reads kTypeGeomObject from it. A name the scene does not hold gives nullptr, which
    // the tests use to show that no copy was made.
    Object* Find(const std::string& name) const { return scene->GetObject(name, Object::kTypeObject); }

    // Holder -> Root -> {Kid1 (geometry) -> {Grand (geometry)}, Kid2}, all in the scene.
    Object* BuildTree()
    {
        // Kid1 goes in before Kid2, and the expected child lists rely on that order. Root is
        // returned instead of Holder because the copy starts at Root; Holder is then reached as
        // its parent, where the copied root has to appear. Root's subtree has four objects, itself
        // included, which is the number a full copy adds.
        Object* holder = Add(new Object("Holder"), nullptr);
        Object* root = Add(new Object("Root"), holder);
        Object* kid1 = Add(new GeomObject("Kid1"), root);
        Add(new Object("Kid2"), root);
        Add(new GeomObject("Grand"), kid1);
        return root;
    }

    // An object of the taken name stands elsewhere in the scene before the tree is copied.
    void ExpectClash(const std::string& takenName, size_t added,
                     const std::vector<std::string>& holderChildren)
    {
        Object* root = BuildTree();
        Object* taken = Add(new Object(takenName), nullptr);
        // Counted once the name is already taken, so the difference afterwards is made up of
        // copies alone.
        const size_t objects = scene->GetObjectCount();
        // The mark is set after the tree is built, so the exact comparison covers the messages of
        // the copy alone and would also fail on a second error line.
        LogMark mark;
        manager->CloneObjectHierarchy(root, "_c");
        EXPECT_EQ(mark.NewMessages(),
                  "[Clone] ERROR: Scene already contains object with name " + takenName + "\n");
        EXPECT_EQ(scene->GetObjectCount(), objects + added);
        // The name must still lead to the very object that held it before, and that object must
        // not have received the children meant for the refused copy.
        EXPECT_EQ(Find(takenName), taken);
        EXPECT_FALSE(taken->HasChildren());
        EXPECT_EQ(Find("Grand_c"), nullptr) << "nothing below a refused copy";
        EXPECT_EQ(ChildNames(root->GetParent()), holderChildren);
        // The source tree is read again because a copy that moved children instead of duplicating
        // them would leave gaps here.
        EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Kid1", "Kid2"}));
        EXPECT_EQ(ChildNames(Find("Kid1")), std::vector<std::string>{"Grand"});
        EXPECT_TRUE(Find("Kid1")->HasChildren());
    }

    // Links the node to its parent before the scene learns of it. With a null parent the node is
    // handed to the scene without a link made here.
    Object* Add(Object* node, Object* parent)
    {
        if (parent != nullptr)
            parent->AddChild(node);
        scene->AddObject(node);
        return node;
    }
};

// The first request uses the scene's own objects and the plain name. Each later one with the same
// name gets copies with a running suffix, and its unit is named from the request, an underscore
// and the copied mesh: "U" and "Body2_01" give "U_Body2_01".
TEST_F(UnitManagerCloneTest, RepeatedRequestsMakeSuffixedObjectsAndUnitNames)
{
    // Body2 lies outside Dummy1's subtree, so the mesh is copied on its own.
    CUnit* first = manager->AddUnit("Dummy1", "Body2", "U");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "U");
    EXPECT_EQ(Find("Dummy1_01"), nullptr);

    struct Request {
        const char* dummy;
        const char* dummyChild;
        const char* mesh;
        const char* unit;
    };
    for (const Request& wanted : {Request{"Dummy1_01", "Body1_01", "Body2_01", "U_Body2_01"},
                                  Request{"Dummy1_02", "Body1_02", "Body2_02", "U_Body2_02"}}) {
        CUnit* unit = manager->AddUnit("Dummy1", "Body2", "U");
        ASSERT_NE(unit, nullptr) << wanted.unit;
        EXPECT_EQ(unit->GetName(), wanted.unit);
        EXPECT_EQ(unit->GetDummyObject(), Find(wanted.dummy));
        EXPECT_EQ(unit->GetMeshObject(), scene->GetGeomObject(wanted.mesh));
        // The mesh copy hangs under Dummy2, the parent of the source mesh, and not under the
        // copied dummy. That is why the copied dummy is expected to hold just its own body below.
        EXPECT_EQ(scene->GetGeomObject(wanted.mesh)->GetParent(), Find("Dummy2")) << "beside its source";
        EXPECT_EQ(ChildNames(Find(wanted.dummy)), std::vector<std::string>{wanted.dummyChild});
    }
    // One plain request and two suffixed ones make three.
    EXPECT_EQ(manager->GetUnitNameCount("U"), 3);
    EXPECT_EQ(ChildNames(Find("Dummy1")), std::vector<std::string>{"Body1"});
}

// Body0 lies under Dummy0, so copying the dummy's tree already produces Body0_01. Copying the mesh
// once more would ask for a name that is now taken and log an error, so the empty log shows that
// there was one copy.
TEST_F(UnitManagerCloneTest, AMeshInsideTheDummyIsCopiedOnceWithIt)
{
    ASSERT_NE(manager->AddUnit("Dummy0", "Body0", "V"), nullptr);
    LogMark mark;
    CUnit* second = manager->AddUnit("Dummy0", "Body0", "V");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), "V_Body0_01");
    EXPECT_EQ(second->GetMeshObject()->GetParent(), Find("Dummy0_01"));
    EXPECT_EQ(mark.NewMessages(), "");
}

// The count goes up even when no unit results, and the next request already looks for the suffixed
// dummy: the first failure names "Nowhere", the second "Nowhere_01".
TEST_F(UnitManagerCloneTest, AFailedRequestStillCountsTheName)
{
    LogMark mark;
    EXPECT_EQ(manager->AddUnit("Nowhere", "Body3", "W"), nullptr);
    EXPECT_EQ(mark.NewMessages(), "Error while adding unit. Unit dummy name \"Nowhere\" is incorrect\n");
    EXPECT_EQ(manager->GetUnitNameCount("W"), 1);
    LogMark second;
    EXPECT_EQ(manager->AddUnit("Nowhere", "Body3", "W"), nullptr);
    EXPECT_EQ(second.NewMessages(), "Error while adding unit. Unit dummy name \"Nowhere_01\" is incorrect\n");
    EXPECT_EQ(manager->GetUnitNameCount("W"), 2);
}

TEST_F(UnitManagerCloneTest, RefusedClonesLogTheirTexts)
{
    CUnit* source = MakeUnit(0, 5.0f, 5.0f);
    // This clone succeeds and creates U0_x, which makes the last case below a duplicate name.
    ASSERT_NE(manager->Clone("U0", "_x"), nullptr);
    struct Case {
        const char* source;
        const char* postfix;
        const char* cloneText;
        const char* hierarchyText;
    };
    const Case cases[] = {
        {"Nobody", "_y", "Error at function UnitManager::Clone no unit with name Nobody.\n",
         "Error at function UnitManager::CloneUnitHierarchy no unit with name Nobody.\n"},
        {"U0", "", "Error at function UnitManager::Clone bad clone name postfix (postfix is empty string).\n",
         "Error at function UnitManager::CloneUnitHierarchy bad clone name postfix (postfix is empty "
         "string).\n"},
        {"U0", "_x",
         "Error at function UnitManager::Clone bad clone name postfix (unit with name U0_x already exist).\n",
         "Error at function UnitManager::CloneUnitHierarchy bad clone name postfix (unit with name U0_x "
         "already "
         "exist).\n"},
    };
    // Taken after the successful clone, so any object left behind by a refused call would change
    // the count.
    const size_t objects = scene->GetObjectCount();
    for (const Case& refused : cases) {
        LogMark mark;
        EXPECT_EQ(manager->Clone(refused.source, refused.postfix), nullptr);
        EXPECT_EQ(mark.NewMessages(), refused.cloneText);
        LogMark hierarchy;
        manager->CloneUnitHierarchy(refused.source, refused.postfix);
        // The hierarchy call is judged by its log and by the unchanged object and unit counts,
        // since no result is read from it.
        EXPECT_EQ(hierarchy.NewMessages(), refused.hierarchyText);
    }
    EXPECT_EQ(scene->GetObjectCount(), objects);
    EXPECT_EQ(manager->GetUnitCount(), 2);
    EXPECT_EQ(source->GetName(), "U0");
}

// Maximum speed, current speed and debug output carry over. The field of view, the variables and
// the id do not.
TEST_F(UnitManagerCloneTest, ACloneTakesTheSettingsAndNothingElse)
{
    CUnit* source = MakeUnit(0, 5.0f, 5.0f);
    source->SetMaxSpeed(4.0f);
    // Differs from the half pi expected of the clone, so a copied field of view would be noticed.
    source->SetFov(1.0f);
    source->SetDebugOutput(true);
    source->SetVariable("mood", "calm");
    source->SetSpeed(2.5f);
    CUnit* clone = manager->Clone("U0", "_c");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "U0_c");
    EXPECT_EQ(clone->GetDummyObject(), Find("Dummy0_c"));
    EXPECT_EQ(clone->GetMeshObject(), scene->GetGeomObject("Body0_c"));
    EXPECT_EQ(clone->GetMeshObject()->GetParent(), clone->GetDummyObject());
    EXPECT_FLOAT_EQ(clone->GetMaxSpeed(), 4.0f);
    EXPECT_FLOAT_EQ(clone->GetSpeed(), 2.5f);
    EXPECT_TRUE(clone->GetDebugOutput());
    EXPECT_FLOAT_EQ(clone->GetFov(), UnitMath::kHalfPi) << "the field of view is no setting";
    std::string mood;
    EXPECT_FALSE(clone->GetVariable("mood", mood)) << "variables are the source's own";
    EXPECT_GT(clone->GetId(), source->GetId());
    // The clone is listed behind its source, which has index 0.
    EXPECT_EQ(manager->GetUnitAt(1), clone);
    clone->SetDebugOutput(false);
}

// Root, Kid1, Kid2 and Grand give four new objects. The copied root joins the source's parent,
// while the copies below it hang under copied parents and keep their order and types.
TEST_F(UnitManagerCloneTest, TheTreeIsCopiedUnderTheRootsParentWithItsShape)
{
    Object* root = BuildTree();
    Object* holder = root->GetParent();
    const size_t objects = scene->GetObjectCount();
    manager->CloneObjectHierarchy(root, "_c");
    EXPECT_EQ(scene->GetObjectCount(), objects + 4);
    EXPECT_EQ(ChildNames(holder), (std::vector<std::string>{"Root", "Root_c"}));
    EXPECT_EQ(ChildNames(Find("Root_c")), (std::vector<std::string>{"Kid1_c", "Kid2_c"}));
    EXPECT_EQ(ChildNames(Find("Kid1_c")), std::vector<std::string>{"Grand_c"});
    // The parent's name has to follow the copy; a value carried over from the source would still
    // read "Root".
    EXPECT_EQ(Find("Kid1_c")->GetParentName(), "Root_c");
    EXPECT_EQ(Find("Kid1_c")->GetType(), Object::kTypeGeomObject);
    EXPECT_EQ(Find("Kid2_c")->GetType(), Object::kTypeObject);
    EXPECT_TRUE(Find("Root_c")->HasChildren());
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Kid1", "Kid2"}));
    EXPECT_EQ(ChildNames(Find("Kid1")), std::vector<std::string>{"Grand"});
}

// Kid1_c is refused and Grand_c goes with it, while its sibling is still copied. Root_c and Kid2_c
// are therefore the two objects added.
TEST_F(UnitManagerCloneTest, ATakenNameDropsThatCopyWithItsSubtreeAndLeavesTheTree)
{
    ExpectClash("Kid1_c", 2, {"Root", "Root_c"});
    EXPECT_EQ(ChildNames(Find("Root_c")), std::vector<std::string>{"Kid2_c"});
}

// With the topmost copy refused there is nothing to hang the children on, so the count stays the
// same and the holder keeps its single child.
TEST_F(UnitManagerCloneTest, ATakenRootNameCopiesNothing)
{
    ExpectClash("Root_c", 0, {"Root"});
}

class CloneBonesTest : public UnitsTest::SkinningSceneFixture {};

// A copied skin must name the bones that carry its own suffix, or it would follow the source's
// skeleton. This has to hold for both values of the mesh cloning setting.
TEST_F(CloneBonesTest, CopiesAddressTheirOwnBones)
{
    UnitManager manager(nullptr);
    manager.SetScene(scene.get());
    for (const bool ownVertices : {true, false}) {
        // Each pass needs a suffix of its own, because the copies of the first pass remain in the
        // scene and their names would be refused in the second.
        const std::string suffix = ownVertices ? "_own" : "_shared";
        manager.SetCloneUnitMeshes(ownVertices);
        manager.CloneObjectHierarchy(Geometry("Skin1"), suffix);
        GeomObject* copy = Geometry("Skin1" + suffix);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->GetMeshCount(), 1);
        const std::vector<MeshBone>& bones = copy->GetMesh(0)->GetBones();
        ASSERT_EQ(bones.size(), 2u);
        EXPECT_EQ(bones[0].name, "Bone01" + suffix);
        EXPECT_EQ(bones[1].name, "Bone02" + suffix);
    }
    // Read after both passes: renaming the bones of a copy must not reach back into the source's
    // mesh.
    EXPECT_EQ(Geometry("Skin1")->GetMesh(0)->GetBones()[0].name, "Bone01");
}

} // namespace
