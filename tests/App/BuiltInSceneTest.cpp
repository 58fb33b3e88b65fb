// The built-in scene's packs: they load without complaint, hold every object the renderer
// looks up by name with the kind it expects, and their rides, homes and cameras have the
// shape the characters and the camera tour rely on.
#include "BuiltInSceneFixture.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/System/StringsFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <set>

namespace {

using AppTest::BuiltInSceneFixture;

std::string Numbered(const char* format, int a, int b = 0)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

D3DXVECTOR3 Position(const D3DXMATRIX& m)
{
    return {m._41, m._42, m._43};
}
float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d{a.x - b.x, a.y - b.y, a.z - b.z};
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The length of a ride along its keys.
float RideLength(const Object& object)
{
    const auto& keys = *object.GetKeyMatrices();
    float length = 0;
    for (size_t i = 1; i < keys.size(); ++i)
        length += Distance(Position(keys[i]), Position(keys[i - 1]));
    return length;
}

class BuiltInSceneTest : public BuiltInSceneFixture {};

TEST_F(BuiltInSceneTest, PacksLoadWithoutFaultsInTheLog)
{
    for (const char* text : {"FAILED", "ERROR", "unknown map id", "have vertex color"})
        EXPECT_EQ(loadLog.find(text), std::string::npos) << text << " in:\n" << loadLog;
}

TEST_F(BuiltInSceneTest, EveryNamedObjectExistsWithItsKind)
{
    std::vector<std::string> shapes{"Landscape01",  "Landscape02", "Water01",     "Grass_Surface01",
                                    "Background01", "Mountains01", "Mountains02", "Sunset01",
                                    "Stars01",      "Wood01",      "Trees01",     "Trees02",
                                    "BrokenTree01", "Bush01"};
    std::vector<std::string> dummies{
        "Dummy_Bugs",    "Butterflyarea_center01", "Butterflyarea_height01", "Butterflyarea_radius01",
        "Dummy_meter01", "Dummy_meter02"};
    for (int i = 1; i <= 7; ++i)
        shapes.push_back(Numbered("Grass_Sample%02d", i));
    for (int i = 1; i <= 4; ++i)
        shapes.push_back(Numbered("Mushroom%02d", i));
    for (int i = 1; i <= 3; ++i) {
        shapes.push_back(Numbered("Branch%02d", i));
        dummies.push_back(Numbered("Dummy_glimm_way%02d", i));
    }
    for (int i = 1; i <= 6; ++i) {
        shapes.push_back(Numbered("Door%02d", i));
        shapes.push_back(Numbered("Shadow_box%02d", i));
        dummies.push_back(Numbered("Dummy_Bugs%02d", i));
    }
    dummies.pop_back(); // five numbered swarms
    for (int i = 1; i <= 24; ++i)
        dummies.push_back(Numbered("Dummy_glimm_stat%02d", i));

    for (const std::string& name : shapes) {
        GeomObject* object = scene->GetGeomObject(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_GE(object->GetMeshCount(), 1) << name;
    }
    for (const std::string& name : dummies) {
        GeomObject* object = scene->GetGeomObject(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->GetMeshCount(), 0) << name << " is a dummy";
    }
    for (const char* name : {"Landscape01", "Grass_Surface01", "Water01"})
        EXPECT_EQ(scene->GetGeomObject(name)->GetMeshCount(), 1) << name;
    EXPECT_NE(scene->GetLight("Moonlight01"), nullptr);
    EXPECT_EQ(scene->GetLights().size(), 7u) << "moonlight and a warm light at each home";
    EXPECT_EQ(scene->GetAmbient() & 0xFF000000u, 0xFF000000u);
    EXPECT_GE(Names("Camera_obstacle\\d\\d").size(), 6u);
}

TEST_F(BuiltInSceneTest, BranchesCarryTwoTextureSetsOfFortyBytes)
{
    for (int i = 1; i <= 3; ++i) {
        GeomObject* branch = scene->GetGeomObject(Numbered("Branch%02d", i));
        ASSERT_NE(branch, nullptr);
        ASSERT_EQ(branch->GetMeshCount(), 1);
        EXPECT_EQ(branch->GetMesh(0)->GetVertexFormat(), uint32_t(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2));
        EXPECT_EQ(branch->GetMesh(0)->GetVertexSize(), 40u);
    }
}

TEST_F(BuiltInSceneTest, RidesAreKeyedPathsOfThirtyToSixtyUnits)
{
    const std::vector<std::string> rides = Names("Dummy_home\\d+_\\d+|Dummy_glimm_way\\d+");
    ASSERT_EQ(rides.size(), 6u * 3u + 3u);
    for (const std::string& name : rides) {
        Object* ride = scene->GetGeomObject(name);
        ASSERT_GE(ride->GetAnimationKeyCount(), 2) << name;
        EXPECT_GT(ride->GetAnimationTimeEnd(), ride->GetAnimationTimeStart()) << name;
        const float length = RideLength(*ride);
        EXPECT_GE(length, 30.0f) << name;
        EXPECT_LE(length, 60.0f) << name;
    }
}

TEST_F(BuiltInSceneTest, EachHomeHasThreePathsEndingAtItsDoor)
{
    const std::vector<std::string> homes = Names("Dummy_home(\\d+)_01");
    ASSERT_EQ(homes.size(), 6u);
    for (int home = 1; home <= 6; ++home) {
        const std::vector<std::string> paths = Names(Numbered("Dummy_home%02d_\\d+", home));
        EXPECT_EQ(paths.size(), 3u) << home;
        GeomObject* door = scene->GetGeomObject(Numbered("Door%02d", home));
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->GetChildCount(), 1u) << "the door's one child";
        EXPECT_GE(door->GetAnimationKeyCount(), 2) << "the door opens";
        const D3DXVECTOR3 doorAt = Position((*door->GetKeyMatrices())[0]);
        for (const std::string& path : paths) {
            const auto& keys = *scene->GetGeomObject(path)->GetKeyMatrices();
            EXPECT_LT(Distance(Position(keys.back()), doorAt), 10.0f) << path << " ends at the door";
            EXPECT_GT(Distance(Position(keys.front()), doorAt), 20.0f) << path << " starts outside";
        }
    }
}

TEST_F(BuiltInSceneTest, TwentyTourCamerasInEightGroupsAndTheTrackCamera)
{
    const std::regex tour("Camera(\\d+)_(\\d+)");
    std::set<int> groups;
    int cameras = 0;
    scene->ForEachObject("Camera.*", [&](Object* object) {
        std::smatch match;
        if (object->GetType() == Object::kTypeCamera && std::regex_match(object->GetName(), match, tour)) {
            ++cameras;
            groups.insert(std::stoi(match[1]));
        }
    });
    EXPECT_EQ(cameras, 20);
    EXPECT_EQ(groups.size(), 8u);
    Camera* track = scene->GetCamera("Camera_track01");
    ASSERT_NE(track, nullptr);
    EXPECT_GE(track->GetAnimationKeyCount(), 2);
}

TEST_F(BuiltInSceneTest, OneMeterIsTenUnits)
{
    const D3DXVECTOR3 a = Position(scene->GetGeomObject("Dummy_meter01")->GetLocalMatrix());
    const D3DXVECTOR3 b = Position(scene->GetGeomObject("Dummy_meter02")->GetLocalMatrix());
    EXPECT_FLOAT_EQ(Distance(a, b), 10.0f);
}

// Every line of the scene's name lists names an object of the packs (a "[...]" line of
// the leaves list is a group header).
TEST_F(BuiltInSceneTest, EveryListLineMatchesAnObject)
{
    for (const char* list : {"fog_excluded.txt", "UnderwaterObjects.txt", "AbovewaterObjects.txt",
                             "Leaves.txt", "startup_cameras.txt"}) {
        const std::vector<std::string> lines = LoadStringsFile(list);
        EXPECT_FALSE(lines.empty()) << list;
        for (const std::string& line : lines) {
            if (line.starts_with("["))
                continue;
            EXPECT_FALSE(Names(line).empty()) << list << ": " << line;
        }
    }
}

} // namespace
