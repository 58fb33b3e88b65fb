// The scene set-up over small built packs: quality switches, loading total, log order,
// background colour, fog exclusion, triangle order and the ambient colours.
#include "SceneSetUpFixture.h"

#include "App/ObjectNameLists.h"
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using AppTest::SceneSetUpFixture;

// Builds a whole scene with InitScene from the fixture's small packs and reads the outcome back
// from the application's members, the scene and the log text. The order matters: settings, tuning
// values, list files and pack contents go in before InitScene, which reads them as it runs. A test
// that runs InitScene again calls DeleteMainScene first. Tuning values changed afterwards take
// effect through CallHandlers, which runs the handlers that the set-up registered.
class GlimmWyldraAppSceneTest : public SceneSetUpFixture {};

// The item count of every pack, read by a scene of its own.
int32_t PackItemCount(IDirect3DDevice9* device)
{
    // A scene of its own keeps the counting pass apart from the main scene, so the total can be
    // compared with what InitScene works out later.
    Scene counter(device);
    int32_t total = 0;
    for (const char* pack : CGlimmWyldraApp::kScenePacks)
        total += counter.ParseSceneFile(pack);
    return total;
}

TEST_F(GlimmWyldraAppSceneTest, LoadingTotalIsThePacksItemsPlusTheSoundShareUnlessSoundIsOff)
{
    const int32_t items = PackItemCount(device);
    // Pinning the sum keeps the comparison below from passing as 0 == 0 if the fixture packs
    // stopped parsing.
    EXPECT_EQ(items, 38) << "29 + 3 + 3 + 3 items in the fixture packs";
    app->InitScene();
    // The fixture's own settings leave the sound share out, so the total here is the 38 items
    // alone.
    EXPECT_EQ(app->m_nLoadingTotal, items);
    for (const char* name : {"Wyldra01", "Moth01", "Glimm02", "Bug01"})
        EXPECT_NE(MainScene().GetGeomObject(name), nullptr)
            << name << ": every pack loads into the one scene";
    EXPECT_EQ(MainScene().GetName(), "MainScene");

    DeleteMainScene();
    // A stored 0 means sound is not disabled, so the second set-up adds the share: 38 + 403 = 441.
    app->m_Settings.Get("DisableSound") = NodeValue(0);
    app->InitScene();
    EXPECT_EQ(app->m_nLoadingTotal, items + CGlimmWyldraApp::kSoundLoadingItems);
    EXPECT_EQ(CGlimmWyldraApp::kSoundLoadingItems, 403);
}

TEST_F(GlimmWyldraAppSceneTest, GraphicsQualitySwitchesTexturesGlowSparksAndWater)
{
    // The first two fields are the inputs, the rest what the set-up must make of them.
    struct Case {
        int quality;
        DWORD pixelShader;
        bool fullSize, blur, sparks;
        int waterLevel;
    };
    // Sparks start at quality 1, full-size textures at 2 and the blur at 3. Quality 2 is listed
    // twice because the water also depends on the pixel shader: version 1.4 gives level 0, version
    // 2.0 gives level 1.
    const Case cases[] = {
        {0, D3DPS_VERSION(2, 0), false, false, false, 0},
        {1, D3DPS_VERSION(2, 0), false, false, true, 1},
        {2, D3DPS_VERSION(1, 4), true, false, true, 0},
        {2, D3DPS_VERSION(2, 0), true, false, true, 1},
        {3, D3DPS_VERSION(2, 0), true, true, true, 2},
        {4, D3DPS_VERSION(3, 0), true, true, true, 2},
        // A stored quality below the scale is the lowest, not everything on.
        {-1, D3DPS_VERSION(3, 0), false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", ps " << std::hex << c.pixelShader);
        DeleteMainScene();
        SetQuality(c.quality, c.pixelShader);
        app->InitScene();
        // Comparing with FALSE turns the BOOL into a bool, so any non-zero value counts as on.
        EXPECT_EQ(app->m_bFullSizeTextures != FALSE, c.fullSize);
        EXPECT_EQ(app->m_bBrillianceBlurEnabled, c.blur);
        EXPECT_EQ(app->m_bSparksEnabled, c.sparks);
        EXPECT_EQ(app->m_nWaterLevel, c.waterLevel);
        // The application keeps the clamped value rather than the stored one: -1 ends up as 0.
        EXPECT_EQ(app->m_nGraphicsQuality, std::max(c.quality, 0));
    }
}

