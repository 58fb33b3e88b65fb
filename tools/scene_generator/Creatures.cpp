#include "Creatures.h"

#include "MeshShapes.h"
#include "Random.h"

#include <cstdio>
#include <functional>
#include <utility>

namespace SceneGen {

namespace {

using nlohmann::json;

// The skinned body's format: position, three blend weights and four byte bone indices,
// normal and three texture-coordinate sets (the Alpha map reads sets 2 and 3).
constexpr int kFvfXyzB4 = 0x00C;
constexpr int kFvfLastBetaUbyte4 = 0x1000;
constexpr int kFvfTex3 = 0x300;
constexpr int kFvfSkinnedBody = kFvfXyzB4 | kFvfLastBetaUbyte4 | kFvfNormal | kFvfTex3;

// The character's key frames: take-off 2-114, flight loop 119-150, landing 155-300 on the
// figure; the standing clips 305-383 on the root.
constexpr int kLastFrame = 383;

std::string Numbered(const char* format, int a)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer;
}

double Smooth(double t)
{
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3.0 - 2.0 * t);
}

// Keys at every frame 0..383 of the matrix the function gives for a frame.
std::vector<Key> EveryFrame(const std::function<Matrix(int frame)>& at)
{
    std::vector<Key> keys;
    for (int frame = 0; frame <= kLastFrame; ++frame)
        keys.push_back({FrameTime(frame), at(frame)});
    return keys;
}

Matrix RotatedY(double angle, Vec3 position)
{
    const double c = Cos(angle), s = Sin(angle);
    return FromAxes({c, 0, -s}, {0, 1, 0}, {s, 0, c}, position);
}

// The figure's height above its root through the clips.
Vec3 FigureOffset(int frame, double height)
{
    if (frame >= 2 && frame <= 114)
        return {0, 2.0 * Smooth((frame - 2) / 112.0), height * Smooth((frame - 2) / 112.0)};
    if (frame > 114 && frame < 155)
        return {0, 2.0, height + 0.4 * Sin(2 * kPi * (frame - 119) / 31.0)};
    if (frame >= 155 && frame <= 300) {
        const double t = Smooth((frame - 155) / 145.0);
        return {0, 2.0 * (1 - t), height * (1 - t)};
    }
    return {};
}

// Wing beat: fast while airborne, slow in the second standing clip, folded otherwise.
double WingAngle(int frame)
{
    if (frame >= 2 && frame <= 300)
        return 0.7 * Sin(2 * kPi * frame / 6.0);
    if (frame >= 311 && frame <= 343)
        return 0.3 * Sin(2 * kPi * (frame - 311) / 16.0);
    return 0.15;
}

MeshDesc Skinned(const MeshDesc& shape, int bone)
{
    MeshDesc mesh;
    mesh.vertexFormat = kFvfSkinnedBody;
    mesh.indices = shape.indices;
    for (const std::vector<float>& v : shape.vertices)
        mesh.vertices.push_back({v[0], v[1], v[2], 1, 0, 0, float(bone), 0, 0, 0, v[3], v[4], v[5], v[6],
                                 v[7], v[6], v[7], v[6], v[7]});
    return mesh;
}

struct Part {
    const char* suffix;
    const char* parent; // suffix of the parent part; empty: the figure
    Vec3 joint;         // relative to the parent
    Vec3 halfSize;      // of the body box hanging from the joint
    Vec3 boxCentre;     // relative to the joint
};

// Figure space: z up, the character faces +y; about 3 units (30 cm) tall. Children are
// linked in name order, so every part's name sorts after the body's ("GlimmNN_Body"),
// which must be the figure's first child.
const Part kParts[] = {
    {"Dummy", "", {0, 0, 1.6}, {0.35, 0.25, 0.5}, {0, 0, 0}},
    {"Head", "", {0, 0, 2.3}, {0.3, 0.3, 0.3}, {0, 0, 0.25}},
    {"L_Arm", "", {-0.45, 0, 2.0}, {0.1, 0.1, 0.35}, {0, 0, -0.35}},
    {"R_Arm", "", {0.45, 0, 2.0}, {0.1, 0.1, 0.35}, {0, 0, -0.35}},
    {"L_Thigh", "", {-0.2, 0, 1.1}, {0.12, 0.12, 0.3}, {0, 0, -0.3}},
    {"R_Thigh", "", {0.2, 0, 1.1}, {0.12, 0.12, 0.3}, {0, 0, -0.3}},
    {"L_Calf", "L_Thigh", {0, 0, -0.6}, {0.1, 0.1, 0.3}, {0, 0, -0.3}},
    {"R_Calf", "R_Thigh", {0, 0, -0.6}, {0.1, 0.1, 0.3}, {0, 0, -0.3}},
    {"L_Wing", "", {-0.2, -0.25, 1.9}, {0.7, 0.02, 0.45}, {-0.7, 0, 0}},
    {"R_Wing", "", {0.2, -0.25, 1.9}, {0.7, 0.02, 0.45}, {0.7, 0, 0}},
};

