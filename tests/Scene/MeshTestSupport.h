// Pack records of meshes and the device, effect manager and scene the mesh tests build on.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "support/GraphicsTestDevice.h"

#include "Scene.pb.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace MeshTest {

// D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1: 32 bytes.
struct Vertex112 {
    // The fields sit at bytes 0, 12 and 24, the order in which Direct3D lays out this vertex
    // format.
    float position[3];
    float normal[3];
    float uv[2];
};
// The records are made by copying whole arrays of this type, so padding would shift every vertex
// after the first.
static_assert(sizeof(Vertex112) == 32);

inline constexpr uint32_t kFormat112 = 0x112;

template <typename T> std::string Bytes(const std::vector<T>& values)
{
    // The guard avoids passing memcpy the null pointer that an empty vector may return.
    std::string bytes(values.size() * sizeof(T), '\0');
    if (!bytes.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// The count is in elements, not bytes, and the caller must make sure that count * sizeof(T) bytes
// are readable. Copying also permits a source that is not aligned for T.
template <typename T> std::vector<T> Values(const BYTE* bytes, size_t count)
{
    std::vector<T> values(count);
    if (count != 0)
        std::memcpy(values.data(), bytes, count * sizeof(T));
    return values;
}

// The vertex count is passed apart from the bytes and is not checked against them, so a test can
// make the two disagree.
inline ScenePack::Mesh Record(uint32_t format, const std::string& vertices, int32_t numVertices,
                              const std::vector<uint16_t>& indices, const std::string& material = "Bark")
{
    ScenePack::Mesh record;
    record.set_materialname(material);
    record.set_vertexformat(static_cast<int32_t>(format));
    record.set_numvertices(numVertices);
    record.set_vertices(vertices);
    record.set_numindices(static_cast<int32_t>(indices.size()));
    record.set_indices(Bytes(indices));
    return record;
}

inline ScenePack::Mesh Record112(const std::vector<Vertex112>& vertices, const std::vector<uint16_t>& indices,
                                 const std::string& material = "Bark")
{
    return Record(kFormat112, Bytes(vertices), static_cast<int32_t>(vertices.size()), indices, material);
}

// A reference device, a fresh effect manager and one scene; meshes are released with
// the fixture.
class MeshFixture : public GraphicsTest::DeviceLayerTest {
protected:
    struct ObjectDeleter {
        // Deletes through the base class, which lets one deleter serve every kind of scene object
        // and needs a virtual destructor in Object.
        void operator()(Object* object) const { delete object; }
    };

    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        // Drops an effect manager left by an earlier test before the scene is made on the new
        // device.
        EffectManager::DestroyInstance();
        scene = std::make_unique<Scene>(device);
        owner.reset(new GeomObject("Rock01"));
    }

    void TearDown() override
    {
        // The order runs from users to what they use: meshes, then the scene, the effect manager
        // and last the device. The owner is a member and goes after TearDown.
        for (RefCounter* held : meshes)
            held->Release();
        scene.reset();
        EffectManager::DestroyInstance();
        DeviceLayerTest::TearDown();
    }

    // Keeps a reference until the test ends.
    template <typename T> T* Hold(T* object)
    {
        // Each call adds one reference and one entry in the list, so TearDown releases exactly
        // what was taken here.
        object->AddRef();
        meshes.push_back(object);
        return object;
    }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<GeomObject, ObjectDeleter> owner;
    std::vector<RefCounter*> meshes;
};

} // namespace MeshTest
