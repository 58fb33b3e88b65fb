// Scene packs read into a scene: the parse cache, the build order, parent links, the
// ambient colour, the texture folder and broken packs. The packs are built from the
// descriptions in tests/data/scenes.
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/MaxNoiseModifier.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Progress final : public Scene::CLoadingProgressHandler {
public:
    void OnLoadingProgress(int32_t index, int32_t total) override { steps.emplace_back(index, total); }
    std::vector<std::pair<int32_t, int32_t>> steps;
};

class SceneLoadingTest : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        GraphicsTest::DeviceLayerTest::SetUp();
        // Packs are opened by their full paths.
        Storage::GetMainStorage()->AddStorage(&disk, true);
        scene = std::make_unique<Scene>(device);
    }
    void TearDown() override
    {
        // Undo the setup in reverse. The scene goes while the device still exists, and the storage
        // is taken out of the main storage before the `disk` member is destroyed, which would
        // leave a dangling pointer there.
        scene.reset();
        Storage::GetMainStorage()->RemoveStorage(&disk);
        GraphicsTest::DeviceLayerTest::TearDown();
    }

    // The built pack copied into the test's folder under `name`.
    std::string Pack(const std::string& pack, const std::string& name)
    {
        // Overwriting is allowed so that a test can put a different pack under a path the scene
        // has already parsed.
        const fs::path target = folder.Path() / name;
        fs::copy_file(TestSupport::BuildFolder() / "scenes" / pack, target,
                      fs::copy_options::overwrite_existing);
        return target.string();
    }

    const std::string& Name(Object* object) { return object->GetName(); }

    TestSupport::TempDir folder;
    Storage::CDiskStorage disk;
    std::unique_ptr<Scene> scene;
};

TEST_F(SceneLoadingTest, LoadOrderPackLinksItemsAndReportsEveryStep)
{
    const std::string path = Pack("load_order.sss", "load_order.sss");
    // Parsing alone returns the item count, 13, and keeps the result for the path. The load below
    // uses the same path and reports against the same total.
    EXPECT_EQ(scene->ParseSceneFile(path), 13);
    Progress progress;
    scene->Load(path, &progress);

    ASSERT_EQ(progress.steps.size(), 13u);
    for (int32_t i = 0; i < 13; ++i)
        EXPECT_EQ(progress.steps[size_t(i)], std::make_pair(i, 13));
    EXPECT_EQ(scene->GetName(), path);
    EXPECT_EQ(scene->GetPath(), path);
    // The load used up the parsed message, so the path counts as unparsed again.
    EXPECT_FALSE(scene->HasParsedFile(path));

    GeomObject* trunk = scene->GetGeomObject("Trunk");
    GeomObject* leaf = scene->GetGeomObject("Leaf");
    ASSERT_NE(trunk, nullptr);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->GetParent(), trunk) << "a child may come before its parent";
    EXPECT_EQ(scene->GetGeomObject("Bulb")->GetParent(), scene->GetLight("Lamp")) << "under a light";
    EXPECT_EQ(trunk->GetParent(), scene->GetRoot());

    const std::string log = NewLogText();
    EXPECT_NE(log.find("ERROR: object \"Leaf\" already exists in the scene!"), std::string::npos);
    // The duplicate stays linked where the file puts it: the second child of the bulb.
    EXPECT_EQ(scene->GetGeomObject("Bulb")->GetChildCount(), 1u);

    // A cycle is broken at the item that would close it.
    EXPECT_NE(log.find("\"CycleB\" cannot be a child of \"CycleA\""), std::string::npos);
    // What remains of the cycle is a plain chain: root, CycleB, CycleA. The link from CycleA to
    // CycleB stays, and the refused one falls back to the root.
    EXPECT_EQ(scene->GetGeomObject("CycleB")->GetParent(), scene->GetRoot());
    EXPECT_EQ(scene->GetGeomObject("CycleA")->GetParent(), scene->GetGeomObject("CycleB"));
    EXPECT_EQ(scene->GetGeomObject("Self")->GetParent(), scene->GetRoot());

    // Channels are clamped to 0..1 and scaled to bytes in ARGB order: alpha 1 gives FF, 0.5 gives
    // 127.5, rounded to 80 hex, 1.2 gives FF and -0.1 gives 00.
    EXPECT_EQ(scene->GetAmbient(), 0xFF80FF00u) << "(0.5, 1.2, -0.1) with alpha 1";
    EXPECT_TRUE(trunk->HasAmbient());
    EXPECT_EQ(trunk->GetAmbient(), 0xFF80FF00u);
    EXPECT_FALSE(scene->GetGeomObject("Rock")->HasAmbient()) << "excluded from the ambient colour";

    ASSERT_EQ(trunk->GetExcludedLights().size(), 1u);
    EXPECT_EQ(trunk->GetExcludedLights()[0], scene->GetLight("Lamp"));
    EXPECT_EQ(scene->GetCurrentCamera(), scene->GetCamera("CamA"));
    EXPECT_EQ(scene->GetLights().size(), 2u);
}