Vec3 JointInFigure(const Part& part)
{
    for (const Part& parent : kParts)
        if (part.parent[0] != 0 && std::string(parent.suffix) == part.parent)
            return JointInFigure(parent) + part.joint;
    return part.joint;
}

void AddCharacter(SceneModel& model, int index, double flightHeight)
{
    const std::string root = Numbered("Glimm_root%02d", index);
    const std::string figure = Numbered("Glimm%02d", index);
    model.AddGeom(root, Translation({})).object.keys = EveryFrame([](int frame) {
        const double sway = frame >= 305 ? 0.08 * Sin(2 * kPi * (frame - 305) / 39.0) : 0.0;
        return TurnedAt(sway, {});
    });
    model.AddGeom(figure, Translation({}), root).object.keys =
        EveryFrame([flightHeight](int frame) { return Translation(FigureOffset(frame, flightHeight)); });

    GeomDesc& body = model.AddGeom(figure + "_Body", Translation({}), figure);
    body.object.keys = EveryFrame([](int) { return Translation({}); });
    MeshDesc skin;
    skin.vertexFormat = kFvfSkinnedBody;
    skin.material = "Glimm_Body";
    int bone = 0;
    for (const Part& part : kParts) {
        const std::string name = figure + "_" + part.suffix;
        AppendMesh(skin, Skinned(BoxMesh(part.halfSize, JointInFigure(part) + part.boxCentre), bone), {});
        skin.bones.push_back({name, bone++});
    }
    body.meshes.push_back(std::move(skin));

    for (const Part& part : kParts) {
        const std::string name = figure + "_" + part.suffix;
        const std::string parent = part.parent[0] != 0 ? figure + "_" + part.parent : figure;
        GeomDesc& node = model.AddGeom(name, Translation(part.joint), parent);
        const bool wing = std::string(part.suffix).find("Wing") != std::string::npos;
        const double side = part.joint.x < 0 ? 1.0 : -1.0;
        const Vec3 joint = part.joint;
        node.object.keys = EveryFrame(
            [=](int frame) { return wing ? RotatedY(side * WingAngle(frame), joint) : Translation(joint); });
        if (wing) {
            // The spark emitters sit at the wing tips.
            GeomDesc& emitter = model.AddGeom(name + "_Emitter", Translation({-side * 1.4, 0, 0.3}), name);
            emitter.object.keys = EveryFrame([side](int) { return Translation({-side * 1.4, 0, 0.3}); });
        }
    }
    GeomDesc& hair = model.AddGeom(Numbered("Hair%02d", index), Translation({0, 0, 0.45}), figure + "_Head");
    hair.object.keys = EveryFrame([](int) { return Translation({0, 0, 0.45}); });
    MeshDesc hairMesh = BoxMesh({0.34, 0.36, 0.15}, {0, -0.05, 0.05});
    hairMesh.material = "Glimm_Hair";
    hair.meshes.push_back(std::move(hairMesh));
}

} // namespace

SceneModel BuildCharacters(const json& layout)
{
    SceneModel model;
    model.description = "The winged characters of the built-in scene, written by the scene generator";
    const json& characters = layout.at("characters");
    for (const char* texture : {"Glimm_Body.dds", "Glimm_Alpha.dds", "Glimm_Hair.dds"})
        model.textures.push_back({texture, texture});
    MaterialDesc& body = model.AddMaterial("Glimm_Body", {0.9f, 0.8f, 0.7f, 1});
    body.twoSided = true;
    // The Alpha map reads the second set; the skin effect may switch it to the third.
    body.maps = {{"Diffuse", 0, {"Glimm_Body.dds"}}, {"Alpha", 1, {"Glimm_Alpha.dds"}}};
    model.AddMaterial("Glimm_Hair", {0.8f, 0.6f, 0.3f, 1}).maps = {{"Diffuse", 0, {"Glimm_Hair.dds"}}};
    for (int i = 1; i <= characters.at("count").get<int>(); ++i)
        AddCharacter(model, i, characters.at("flightHeight").get<double>());
    return model;
}

