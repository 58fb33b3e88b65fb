/*
 * Checks how a scene keeps its objects, materials and textures, publishes the current camera and
 * passes lights to a light manager. Objects go in through registration by name; the scene then
 * finds them by name and type, gives them a parent and applies name-based flags. Much of the
 * checking concerns lifetime: which side frees a texture, object or manager, and that deleting an
 * object clears the global pointers, parent links and light lists that named it. Lights are also
 * followed into tuning parameters, whose handlers write back to the light.
 */
#include "Engine/Scene/Scene.h"
#include "Engine/Effects/EnvironmentMap.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/ProjectionMap.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/LightManager.h"
#include "Engine/Scene/MaxNoiseModifier.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "SceneTestSupport.h"
#include "support/GraphicsTestDevice.h"

#include "Scene.pb.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lets a unique_ptr own an object that the scene does not delete, such as one it refused or one
// never registered.
struct Deleter {
    void operator()(Object* object) const { delete object; }
};

class SceneTest : public GraphicsTest::DeviceLayerTest {
protected:
    // The new texture comes with one reference, which AddTexture takes over from the caller.
    IDirect3DTexture9* NewTexture()
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        return texture;
    }
};

TEST_F(SceneTest, TextureCacheIsKeyedByNameAndKindAndReleasedWithTheScene)
{
    IDirect3DTexture9* diffuse = NewTexture();
    IDirect3DTexture9* light = NewTexture();
    diffuse->AddRef(); // the test's own reference, to watch the count
    light->AddRef();
    {
        Scene scene(device);
        EXPECT_EQ(scene.GetDevice(), device);
        // The second number is part of the key: kinds 0 and 6 share a name yet keep separate
        // textures, and 7 finds nothing.
        scene.AddTexture("bark.dds", 0, diffuse);
        scene.AddTexture("bark.dds", 6, light);
        EXPECT_EQ(scene.GetTexture("bark.dds", 0), diffuse);
        EXPECT_EQ(scene.GetTexture("bark.dds", 6), light);
        EXPECT_EQ(scene.GetTexture("bark.dds", 7), nullptr);
        EXPECT_EQ(scene.GetTexture("Bark.dds", 0), nullptr) << "names compare byte-wise";
        EXPECT_EQ(scene.GetTextureCount(), 2u);
    }
    // Two references existed, one from creation and one from the test. After the scene has given
    // up the first, this release is the last and returns 0; a higher number would mean a leak.
    EXPECT_EQ(diffuse->Release(), 0u) << "the scene released its reference once";
    EXPECT_EQ(light->Release(), 0u);
}

TEST_F(SceneTest, CurrentCameraIsPublishedForBillboardsAndTextureTransforms)
{
    std::unique_ptr<Camera, Deleter> camera(new Camera("Camera01"));
    Scene scene(device);
    EXPECT_EQ(scene.GetCurrentCamera(), nullptr);
    scene.SetCurrentCamera(camera.get());
    scene.PublishCurrentCamera();
    EXPECT_EQ(Object::GetBillboardCamera(), camera.get());
    EXPECT_EQ(EnvironmentMap::GetCurrentCamera(), camera.get());
    EXPECT_EQ(ProjectionMap::GetCurrentCamera(), camera.get());
    EXPECT_EQ(MaxNoiseModifier::GetCamera(), camera.get()) << "the noise fade measures from it";
    scene.SetCurrentCamera(nullptr);
    scene.PublishCurrentCamera();
    EXPECT_EQ(EnvironmentMap::GetCurrentCamera(), nullptr);
    // Published again so that the pointers are set when the camera is deleted below; the scene is
    // still alive at that point, so the camera's own destruction has to clear them.
    scene.SetCurrentCamera(camera.get());
    scene.PublishCurrentCamera();
    camera.reset();
    EXPECT_EQ(Object::GetBillboardCamera(), nullptr) << "a destroyed camera is not left published";
    EXPECT_EQ(ProjectionMap::GetCurrentCamera(), nullptr);
    EXPECT_EQ(MaxNoiseModifier::GetCamera(), nullptr);
}