// Loads two packs into one scene to show what the second may touch: it can hang objects under
// parents from the first, but the current camera and ambient colour set by the first stay.
TEST_F(SceneLoadingTest, ASecondPackLinksToTheFirstAndKeepsItsCameraAndAmbient)
{
    scene->Load(Pack("load_order.sss", "first.sss"), nullptr);
    scene->Load(Pack("second.sss", "second.sss"), nullptr);
    GeomObject* branch = scene->GetGeomObject("Branch");
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->GetParent(), scene->GetGeomObject("Trunk")) << "a parent of an earlier file";
    EXPECT_EQ(scene->GetGeomObject("Twig")->GetParent(), branch);
    EXPECT_EQ(scene->GetCurrentCamera(), scene->GetCamera("CamA"));
    EXPECT_EQ(scene->GetAmbient(), 0xFF80FF00u) << "excluded names without a colour change nothing";
    EXPECT_FALSE(branch->HasAmbient());
    // The scene holds three lights by now, yet Branch excludes one and Trunk still has the single
    // exclusion from its own load, so a load neither looks back at older lights nor extends older
    // objects.
    EXPECT_EQ(branch->GetExcludedLights().size(), 1u) << "lights of this file only";
    EXPECT_TRUE(scene->GetGeomObject("Trunk")->GetExcludedLights().size() == 1u);
    EXPECT_EQ(scene->GetLights().size(), 3u);
}

// Both packs are put under the same path in turn. The second parse must replace the cached 13-item
// message with the 4-item one; if the old one survived, Trunk would appear in place of Branch.
TEST_F(SceneLoadingTest, ParsingTwiceBuildsTheSecondMessage)
{
    const std::string path = Pack("load_order.sss", "pack.sss");
    EXPECT_EQ(scene->ParseSceneFile(path), 13);
    Pack("second.sss", "pack.sss");
    EXPECT_EQ(scene->ParseSceneFile(path), 4);
    scene->Load(path, nullptr);
    EXPECT_NE(scene->GetGeomObject("Branch"), nullptr);
    EXPECT_EQ(scene->GetGeomObject("Trunk"), nullptr);
}

// A parse of a path with no file returns 0 and must not be remembered. Otherwise the load after
// the pack has appeared would reuse the empty result and Branch would be absent.
TEST_F(SceneLoadingTest, AFailedLoadLeavesNothingCachedSoALaterLoadParses)
{
    const std::string path = (folder.Path() / "late.sss").string();
    EXPECT_EQ(scene->ParseSceneFile(path), 0);
    scene->Load(path, nullptr);
    EXPECT_NE(NewLogText().find("FAILED to load scene file: " + path + "\n"), std::string::npos);
    EXPECT_EQ(scene->GetObjectCount(), 0u);
    EXPECT_FALSE(scene->HasParsedFile(path));

    Pack("second.sss", "late.sss");
    scene->Load(path, nullptr);
    EXPECT_NE(scene->GetGeomObject("Branch"), nullptr);
}