TEST_F(GlimmWyldraAppSceneTest, StepsAreAnnouncedInOrder)
{
    app->InitScene();
    const std::string log = NewLogText();
    const size_t loading = log.find("Loading scene...\n");
    const size_t sounds = log.find("Init sounds\n");
    const size_t cameras = log.find("Init cameras\n");
    const size_t water = log.find("Init water\n");
    const size_t leaves = log.find("Init leaves\n");
    const size_t butterflies = log.find("Init butterflies\n");
    const size_t fog = log.find("Init fog objects\n");
    const size_t blur = log.find("Init brilliance blur\n");
    const size_t glimms = log.find("Init glimms\n");
    const size_t grass = log.find("Init grass\n");
    // A message that is not found gives npos, the largest size_t, which would pass as "later" in a
    // comparison below. The presence of all ten is therefore settled first, and with ASSERT.
    ASSERT_NE(loading, std::string::npos);
    ASSERT_NE(sounds, std::string::npos);
    ASSERT_NE(cameras, std::string::npos);
    ASSERT_NE(water, std::string::npos);
    ASSERT_NE(leaves, std::string::npos);
    ASSERT_NE(butterflies, std::string::npos);
    ASSERT_NE(fog, std::string::npos);
    ASSERT_NE(blur, std::string::npos);
    ASSERT_NE(glimms, std::string::npos);
    ASSERT_NE(grass, std::string::npos);
    // Comparing neighbours is enough to fix the whole order, since "less than" carries over from
    // pair to pair.
    EXPECT_LT(loading, sounds);
    EXPECT_LT(sounds, cameras);
    EXPECT_LT(cameras, water);
    EXPECT_LT(water, leaves);
    EXPECT_LT(leaves, butterflies);
    EXPECT_LT(butterflies, fog);
    EXPECT_LT(fog, blur);
    EXPECT_LT(blur, glimms);
    EXPECT_LT(glimms, grass);
}

TEST_F(GlimmWyldraAppSceneTest, BackgroundColourFollowsItsTuningValues)
{
    app->m_Tuning.GetValue("Water.ReflectionTexture.BackgroundColor.r", 0.0f)[0] = 1.2f;
    app->m_Tuning.GetValue("Water.ReflectionTexture.BackgroundColor.g", 0.0f)[0] = 0.5f;
    app->m_Tuning.GetValue("Water.ReflectionTexture.BackgroundColor.b", 0.0f)[0] = -0.1f;
    app->InitScene();
    // Each channel is clamped to 0..1 and scaled to a byte: 1.2 gives FF, 0.5 gives 80 (127.5
    // rounded up) and -0.1 gives 00, below an opaque alpha of FF.
    EXPECT_EQ(app->m_ClearColor, 0xFFFF8000u);

    *app->m_Tuning.GetValuePtr("Water.ReflectionTexture.BackgroundColor.b") = 1.0f;
    // Writing through the pointer only changes the number; the handler registered by the set-up
    // works the colour out again, here with blue at FF and the other channels as before.
    app->m_Tuning.CallHandlers("Water.ReflectionTexture.BackgroundColor.b");
    EXPECT_EQ(app->m_ClearColor, 0xFFFF80FFu);
}