// Scenes loaded one after another: the first goes with its own camera after a frame, and
// the next scene's frame, the billboards and the materials find no camera of it left.
TEST_F(SceneTest, SceneGoneWithItsCameraLeavesNoViewPublished)
{
    {
        Scene first(device);
        auto* camera = new Camera("Camera01");
        first.AddObject(camera);
        first.SetCurrentCamera(camera);
        first.Update();
        ASSERT_EQ(Camera::GetAppliedCamera(), camera);
        ASSERT_EQ(Object::GetBillboardCamera(), camera);
    }
    EXPECT_EQ(Camera::GetAppliedCamera(), nullptr);
    EXPECT_EQ(Object::GetBillboardCamera(), nullptr);
    EXPECT_EQ(ProjectionMap::GetCurrentCamera(), nullptr);
    EXPECT_EQ(MaxNoiseModifier::GetCamera(), nullptr);

    Scene second(device);
    second.UpdateAndRender();
    EXPECT_EQ(Object::GetBillboardCamera(), nullptr);
}

TEST_F(SceneTest, DrawMeshPublishesTheDrawnObjectAndItsWorldMatrix)
{
    ScenePack::GeomObject record;
    record.mutable_object()->set_name("Tree01");
    ScenePack::Mesh* mesh = record.add_meshframe()->add_mesh();
    mesh->set_vertexformat(0x112);
    mesh->set_numvertices(1);
    mesh->set_vertices(std::string(32, '\0'));
    std::unique_ptr<GeomObject, Deleter> tree(new GeomObject(record, nullptr));
    EXPECT_EQ(tree->GetType(), Object::kTypeGeomObject);
    EXPECT_TRUE(tree->IsGeometry());
    tree->GetWorldMatrix() = ::SceneTest::Translation(3, 4, 5);
    tree->DrawMesh(device, 0, 0);
    EXPECT_EQ(GeomObject::GetDrawnObject(), tree.get());
    D3DMATRIX world{};
    device->GetTransform(D3DTS_WORLD, &world);
    // Row 4, column 2 holds the Y part of the translation (3, 4, 5).
    EXPECT_EQ(world._42, 4.0f);
    tree.reset();
    EXPECT_EQ(GeomObject::GetDrawnObject(), nullptr);
}

TEST_F(SceneTest, VisibilityPassesDownToGeometryChildrenOnly)
{
    std::unique_ptr<GeomObject, Deleter> root(new GeomObject("root")), leaf(new GeomObject("leaf")),
        below(new GeomObject("below"));
    std::unique_ptr<Object, Deleter> dummy(new Object("dummy"));
    // root has two children, leaf and dummy, and below hangs under dummy. dummy is a plain Object,
    // so the walk stops there and below stays visible although its grandparent is hidden.
    root->AddChild(leaf.get());
    root->AddChild(dummy.get());
    dummy->AddChild(below.get());
    root->SetVisible(false, true);
    EXPECT_FALSE(root->IsVisible());
    EXPECT_FALSE(leaf->IsVisible());
    EXPECT_TRUE(below->IsVisible()) << "a subtree under another type is skipped";
}

} // namespace

namespace {

TEST_F(SceneTest, SetMaterialReplacesTheEntryOfAName)
{
    Scene scene(device);
    auto first = std::make_shared<Material>();
    auto second = std::make_shared<Material>();
    scene.SetMaterial("Bark", first);
    scene.SetMaterial("Bark", second);
    EXPECT_EQ(scene.GetMaterial("Bark"), second);
    EXPECT_EQ(scene.GetMaterialCount(), 1u);
    // A count of 1 is the test's own pointer; 2 would mean the scene still held the old material.
    EXPECT_EQ(first.use_count(), 1) << "the replaced entry is let go";
}

TEST_F(SceneTest, NamePatternsMatchWholeNames)
{
    Scene scene(device);
    EXPECT_FALSE(scene.MatchesNamePattern("Tree01")) << "no patterns";
    scene.AddNamePattern("Tree");
    // Tree matches a part of Tree01, but a pattern has to cover the whole name; Tree.* further
    // down does.
    EXPECT_FALSE(scene.MatchesNamePattern("Tree01"));
    EXPECT_TRUE(scene.MatchesNamePattern("Tree"));
    EXPECT_FALSE(scene.MatchesNamePattern("tree")) << "case counts";

    // A pattern that does not compile is logged and matches nothing; later ones still work.
    scene.AddNamePattern("Rock(");
    EXPECT_NE(NewLogText().find("ERROR: invalid name pattern \"Rock(\""), std::string::npos);
    EXPECT_FALSE(scene.MatchesNamePattern("Rock("));
    scene.AddNamePattern("Tree.*");
    EXPECT_TRUE(scene.MatchesNamePattern("Tree01"));
}

} // namespace