TEST_F(SceneLoadingTest, TextureFolderServesOnlyDuringTheLoad)
{
    const std::string path = Pack("textures.sss", "textures.sss");
    // The folder's name is the pack's path with `.sss` replaced by `.textures`, hence
    // textures.textures next to textures.sss.
    fs::create_directory(folder.Path() / "textures.textures");
    fs::copy_file(TestSupport::DataFolder() / "scenes" / "loose" / "loose.dds",
                  folder.Path() / "textures.textures" / "loose.dds");
    // A hook around the material that needs the loose file sees the folder mounted.
    bool openedDuringLoad = false;
    // The hook looks at the call with flag 1 and ignores other flags. The bare file name can be
    // opened only while the texture folder is mounted, so the open itself is the test.
    scene->AddLoadHook("Loose", [&](int32_t flag) {
        if (flag != 1)
            return;
        Storage::IStorageFile* file = Storage::GetMainStorage()->Open("loose.dds");
        openedDuringLoad = file != nullptr;
        Storage::GetMainStorage()->Close(file);
    });
    scene->Load(path, nullptr);
    EXPECT_TRUE(openedDuringLoad);
    EXPECT_EQ(Storage::GetMainStorage()->Open("loose.dds"), nullptr) << "the folder is gone after the load";
    EXPECT_EQ(scene->GetTextureCount(), 2u) << "one embedded image, one from the folder";
    EXPECT_EQ(NewLogText().find("FAILED to find and load texture"), std::string::npos);
}

// `abc` is too short to carry a four-character extension such as `.sss`, so nothing is cut off and
// the folder is abc.textures.
TEST_F(SceneLoadingTest, AThreeCharacterPathLooksForThePathPlusTextures)
{
    const std::string path = Pack("textures.sss", "abc");
    fs::create_directory(folder.Path() / "abc.textures");
    fs::copy_file(TestSupport::DataFolder() / "scenes" / "loose" / "loose.dds",
                  folder.Path() / "abc.textures" / "loose.dds");
    // The path has to stay exactly three characters long, so the load gets the relative name and
    // the test moves into the folder for it. The old directory is restored before the check, ahead
    // of the folder's removal.
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    scene->Load("abc", nullptr);
    fs::current_path(previous);
    EXPECT_EQ(scene->GetTextureCount(), 2u);
}

TEST_F(SceneLoadingTest, BrokenPacksAreLoggedAndWhatWasReadIsBuilt)
{
    struct Case {
        const char* pack;
        const char* builtItem; // an object or material the readable part holds; null for none
    };
    // Where a pack has a readable part, the named item must exist after the failed load; for the
    // two null entries the log line is the whole check.
    const Case cases[] = {{"truncated.sss", "Bark"},
                          {"missing_required.sss", "AfterFault"},
                          {"garbage.sss", nullptr},
                          {"empty.sss", nullptr}};
    for (const Case& c : cases) {
        Scene broken(device);
        const std::string path = Pack(c.pack, c.pack);
        broken.Load(path, nullptr);
        EXPECT_NE(NewLogText().find("FAILED to parse scene file: " + path + "\n"), std::string::npos)
            << c.pack;
        if (c.builtItem != nullptr)
            EXPECT_TRUE(broken.GetMaterial(c.builtItem) != nullptr ||
                        broken.GetObject(c.builtItem, Object::kTypeObject) != nullptr)
                << c.pack;
    }
    // The material NoPower must come out of this pack too, although its parse fails as a whole.
    Scene partial(device);
    partial.Load(Pack("missing_required.sss", "again.sss"), nullptr);
    ASSERT_NE(partial.GetMaterial("NoPower"), nullptr);
}