TEST_F(GlimmWyldraAppSceneTest, TourStartCameraAndWyldraTrianglesFarthestFirst)
{
    app->InitScene();
    ASSERT_NE(MainScene().GetCurrentCamera(), nullptr);
    EXPECT_EQ(MainScene().GetCurrentCamera()->GetName(), "Camera01_01") << "the tour's only start-up camera";

    // Stored near (y -5), far (y 10), middle (y 0) from the camera at y -10; the drawn
    // index range is sorted, the mesh's own indices stay.
    Mesh* mesh = MainScene().GetGeomObject("Wyldra01")->GetMesh(0);
    // Nine indices are three triangles of three corners each.
    std::vector<uint16_t> drawn(9);
    std::memcpy(drawn.data(), mesh->GetIndexRange()->GetData(false), drawn.size() * sizeof(uint16_t));
    // From the camera at y -10 the triangles lie 5, 20 and 10 away, so the second is drawn first
    // (3, 4, 5), then the third (6, 7, 8), then the first (0, 1, 2).
    EXPECT_EQ(drawn, (std::vector<uint16_t>{3, 4, 5, 6, 7, 8, 0, 1, 2}));
    EXPECT_EQ(mesh->GetIndexData(), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(GlimmWyldraAppSceneTest, PacksThatDoNotParseLeaveAnEmptySceneAndTheSetUpCompletes)
{
    // The packs are overwritten before InitScene, so that every one of them fails to parse.
    for (const char* pack : CGlimmWyldraApp::kScenePacks)
        WriteList(pack, "not a scene pack");
    app->InitScene();
    ASSERT_NE(app->m_pMainScene, nullptr);
    EXPECT_EQ(MainScene().GetCurrentCamera(), nullptr);
    EXPECT_EQ(MainScene().GetGeomObject("Wyldra01"), nullptr);
    // No items were read and the fixture's settings add no sound share, so nothing is left to
    // count.
    EXPECT_EQ(app->m_nLoadingTotal, 0);
}

TEST_F(GlimmWyldraAppSceneTest, FogExclusionMatchesWholeNames)
{
    app->InitScene();
    EXPECT_TRUE(MainScene().GetGeomObject("Stars01")->IsFogExcluded());
    EXPECT_TRUE(MainScene().GetGeomObject("Sunset01")->IsFogExcluded());
    // Stars01x begins with a listed name, so a search within the name instead of a match of the
    // whole of it would exclude this object too.
    EXPECT_FALSE(MainScene().GetGeomObject("Stars01x")->IsFogExcluded()) << "a longer name is not the line's";
    EXPECT_FALSE(MainScene().GetGeomObject("Wyldra01")->IsFogExcluded());
}

TEST_F(GlimmWyldraAppSceneTest, ListedObjectsTakeTheAmbientColourOncePerMatchingLine)
{
    // The built-in values must be in place before the set-up, because the objects take their
    // colour from them while it runs.
    UseBuiltInTuning(CGlimmWyldraApp::kListedAmbientNames);
    app->InitScene();
    GeomObject* hair = MainScene().GetGeomObject("Hair01");
    GeomObject* glimm = MainScene().GetGeomObject("Glimm02");
    EXPECT_TRUE(hair->HasAmbient());
    EXPECT_EQ(hair->GetAmbient(), 0xFF122B59u);
    EXPECT_TRUE(glimm->HasAmbient());
    EXPECT_FALSE(MainScene().GetGeomObject("Bug01")->HasAmbient());
    // "Hair.*" and "Hair01" both name it: two handlers; "Glimm.*" one each for two objects.
    EXPECT_EQ(app->m_Tuning.CountHandlers("Ambient.g"), 4u);

    *app->m_Tuning.GetValuePtr("Ambient.g") = 1.0f;
    app->m_Tuning.CallHandlers("Ambient.g");
    // Only the green byte moves, from 2B to FF; red 12 and blue 59 are read again from their
    // unchanged values.
    EXPECT_EQ(hair->GetAmbient(), 0xFF12FF59u);
    EXPECT_EQ(glimm->GetAmbient(), 0xFF12FF59u);
}

TEST_F(GlimmWyldraAppSceneTest, InitAmbientTakesObjectsWhoseFirstMaterialLightsAndSkipsObjectsWithoutMeshes)
{
    // With the list emptied, no listed object takes a colour, so the ambient colours checked below
    // come from InitAmbient.
    WriteList("custom_ambient_objects.txt", "");
    app->m_Tuning.GetValue("Ambient.R", 0.0f)[0] = 1.0f;
    app->InitScene();
    Scene& scene = MainScene();
    // The material exists only once the packs are loaded, so lighting is switched on after
    // InitScene and InitAmbient is then run again by hand.
    scene.GetGeomObject("Wyldra01")->GetMesh(0)->GetMaterial()->GetEffect().SetLighting();
    app->InitAmbient();
    // Every object of the main pack shares the lit material; the other packs' do not light.
    EXPECT_EQ(scene.GetGeomObject("Stars01")->GetAmbient(), 0xFFFF0000u);
    EXPECT_TRUE(scene.GetGeomObject("Wyldra01")->HasAmbient());
    EXPECT_FALSE(scene.GetGeomObject("Moth01")->HasAmbient());
    // An object without meshes has no first material to ask, so it must be passed over before any
    // mesh is fetched.
    EXPECT_FALSE(scene.GetGeomObject("Empty01")->HasAmbient());
    EXPECT_EQ(app->m_Tuning.CountHandlers("Ambient.G"), 5u) << "the five lit objects with meshes";
}

TEST_F(GlimmWyldraAppSceneTest, MissingListIsLoggedAndChangesNothing)
{
    app->InitScene();
    // The set-up has already registered handlers, so the count is compared with this one and not
    // with zero.
    const size_t handlers = app->m_Tuning.CountHandlers("Ambient.r");
    app->InitCustomAmbientObjects({});
    const std::vector<GeomObject*> found = FindObjectsByNameList("no_such_list.txt", MainScene());
    EXPECT_TRUE(found.empty());
    EXPECT_NE(NewLogText().find("Error: Failed to open strings file name \"no_such_list.txt\".\n"),
              std::string::npos);
    EXPECT_EQ(app->m_Tuning.CountHandlers("Ambient.r"), handlers);
}

TEST_F(GlimmWyldraAppSceneTest, BadLineOfAListIsLoggedAndNamesNothing)
{
    app->InitScene();
    // The unclosed group does not compile as an expression. The good lines on both sides of it
    // show that reading goes on after a bad line.
    WriteList("odd_list.txt", "Stars01\n(Hair\nBug01\n");
    const std::vector<GeomObject*> found = FindObjectsByNameList("odd_list.txt", MainScene());
    ASSERT_EQ(found.size(), 2u);
    // The results come in the order of the lines in the file.
    EXPECT_EQ(found[0]->GetName(), "Stars01");
    EXPECT_EQ(found[1]->GetName(), "Bug01");
    EXPECT_NE(NewLogText().find("Error: bad regular expression \"(Hair\" in \"odd_list.txt\".\n"),
              std::string::npos);
}

TEST_F(GlimmWyldraAppSceneTest, OverlongLinesOfAListAreLoggedAndTheLongestAllowedStillCompiles)
{
    app->InitScene();
    // A megabyte of alternatives, the first of which would name Stars01.
    std::string huge = "Stars01";
    // The text starts at 7 characters and grows by 2, so its length stays odd: it passes 1,048,576
    // at 1,048,577, the number expected in the log.
    while (huge.size() < 1024 * 1024)
        huge += "|a";
    // Groups nested as deep as 1,024 characters allow, around a name of the scene.
    const std::string nested = std::string(508, '(') + "Bug01" + std::string(508, ')');
    // 508 + 5 + 508 = 1,021 characters, just inside the limit, and two more parentheses would
    // still fit.
    ASSERT_LE(nested.size(), 1024u);
    WriteList("long_list.txt", huge + "\n" + nested + "\n");
    const std::vector<GeomObject*> found = FindObjectsByNameList("long_list.txt", MainScene());
    // Stars01 is missing from the result, which shows that the overlong line was dropped whole and
    // not cut to its first 1,024 characters.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetName(), "Bug01");
    EXPECT_NE(
        NewLogText().find("Error: a line of 1048577 characters in \"long_list.txt\" is longer than 1024; "
                          "it names nothing.\n"),
        std::string::npos);
}

} // namespace
