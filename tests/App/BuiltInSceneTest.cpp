// The built-in scene's packs: they load without complaint, hold every object the renderer
// looks up by name with the kind it expects, and their rides, homes and cameras have the
// shape the characters and the camera tour rely on.
#include "BuiltInSceneFixture.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/System/StringsFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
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
        // Each key's +Y points along the flight.
        const auto& keys = *ride->GetKeyMatrices();
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            const D3DXVECTOR3 a = Position(keys[i]), b = Position(keys[i + 1]);
            const float along =
                keys[i]._21 * (b.x - a.x) + keys[i]._22 * (b.y - a.y) + keys[i]._23 * (b.z - a.z);
            EXPECT_GT(along, 0.0f) << name << " key " << i;
        }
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

// Whether a triangle shows its front to a viewer on the side its vertex normals point to:
// the scene's cameras show the z-up world unmirrored and the device culls, by default, the
// triangles it sees anticlockwise, so the front is the side it is wound clockwise from.
// +1 front towards the normals, -1 back towards them, 0 for a triangle without area.
int FacingAlongNormals(const Mesh& mesh, uint32_t firstIndex)
{
    const BYTE* vertices = mesh.GetVertexData().data();
    D3DXVECTOR3 corner[3];
    D3DXVECTOR3 normals(0, 0, 0);
    for (uint32_t i = 0; i < 3; ++i) {
        const BYTE* vertex = vertices + size_t{mesh.GetIndex(firstIndex + i)} * mesh.GetVertexSize();
        D3DXVECTOR3 normal;
        std::memcpy(&corner[i], vertex, sizeof(D3DXVECTOR3));
        std::memcpy(&normal, vertex + sizeof(D3DXVECTOR3), sizeof(D3DXVECTOR3));
        normals += normal;
    }
    const D3DXVECTOR3 ab = corner[1] - corner[0], ac = corner[2] - corner[0];
    D3DXVECTOR3 anticlockwiseFront;
    D3DXVec3Cross(&anticlockwiseFront, &ab, &ac);
    if (D3DXVec3Length(&anticlockwiseFront) < 1e-6f)
        return 0;
    return D3DXVec3Dot(&anticlockwiseFront, &normals) < 0.0f ? 1 : -1;
}

// A face turned the wrong way is culled where it should be seen and seen from behind where
// it should be hidden: the near ground vanished and the homes showed their insides.
TEST_F(BuiltInSceneTest, EveryTriangleShowsItsFrontOnTheSideOfItsNormals)
{
    int meshes = 0;
    scene->ForEachObject(".*", [&](Object* object) {
        if (object->GetType() != Object::kTypeGeomObject)
            return;
        auto* geometry = static_cast<GeomObject*>(object);
        for (int m = 0; m < geometry->GetMeshCount(); ++m) {
            const Mesh& mesh = *geometry->GetMesh(m);
            if ((mesh.GetVertexFormat() & D3DFVF_NORMAL) == 0)
                continue;
            ++meshes;
            int backwards = 0;
            for (uint32_t i = 0; i + 2 < mesh.GetIndexCount(); i += 3)
                backwards += FacingAlongNormals(mesh, i) < 0 ? 1 : 0;
            EXPECT_EQ(backwards, 0) << object->GetName() << "[" << m << "] of " << mesh.GetIndexCount() / 3
                                    << " triangles";
        }
    });
    EXPECT_GT(meshes, 50);
}