TEST_F(SceneLoadingTest, RegistrationQueuesMeshObjectsOnceAndRemovalTakesThemOut)
{
    scene->Load(Pack("load_order.sss", "load_order.sss"), nullptr);
    // Only "Trunk" has a mesh; the duplicate "Leaf" and the other nodes add nothing.
    ASSERT_EQ(scene->GetRenderQueue().GetCount(), 1);
    GeomObject* trunk = scene->GetGeomObject("Trunk");
    EXPECT_EQ(scene->GetRenderQueue().GetPart(0), trunk->GetPart(0));
    scene->RemoveObject(trunk);
    EXPECT_EQ(scene->GetRenderQueue().GetCount(), 0);
    // Removal takes the object out of the scene's lookup and the queue but does not delete it, so
    // the test frees it.
    delete trunk;
}

TEST_F(SceneLoadingTest, AFrameSetsTheCameraThenTheLightsThenDraws)
{
    scene->Load(Pack("load_order.sss", "load_order.sss"), nullptr);
    // The test process has no effect files: the trunk draws in one plain pass.
    scene->GetGeomObject("Trunk")->GetMesh(0)->SetUseMaterial(false);
    // Cleared first, so that a non-null camera found after the frame was published by that frame
    // and not left by an earlier step.
    MaxNoiseModifier::SetCamera(nullptr);
    StartCallLog();
    scene->UpdateAndRender();
    EXPECT_NE(scene->GetCurrentCamera(), nullptr);
    EXPECT_EQ(MaxNoiseModifier::GetCamera(), scene->GetCurrentCamera()) << "the noise camera is published";
    const std::vector<Platform::D3D9CallRecord> log = Hooks().CallLog();
    // Index of the first logged call of this kind, with the first argument compared unless anyArg
    // is set. A missing call gives log.size(), which is past each real index, so a call that never
    // happened fails the order checks.
    const auto first = [&](Platform::D3D9Call call, uint64_t arg0, bool anyArg) {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].call == call && (anyArg || log[i].args[0] == arg0))
                return i;
        return log.size();
    };
    const size_t view = first(Platform::D3D9Call::SetTransform, D3DTS_VIEW, false);
    const size_t projection = first(Platform::D3D9Call::SetTransform, D3DTS_PROJECTION, false);
    const size_t light = first(Platform::D3D9Call::SetLight, 0, true);
    const size_t world = first(Platform::D3D9Call::SetTransform, D3DTS_WORLD, false);
    const size_t draw = first(Platform::D3D9Call::DrawIndexedPrimitive, 0, true);
    ASSERT_LT(draw, log.size());
    EXPECT_LT(world, draw);
    EXPECT_LT(view, light);
    EXPECT_LT(projection, light);
    EXPECT_LT(light, draw);

    // Without a camera view and projection stay and the queue still draws.
    scene->SetCurrentCamera(nullptr);
    StartCallLog();
    scene->UpdateAndRender();
    const std::vector<Platform::D3D9CallRecord> again = Hooks().CallLog();
    Hooks().DisableCallLog();
    // An empty log would let the loop below pass without checking a call.
    ASSERT_FALSE(again.empty());
    for (const Platform::D3D9CallRecord& record : again)
        if (record.call == Platform::D3D9Call::SetTransform)
            EXPECT_EQ(record.args[0], uint64_t(D3DTS_WORLD)) << record.ToString();
    EXPECT_GT(Calls(Platform::D3D9Call::SetTransform), 0u);
    EXPECT_GT(Calls(Platform::D3D9Call::DrawIndexedPrimitive), 0u) << "the queue still draws";
}

TEST_F(SceneLoadingTest, PackedAmbientColours)
{
    EXPECT_EQ(PackAmbientColor(0.5f, 1.2f, -0.1f, 1.0f), 0xFF80FF00u);
    EXPECT_EQ(PackAmbientColor(1.0f, 1.0f, 1.0f, 1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(PackAmbientColor(0.5f, 0.5f, 0.5f, 1.0f), 0xFF808080u);
}

} // namespace
