#include "Engine/Scene/Scene.h"
#include "Engine/Effects/EnvironmentMap.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/ProjectionMap.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Graphics/GraphicsTestDevice.h"
#include "SceneTestSupport.h"

#include "Scene.pb.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Deleter {
    void operator()(Object* object) const { delete object; }
};

class SceneTest : public GraphicsTest::DeviceLayerTest {
protected:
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
        scene.AddTexture("bark.dds", 0, diffuse);
        scene.AddTexture("bark.dds", 6, light);
        EXPECT_EQ(scene.GetTexture("bark.dds", 0), diffuse);
        EXPECT_EQ(scene.GetTexture("bark.dds", 6), light);
        EXPECT_EQ(scene.GetTexture("bark.dds", 7), nullptr);
        EXPECT_EQ(scene.GetTexture("Bark.dds", 0), nullptr) << "names compare byte-wise";
        EXPECT_EQ(scene.GetTextureCount(), 2u);
    }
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
    scene.SetCurrentCamera(nullptr);
    scene.PublishCurrentCamera();
    EXPECT_EQ(EnvironmentMap::GetCurrentCamera(), nullptr);
    scene.SetCurrentCamera(camera.get());
    scene.PublishCurrentCamera();
    camera.reset();
    EXPECT_EQ(Object::GetBillboardCamera(), nullptr) << "a destroyed camera is not left published";
    EXPECT_EQ(ProjectionMap::GetCurrentCamera(), nullptr);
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
    EXPECT_EQ(world._42, 4.0f);
    tree.reset();
    EXPECT_EQ(GeomObject::GetDrawnObject(), nullptr);
}

TEST_F(SceneTest, VisibilityPassesDownToGeometryChildrenOnly)
{
    std::unique_ptr<GeomObject, Deleter> root(new GeomObject("root")), leaf(new GeomObject("leaf")),
        below(new GeomObject("below"));
    std::unique_ptr<Object, Deleter> dummy(new Object("dummy"));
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
    EXPECT_EQ(first.use_count(), 1) << "the replaced entry is let go";
}

TEST_F(SceneTest, NamePatternsMatchWholeNames)
{
    Scene scene(device);
    EXPECT_FALSE(scene.MatchesNamePattern("Tree01")) << "no patterns";
    scene.AddNamePattern("Tree");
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