// Each home's shadow box is the dark inside of its hollow stump: it lies within the stump's
// wall and below its rim, so the stump is what is seen of the home.
TEST_F(BuiltInSceneTest, EveryHomesShadowBoxLiesInsideItsStump)
{
    scene->GetRoot()->UpdateHierarchy();
    GeomObject* wood = scene->GetGeomObject("Wood01");
    ASSERT_NE(wood, nullptr);
    ASSERT_EQ(wood->GetMeshCount(), 1);
    const Mesh& stumps = *wood->GetMesh(0);
    std::vector<D3DXVECTOR3> woodVertices(stumps.GetVertexCount());
    for (size_t v = 0; v < woodVertices.size(); ++v) {
        std::memcpy(&woodVertices[v], stumps.GetVertexData().data() + v * stumps.GetVertexSize(),
                    sizeof(D3DXVECTOR3));
        D3DXVec3TransformCoord(&woodVertices[v], &woodVertices[v], &wood->GetWorldMatrix());
    }
    auto across = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return std::hypot(a.x - b.x, a.y - b.y); };

    for (int home = 1; home <= 6; ++home) {
        GeomObject* box = scene->GetGeomObject(Numbered("Shadow_box%02d", home));
        ASSERT_NE(box, nullptr);
        ASSERT_GE(box->GetMeshCount(), 1);
        const D3DXVECTOR3 boxAt = Position(box->GetWorldMatrix());
        // The stump is the wood within 10 m of the box (the homes stand farther apart).
        std::vector<D3DXVECTOR3> stump;
        for (const D3DXVECTOR3& vertex : woodVertices)
            if (across(vertex, boxAt) < 100.0f)
                stump.push_back(vertex);
        ASSERT_GE(stump.size(), 8u) << home;
        D3DXVECTOR3 low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (const D3DXVECTOR3& vertex : stump) {
            D3DXVec3Minimize(&low, &low, &vertex);
            D3DXVec3Maximize(&high, &high, &vertex);
        }
        const D3DXVECTOR3 axis = (low + high) * 0.5f;
        const float bottom = low.z, rim = high.z;
        float wall = FLT_MAX;
        for (const D3DXVECTOR3& vertex : stump)
            wall = std::min(wall, across(vertex, axis));
        // Between its corners the wall of a stump of eight or more sides comes in to 0.92 of that.
        const float inside = 0.9f * wall;

        const D3DXVECTOR3 boxLow = box->GetBoundingBoxMin(false), boxHigh = box->GetBoundingBoxMax(false);
        for (const D3DXVECTOR3& corner :
             {boxLow, D3DXVECTOR3(boxHigh.x, boxLow.y, 0), D3DXVECTOR3(boxLow.x, boxHigh.y, 0), boxHigh})
            EXPECT_LT(across(corner, axis), inside) << "home " << home;
        EXPECT_GE(boxLow.z, bottom) << "home " << home;
        EXPECT_LT(boxHigh.z, rim) << "home " << home;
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

// What a character is built from: root -> figure (first child) -> skinned body (first
// child), the hair, the noise groups' part nodes and two spark emitters, all keyed to the
// last frame of the clips.
TEST_F(BuiltInSceneTest, EachCharacterRootHoldsItsFigureBodyHairPartsAndEmitters)
{
    const std::vector<std::string> roots = Names("Glimm_root\\d\\d");
    ASSERT_EQ(roots.size(), 8u);
    for (const std::string& rootName : roots) {
        Object* root = scene->GetGeomObject(rootName);
        EXPECT_TRUE(D3DXMatrixIsIdentity(&(*root->GetKeyMatrices())[0])) << rootName;
        ASSERT_GE(root->GetChildCount(), 1u);
        Object* figure = root->GetChildren()[0];
        ASSERT_GE(figure->GetChildCount(), 1u);
        auto* body = dynamic_cast<GeomObject*>(figure->GetChildren()[0]);
        ASSERT_NE(body, nullptr);
        ASSERT_EQ(body->GetMeshCount(), 1) << body->GetName();
        // Written as 0x131C; the blend weights and indices leave the vertices for the bone data.
        EXPECT_EQ(body->GetMesh(0)->GetVertexFormat(), uint32_t(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX3));
        EXPECT_FALSE(body->GetMesh(0)->GetBones().empty());

        std::vector<Object*> nodes;
        root->ForEachDescendant([&nodes](Object* node) { nodes.push_back(node); });
        std::map<std::string, int> found;
        for (Object* node : nodes) {
            for (const char* part : {"Head", "Arm", "Thigh", "Calf", "Wing", "Dummy", "Emitter", "Hair"})
                if (node->GetName().find(part) != std::string::npos)
                    ++found[part];
            EXPECT_EQ(node->GetAnimationKeyCount(), 384) << node->GetName();
            EXPECT_EQ(node->GetAnimationTimeEnd(), 12766) << node->GetName() << ": frame 383";
        }
        for (const char* part : {"Head", "Arm", "Thigh", "Calf", "Wing", "Dummy"})
            EXPECT_GE(found[part], 1) << rootName << " " << part;
        EXPECT_EQ(found["Emitter"], 2) << rootName;
        EXPECT_EQ(found["Hair"], 1) << rootName;
        // The bones name part nodes of this character.
        for (const MeshBone& bone : body->GetMesh(0)->GetBones())
            EXPECT_NE(scene->GetObject(bone.name, Object::kTypeObject), nullptr) << bone.name;
    }
}

TEST_F(BuiltInSceneTest, MothTemplatesFlapByMorphFramesAndTheBugHasItsGlow)
{
    for (int i = 1; i <= 3; ++i) {
        GeomObject* moth = scene->GetGeomObject(Numbered("Dummy_butterfly%02d", i));
        ASSERT_NE(moth, nullptr);
        EXPECT_EQ(moth->GetMeshCount(), 0);
        ASSERT_GE(moth->GetChildCount(), 1u);
        auto* wings = dynamic_cast<GeomObject*>(moth->GetChildren()[0]);
        ASSERT_NE(wings, nullptr);
        EXPECT_GE(wings->GetMeshFrameCount(), 8);
    }
    GeomObject* bug = scene->GetGeomObject("Bug01");
    ASSERT_NE(bug, nullptr);
    ASSERT_GE(bug->GetChildCount(), 1u);
    auto* glow = dynamic_cast<GeomObject*>(bug->GetChildren()[0]);
    ASSERT_NE(glow, nullptr);
    EXPECT_GE(glow->GetMeshCount(), 1);
}

TEST_F(BuiltInSceneTest, EveryMaterialGetsATechnique)
{
    ASSERT_GT(scene->GetMaterialCount(), 0u);
    for (size_t i = 0; i < scene->GetMaterialCount(); ++i) {
        Material* material = scene->GetMaterialByIndex(i);
        EXPECT_NE(material->GetTechnique(), nullptr) << material->GetName();
    }
    // The characters' bodies draw skinned, as the characters set them up.
    std::shared_ptr<Material> body = scene->GetMaterial("Glimm_Body");
    body->SetEffectPattern("DiffuseSkin");
    EXPECT_NE(body->GetTechnique(), nullptr);
    // The hair draws with the homes' fog.
    std::shared_ptr<Material> hair = scene->GetMaterial("Glimm_Hair");
    hair->SetEffectPattern("HomeFogDiffuse");
    EXPECT_NE(hair->GetTechnique(), nullptr);
    EXPECT_EQ(NewLogText().find("ERROR"), std::string::npos) << NewLogText();
}

} // namespace