namespace {

Object* RecordNode(const std::string& name)
{
    ScenePack::ObjectProperties record;
    record.set_name(name);
    return new Object(record);
}

TEST_F(SceneTest, RegistrationKeepsTheFirstObjectOfANameAndLookupsCheckTheType)
{
    Scene scene(device);
    auto* first = new GeomObject("X");
    // Held by the test because the scene refuses a second X and so does not take it over.
    std::unique_ptr<Object, Deleter> second(new GeomObject("X"));
    scene.AddObject(first);
    scene.AddObject(second.get());
    scene.AddObject(nullptr);
    EXPECT_NE(NewLogText().find("ERROR: object \"X\" already exists in the scene!\n"), std::string::npos);
    EXPECT_EQ(scene.GetGeomObject("X"), first);
    EXPECT_EQ(scene.GetObjectCount(), 1u);
    EXPECT_EQ(first->GetParent(), scene.GetRoot()) << "an object without parent goes under the root";
    EXPECT_EQ(second->GetParent(), nullptr) << "the refused object is left alone";
    EXPECT_EQ(scene.GetRoot()->GetName(), "SceneRoot");

    auto* lamp = new Light("Lamp");
    scene.AddObject(lamp);
    scene.AddObject(new GeomObject("Zebra"));
    EXPECT_EQ(scene.GetGeomObject("Lamp"), nullptr) << "no geometry object of that name, whatever follows";
    EXPECT_EQ(scene.GetLight("Lamp"), lamp);
    EXPECT_EQ(scene.GetObject("Lamp", Object::kTypeObject), lamp);
    EXPECT_EQ(scene.GetCamera("Lamp"), nullptr);
    EXPECT_EQ(scene.GetObject("Nobody", Object::kTypeObject), nullptr);
}

TEST_F(SceneTest, BillboardPrefixesSetTheFlagsOnRegistration)
{
    struct Case {
        const char* name;
        bool billboard;
        bool upright;
    };
    // bb_ sets the billboard flag and leaves upright on, bb2_ sets it and turns upright off. The
    // prefix has to start the name: xbb_Fern keeps the defaults, no billboard and upright.
    const Case cases[] = {{"bb_Fern", true, true}, {"bb2_Fern", true, false}, {"xbb_Fern", false, true}};
    Scene scene(device);
    for (const Case& c : cases) {
        Object* node = RecordNode(c.name);
        scene.AddObject(node);
        EXPECT_EQ(node->IsBillboard(), c.billboard) << c.name;
        EXPECT_EQ(node->IsUprightBillboard(), c.upright) << c.name;
    }
}

TEST_F(SceneTest, ForEachWalksNamesInOrderAndAnInvalidPatternMatchesNothing)
{
    Scene scene(device);
    // Added out of order on purpose: Tree02 goes in before Tree01, and the walk returns them
    // sorted by name.
    for (const char* name : {"Tree02", "Rock", "Tree01"})
        scene.AddObject(new GeomObject(name));
    std::vector<std::string> seen;
    scene.ForEachObject("Tree.*", [&](Object* object) { seen.push_back(object->GetName()); });
    EXPECT_EQ(seen, (std::vector<std::string>{"Tree01", "Tree02"}));
    scene.ForEachObject("Tree", [&](Object* object) { seen.push_back(object->GetName()); });
    EXPECT_EQ(seen.size(), 2u) << "whole names only";

    scene.ForEachObject("(", [&](Object* object) { seen.push_back(object->GetName()); });
    scene.ForEachMaterial("[", [&](Material* material) { seen.push_back(material->GetName()); });
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_NE(NewLogText().find("ERROR: invalid name pattern \"(\""), std::string::npos);
}

TEST_F(SceneTest, ARemovedObjectStaysInTheTreeUntilItsOwnerDeletesIt)
{
    Scene scene(device);
    auto* parent = new GeomObject("Parent");
    auto* child = new GeomObject("Child");
    auto* lamp = new Light("Lamp");
    scene.AddObject(parent);
    // Parented before it is registered, so AddObject leaves the link alone instead of moving the
    // child under the root.
    parent->AddChild(child);
    scene.AddObject(child);
    parent->AddChild(lamp);
    scene.AddObject(lamp);
    ASSERT_EQ(scene.GetLightManager()->GetLightCount(), 1);

    // Removal ends the lookup by name, while the parent link and the light list stay as they are
    // until the object is deleted. From here on the test has to free both objects.
    scene.RemoveObject(parent);
    scene.RemoveObject(lamp);
    EXPECT_EQ(scene.GetGeomObject("Parent"), nullptr);
    EXPECT_EQ(parent->GetParent(), scene.GetRoot()) << "nothing else is undone";
    EXPECT_EQ(scene.GetLights().size(), 1u);

    delete lamp;
    EXPECT_TRUE(scene.GetLights().empty()) << "a deleted light leaves the lights";
    EXPECT_EQ(scene.GetLightManager()->GetLightCount(), 0);
    delete parent;
    EXPECT_EQ(child->GetParent(), nullptr) << "a deleted parent clears its children's links";
    EXPECT_EQ(scene.GetRoot()->GetChildCount(), 0u) << "and leaves the root's children";
}

TEST_F(SceneTest, AReplacedTextureIsReleased)
{
    IDirect3DTexture9* old = NewTexture();
    IDirect3DTexture9* replacement = NewTexture();
    old->AddRef();
    {
        Scene scene(device);
        scene.AddTexture("bark.dds", 0, old);
        scene.AddTexture("bark.dds", 0, replacement);
        // Creation and AddRef make two references, so a 0 here, with the scene still alive, shows
        // that the replacing call released the old one rather than the scene's destructor.
        EXPECT_EQ(old->Release(), 0u) << "the scene gave up its reference on the replaced texture";
        EXPECT_EQ(scene.GetTexture("bark.dds", 0), replacement);
    }
}

TEST_F(SceneTest, LightsGetTuningParametersUnderSanitizedNames)
{
    Scene scene(device);
    auto* light = new Light("a b.c");
    light->SetDiffuse(0.25f, 0.5f, 0.75f);
    scene.AddObject(light);
    EXPECT_TRUE(light->IsEnabled());
    TuningControl control;
    scene.RegisterTuning(&control, "Scene.");
    // Prefix, light name and parameter are joined; in the light's name the blank and the dot
    // become underscores, so `a b.c` gives a_b_c and the dot stays a separator.
    for (const char* name :
         {"Scene.a_b_c.Color.r", "Scene.a_b_c.Color.g", "Scene.a_b_c.Color.b", "Scene.a_b_c.Enable",
          "Scene.a_b_c.Range", "Scene.a_b_c.ShaderAttenuationSmooth"})
        EXPECT_TRUE(control.HasParameter(name)) << name;
    EXPECT_EQ(*control.GetValuePtr("Scene.a_b_c.Color.g"), 0.5f);

    struct Case {
        float value;
        bool enabled;
    };
    // The value is a float used as a switch: it has to be above 0.5, so 0.5 itself turns the light
    // off and 0.51 turns it on.
    for (const Case c : {Case{0.5f, false}, Case{0.51f, true}}) {
        *control.GetValuePtr("Scene.a_b_c.Enable") = c.value;
        control.CallHandlers("Scene.a_b_c.Enable");
        EXPECT_EQ(light->IsEnabled(), c.enabled) << c.value;
    }
    *control.GetValuePtr("Scene.a_b_c.Color.r") = 1.0f;
    control.CallHandlers("Scene.a_b_c.Color.r");
    EXPECT_EQ(light->GetD3DLight().Specular.r, 1.0f) << "colour handlers set diffuse and specular";
    EXPECT_EQ(SanitizeTuningName("a b.c d"), "a_b_c_d");
}

TEST_F(SceneTest, SetLightManagerHandsTheLightsOverAndDeletesOnlyTheSceneOwnManager)
{
    // Managers of the test live on the stack: deleting one would be a fault under ASan,
    // and the scene's own manager not being deleted a leak.
    LightManager first;
    LightManager second;
    // Declared after the managers, so the scene is destroyed first and its last manager is still
    // alive then.
    Scene scene(device);
    scene.AddObject(new Light("Lamp"));
    // The first call replaces the manager the scene made itself and deletes it; the second
    // replaces one it was given and must leave it alone. The light is handed on each time, and
    // `first` keeps its own entry.
    scene.SetLightManager(&first);
    scene.SetLightManager(&second);
    EXPECT_EQ(first.GetLightCount(), 1);
    EXPECT_EQ(second.GetLightCount(), 1);
    scene.DisableAllLights();
    // Slot -1 marks a light that occupies no device slot; enabling gives it the first one, 0.
    EXPECT_EQ(second.GetLight(0)->GetSlot(), -1);
    scene.EnableAllLights();
    EXPECT_EQ(second.GetLight(0)->GetSlot(), 0);
}

} // namespace
