// One pack's content in memory: materials, geometry objects with key frames and meshes,
// lights and cameras. Check() refuses content the engine's model does not hold; Write()
// gives the pack builder's JSON description.
#pragma once

#include "Maths.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace SceneGen {

// Vertex format bits of the packs.
constexpr int kFvfXyz = 0x002;
constexpr int kFvfNormal = 0x010;
constexpr int kFvfTex1 = 0x100;
constexpr int kFvfTex2 = 0x200;
constexpr int kFvfPositionNormalTex1 = kFvfXyz | kFvfNormal | kFvfTex1;
constexpr int kFvfPositionNormalTex2 = kFvfXyz | kFvfNormal | kFvfTex2;

// Key times are milliseconds of frames at 30 per second, cut to whole milliseconds.
constexpr int kFramesPerSecond = 30;
inline int FrameTime(int frame)
{
    return frame * 1000 / kFramesPerSecond;
}

using Color = std::array<float, 4>;

// Texture addressing of a map: wrap both ways, or clamp both ways (light maps).
constexpr int kAddressWrap = 0;
constexpr int kAddressClamp = 40;

struct TextureMapDesc {
    std::string typeName;
    int texCoordChannel = 0;
    std::vector<std::string> textures;
    int addressModes = kAddressWrap;
};

struct MaterialDesc {
    std::string name;
    Color diffuse{0.8f, 0.8f, 0.8f, 1};
    Color ambient{0.8f, 0.8f, 0.8f, 1};
    Color specular{0, 0, 0, 1};
    Color emissive{0, 0, 0, 1};
    float power = 8;
    bool twoSided = false;
    // Alpha-test reference 0..255; 0 leaves it out.
    int alphaRef = 0;
    std::vector<TextureMapDesc> maps;
    // A JSON object text for the material reader ("diffuseMixMode"), or empty.
    std::string metadata;
};

struct BoneDesc {
    std::string name;
    int index = 0;
};

struct MeshDesc {
    std::string material;
    int vertexFormat = kFvfPositionNormalTex1;
    // Each vertex's numbers in the format's order.
    std::vector<std::vector<float>> vertices;
    std::vector<uint32_t> indices;
    std::vector<BoneDesc> bones;
};

struct Key {
    int time = 0;
    Matrix matrix{};
};

struct ObjectDesc {
    std::string name;
    std::string parent;
    std::vector<Key> keys;
};

struct MorphFrame {
    int time = 0;
    std::vector<MeshDesc> meshes;
};

struct GeomDesc {
    ObjectDesc object;
    // The meshes of its first mesh frame (time 0); none for a dummy.
    std::vector<MeshDesc> meshes;
    // Further mesh frames of a morphing object.
    std::vector<MorphFrame> morphFrames;
};

struct LightDesc {
    ObjectDesc object;
    std::string type; // "POINT", "SPOT" or "DIRECTIONAL"
    Color diffuse{1, 1, 1, 1};
    float range = 0;
    float attenLinear = 0;
};

struct CameraDesc {
    ObjectDesc object;
    Matrix projection{};
};

struct TextureDesc {
    std::string name;
    std::string file; // beside the description
};

struct SceneModel {
    std::string description;
    std::vector<TextureDesc> textures;
    std::vector<MaterialDesc> materials;
    std::vector<GeomDesc> geoms;
    std::vector<LightDesc> lights;
    std::vector<CameraDesc> cameras;
    bool hasAmbient = false;
    Color ambient{0, 0, 0, 1};

    GeomDesc& AddGeom(const std::string& name, const Matrix& placement, const std::string& parent = {});
    MaterialDesc& AddMaterial(const std::string& name, Color diffuse);
    // A texture image beside the description, listed once however many maps use it.
    void AddTexture(const std::string& file);
    const GeomDesc* FindGeom(const std::string& name) const;

    // Empty when the content fits the model; otherwise what does not.
    std::vector<std::string> Check() const;
    std::string Write() const;
};

} // namespace SceneGen