SceneModel BuildMoths(const json& layout)
{
    SceneModel model;
    model.description = "The moth templates of the built-in scene, written by the scene generator";
    const json& moths = layout.at("moths");
    const int flapFrames = moths.at("flapFrames").get<int>();
    const double span = moths.at("wingSpan").get<double>();
    for (int i = 1; i <= moths.at("count").get<int>(); ++i) {
        const std::string material = Numbered("Butterfly%02d", i);
        Random random(SeedOf(material, layout.at("seed").get<uint64_t>()));
        MaterialDesc& wings =
            model.AddMaterial(material, {float(random.Range(0.5, 1)), float(random.Range(0.3, 0.9)),
                                         float(random.Range(0.2, 0.8)), 1});
        wings.twoSided = true;
        wings.maps = {{"DiffuseAlpha", 0, {material + ".dds"}}};
        model.textures.push_back({material + ".dds", material + ".dds"});
        const std::string dummy = Numbered("Dummy_butterfly%02d", i);
        // Modelled large (the swarms scale their clones down) and kept out of sight below
        // the ground: only the clones fly.
        model.AddGeom(dummy, Translation({0, 0, -1000}));
        GeomDesc& geom = model.AddGeom(Numbered("Butterfly%02d_Wings", i), Translation({}), dummy);
        // One flap over the morph frames: each wing a quad turned up about the body's axis.
        for (int frame = 0; frame < flapFrames; ++frame) {
            const double angle = 0.9 * Sin(2 * kPi * frame / flapFrames);
            MeshDesc mesh;
            mesh.material = material;
            for (double side : {-1.0, 1.0}) {
                MeshDesc wing = QuadMesh(span / 2, span / 2);
                for (std::vector<float>& v : wing.vertices) {
                    // The quad lies in x-z; lay it flat along x, then lift it by the angle.
                    const double out = (double(v[0]) + span / 4) * side, along = double(v[2]) - span / 4;
                    v[0] = float(out * Cos(angle));
                    v[1] = float(along);
                    v[2] = float(std::fabs(out) * Sin(angle));
                    v[3] = 0, v[4] = 0, v[5] = 1;
                }
                // The left wing is the right one mirrored: wound back, its front faces up too.
                if (side < 0)
                    for (size_t t = 0; t + 2 < wing.indices.size(); t += 3)
                        std::swap(wing.indices[t + 1], wing.indices[t + 2]);
                AppendMesh(mesh, wing, {});
            }
            if (frame == 0)
                geom.meshes.push_back(std::move(mesh));
            else
                geom.morphFrames.push_back({FrameTime(frame * 2), {std::move(mesh)}});
        }
    }
    return model;
}

SceneModel BuildBugs(const json&)
{
    SceneModel model;
    model.description = "The glowing bug template of the built-in scene, written by the scene generator";
    model.AddMaterial("Bug_Body", {0.2f, 0.2f, 0.1f, 1});
    MaterialDesc& glow = model.AddMaterial("Bug_Glow", {0.8f, 1, 0.4f, 1});
    glow.emissive = {0.8f, 1, 0.4f, 1};
    glow.twoSided = true;
    // A soft round spot: the glow fades out towards its edges.
    glow.maps = {{"Diffuse", 0, {"Spark.tga"}}};
    model.textures.push_back({"Spark.tga", "Spark.tga"});
    // Modelled large: the swarms scale their copies down ("Bugs.Scale"), and the glow
    // still shows from the tour's cameras.
    constexpr double kSize = 10;
    GeomDesc& bug = model.AddGeom("Bug01", Translation({}));
    MeshDesc body = BoxMesh({0.1 * kSize, 0.2 * kSize, 0.08 * kSize}, {});
    body.material = "Bug_Body";
    bug.meshes.push_back(std::move(body));
    GeomDesc& light = model.AddGeom("Bug01_Glow", Translation({0, -0.15 * kSize, 0}), "Bug01");
    MeshDesc crossed = CrossedQuadsMesh(1.2 * kSize, 1.2 * kSize, kFvfPositionNormalTex1);
    AppendMesh(crossed, QuadMesh(1.2 * kSize, 1.2 * kSize), {});
    for (std::vector<float>& v : crossed.vertices)
        v[2] -= float(0.6 * kSize);
    crossed.material = "Bug_Glow";
    light.meshes.push_back(std::move(crossed));
    return model;
}

} // namespace SceneGen
