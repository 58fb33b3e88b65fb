/*
 * Builds up one pack's content, checks it and turns it into JSON text. The adding methods append
 * entries with usable defaults, which the caller then fills in through the returned reference.
 * Check walks the finished content and gathers every fault it finds instead of stopping at the
 * first. Write does not call Check, so a caller that wants faulty content kept out has to check
 * before writing. Optional values are left out of the text when they hold their neutral value, so
 * a reader has to treat a missing key as that value.
 */
#include "SceneModel.h"

#include "JsonWriter.h"

#include <cmath>
#include <set>

namespace SceneGen {

namespace {

// A mesh must stay below this count: the largest accepted has 65,535 vertices, and its highest
// index, 65,534, fits in 16 bits.
constexpr size_t kMaxMeshVertices = 65536;

// Writes the key and its value, whereas WriteMatrix writes the value alone and needs its key
// written before it.
void WriteColor(JsonWriter& json, const std::string& key, const Color& color)
{
    json.Key(key);
    json.Numbers({color.begin(), color.end()});
}

// The elements are narrowed to float, so the text carries single precision although the model
// computes in double.
void WriteMatrix(JsonWriter& json, const Matrix& matrix)
{
    json.BeginArray();
    for (double v : matrix)
        json.Number(float(v));
    json.EndArray();
}

// Adds an "object" member to whatever JSON object is open, so the caller must have begun one and
// must end it. Geometry, lights and cameras share it.
void WriteObject(JsonWriter& json, const ObjectDesc& object)
{
    json.Key("object");
    json.BeginObject();
    json.Key("name");
    json.String(object.name);
    // An object at the root has no parent name, and the key is left out instead of being written
    // empty.
    if (!object.parent.empty()) {
        json.Key("parentName");
        json.String(object.parent);
    }
    // A single key is a placement, not an animation, so it gets no time range. The range is read
    // from the first and last key and is right when the times ascend, which CheckKeys verifies.
    if (object.keys.size() >= 2) {
        json.Key("animTimeStart");
        json.Integer(object.keys.front().time);
        json.Key("animTimeEnd");
        json.Integer(object.keys.back().time);
    }
    json.Key("matrixFrame");
    json.BeginArray();
    for (const Key& key : object.keys) {
        json.BeginObject();
        json.Key("time");
        json.Integer(key.time);
        json.Key("matrix");
        WriteMatrix(json, key.matrix);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// The two counts are taken from the lists themselves, so they cannot disagree with what follows.
// Each vertex is an entry of its own in the vertex list, while the indices form one flat list.
void WriteMesh(JsonWriter& json, const MeshDesc& mesh)
{
    json.BeginObject();
    json.Key("materialName");
    json.String(mesh.material);
    json.Key("vertexFormat");
    json.Integer(mesh.vertexFormat);
    json.Key("numVertices");
    json.Integer(static_cast<long long>(mesh.vertices.size()));
    json.Key("vertices");
    json.BeginArray();
    for (const auto& vertex : mesh.vertices)
        json.Numbers(vertex);
    json.EndArray();
    json.Key("numIndices");
    json.Integer(static_cast<long long>(mesh.indices.size()));
    json.Key("indices");
    json.BeginArray();
    for (uint32_t index : mesh.indices)
        json.Integer(index);
    json.EndArray();
    // A mesh without bones gets no "bone" key at all.
    if (!mesh.bones.empty()) {
        json.Key("bone");
        json.BeginArray();
        for (const BoneDesc& bone : mesh.bones) {
            json.BeginObject();
            json.Key("name");
            json.String(bone.name);
            json.Key("index");
            json.Integer(bone.index);
            json.EndObject();
        }
        json.EndArray();
    }
    json.EndObject();
}

// Serves both the base meshes at time 0 and each later morph frame, so the two have the same form.
void WriteMeshFrame(JsonWriter& json, int time, const std::vector<MeshDesc>& meshes)
{
    json.BeginObject();
    json.Key("time");
    json.Integer(time);
    json.Key("mesh");
    json.BeginArray();
    for (const MeshDesc& mesh : meshes)
        WriteMesh(json, mesh);
    json.EndArray();
    json.EndObject();
}

void WriteMaterial(JsonWriter& json, const MaterialDesc& material)
{
    json.BeginObject();
    json.Key("name");
    json.String(material.name);
    WriteColor(json, "diffuse", material.diffuse);
    WriteColor(json, "ambient", material.ambient);
    WriteColor(json, "specular", material.specular);
    WriteColor(json, "emissive", material.emissive);
    json.Key("power");
    json.Number(material.power);
    json.Key("twoSided");
    json.Bool(material.twoSided);
    // 0 means no alpha test; a written 0 would be a reference value instead of its absence.
    if (material.alphaRef > 0) {
        json.Key("alphaRef");
        json.Integer(material.alphaRef);
    }
    json.Key("textureMap");
    json.BeginArray();
    for (const TextureMapDesc& map : material.maps) {
        json.BeginObject();
        json.Key("typeName");
        json.String(map.typeName);
        // Wrapping is the unwritten default; clamped maps such as light maps state their mode.
        if (map.addressModes != kAddressWrap) {
            json.Key("addressModes");
            json.Integer(map.addressModes);
        }
        json.Key("texCoordChannel");
        json.Integer(map.texCoordChannel);
        json.Key("texture");
        json.BeginArray();
        for (const std::string& texture : map.textures)
            json.String(texture);
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    // The metadata goes out as a string holding JSON text, not as a nested object, so the reader
    // has to parse it a second time.
    if (!material.metadata.empty()) {
        json.Key("metadata");
        json.String(material.metadata);
    }
    json.EndObject();
}

// A time is valid when it survives the trip to a frame number and back. 33 ms gives 0.99, rounds
// to frame 1, and FrameTime(1) is 33 again; 34 ms also rounds to frame 1 and is refused. Rounding
// is needed because FrameTime cuts downwards, so truncating here would send 33 back to frame 0.
// Equal neighbouring times count as not ascending.
void CheckKeys(const ObjectDesc& object, std::vector<std::string>& faults)
{
    for (size_t i = 0; i < object.keys.size(); ++i) {
        const int time = object.keys[i].time;
        const int frame = int(std::lround(double(time) * kFramesPerSecond / 1000.0));
        if (time != FrameTime(frame))
            faults.push_back(object.name + ": key time " + std::to_string(time) +
                             " ms is off the 33 ms grid");
        if (i > 0 && time <= object.keys[i - 1].time)
            faults.push_back(object.name + ": key times do not ascend");
    }
}

} // namespace

// The object starts with its placement as a key at time 0. Keys that begin at 0 themselves, as
// those of RideKeys do, must replace it, since appending them would repeat the time and fail
// Check. The reference points into a vector: the next AddGeom may move the elements and leave it
// dangling.
GeomDesc& SceneModel::AddGeom(const std::string& name, const Matrix& placement, const std::string& parent)
{
    GeomDesc& geom = geoms.emplace_back();
    geom.object.name = name;
    geom.object.parent = parent;
    geom.object.keys.push_back({0, placement});
    return geom;
}

// Ambient starts equal to diffuse, and changing one later does not change the other. The reference
// holds until the next material is added.
MaterialDesc& SceneModel::AddMaterial(const std::string& name, Color diffuse)
{
    MaterialDesc& material = materials.emplace_back();
    material.name = name;
    material.diffuse = diffuse;
    material.ambient = diffuse;
    return material;
}

// A repeated name returns early and keeps its first place in the list. The file name doubles as
// the name that maps refer to.
void SceneModel::AddTexture(const std::string& file)
{
    for (const TextureDesc& texture : textures)
        if (texture.name == file)
            return;
    textures.push_back({file, file});
}

// Returns the first match, or null when there is none. The pointer is subject to the same limit as
// AddGeom's reference.
const GeomDesc* SceneModel::FindGeom(const std::string& name) const
{
    for (const GeomDesc& geom : geoms)
        if (geom.object.name == name)
            return &geom;
    return nullptr;
}

std::vector<std::string> SceneModel::Check() const
{
    std::vector<std::string> faults;
    // One set for geometry, lights and cameras together, so a light may not share a name with a
    // mesh object. Materials have a set of their own further down and may reuse an object's name.
    std::set<std::string> names;
    auto object = [&](const ObjectDesc& desc) {
        if (!names.insert(desc.name).second)
            faults.push_back("the name \"" + desc.name + "\" is used twice");
        if (desc.keys.empty())
            faults.push_back(desc.name + ": no key frame");
        CheckKeys(desc, faults);
    };
    for (const GeomDesc& geom : geoms) {
        object(geom.object);
        // Base and morph meshes are gathered as pointers, so both go through the same tests
        // without copying their vertices. Nothing changes the model during the check, so the
        // pointers stay valid.
        std::vector<const MeshDesc*> meshes;
        for (const MeshDesc& mesh : geom.meshes)
            meshes.push_back(&mesh);
        for (const MorphFrame& frame : geom.morphFrames)
            for (const MeshDesc& mesh : frame.meshes)
                meshes.push_back(&mesh);
        for (const MeshDesc* meshPointer : meshes) {
            const MeshDesc& mesh = *meshPointer;
            if (mesh.vertices.size() >= kMaxMeshVertices)
                faults.push_back(geom.object.name + ": a mesh of " + std::to_string(mesh.vertices.size()) +
                                 " vertices (65,536 or more)");
            for (uint32_t index : mesh.indices)
                if (index >= mesh.vertices.size()) {
                    // One message per mesh is enough, hence the break. In a mesh without vertices
                    // even index 0 is reported.
                    faults.push_back(geom.object.name + ": an index past the mesh's vertices");
                    break;
                }
        }
    }
    for (const LightDesc& light : lights)
        object(light.object);
    for (const CameraDesc& camera : cameras)
        object(camera.object);
    std::set<std::string> materialNames;
    for (const MaterialDesc& material : materials)
        if (!materialNames.insert(material.name).second)
            faults.push_back("the material name \"" + material.name + "\" is used twice");
    return faults;
}

// Sections are written in a fixed order, and within each the entries keep the order in which they
// were added, so the same model gives the same sequence. Every Begin needs its matching End before
// the text is taken at the bottom.
std::string SceneModel::Write() const
{
    JsonWriter json;
    json.BeginObject();
    json.Key("metadata");
    json.BeginObject();
    json.Key("description");
    json.String(description);
    json.EndObject();
    json.Key("textureImage");
    json.BeginArray();
    for (const TextureDesc& texture : textures) {
        json.BeginObject();
        json.Key("name");
        json.String(texture.name);
        json.Key("data");
        json.BeginObject();
        json.Key("file");
        json.String(texture.file);
        json.EndObject();
        json.EndObject();
    }
    json.EndArray();
    json.Key("material");
    json.BeginArray();
    for (const MaterialDesc& material : materials)
        WriteMaterial(json, material);
    json.EndArray();
    json.Key("geomObject");
    json.BeginArray();
    for (const GeomDesc& geom : geoms) {
        json.BeginObject();
        WriteObject(json, geom.object);
        // An object without base meshes gets no "meshFrame", and its morph frames are then not
        // written either. The base frame comes first with time 0.
        if (!geom.meshes.empty()) {
            json.Key("meshFrame");
            json.BeginArray();
            WriteMeshFrame(json, 0, geom.meshes);
            for (const MorphFrame& frame : geom.morphFrames)
                WriteMeshFrame(json, frame.time, frame.meshes);
            json.EndArray();
        }
        json.EndObject();
    }
    json.EndArray();
    json.Key("light");
    json.BeginArray();
    for (const LightDesc& light : lights) {
        json.BeginObject();
        WriteObject(json, light.object);
        json.Key("type");
        json.String(light.type);
        WriteColor(json, "diffuse", light.diffuse);
        // Lights add no specular or ambient part of their own; the scene's ambient light is
        // written separately below.
        WriteColor(json, "specular", {0, 0, 0, 1});
        WriteColor(json, "ambient", {0, 0, 0, 1});
        // A range of 0 stands for a light without distance limits or falloff, and both are left
        // out together.
        if (light.range > 0) {
            json.Key("range");
            json.Number(light.range);
            json.Key("attenConst");
            json.Number(1);
            json.Key("attenLinear");
            json.Number(light.attenLinear);
        }
        json.EndObject();
    }
    json.EndArray();
    json.Key("camera");
    json.BeginArray();
    for (const CameraDesc& camera : cameras) {
        json.BeginObject();
        WriteObject(json, camera.object);
        json.Key("projectionMatrix");
        WriteMatrix(json, camera.projection);
        json.EndObject();
    }
    json.EndArray();
    // A separate flag is needed because black is a legitimate ambient colour and could not mark an
    // unset one.
    if (hasAmbient) {
        json.Key("environment");
        json.BeginObject();
        WriteColor(json, "ambient", ambient);
        json.EndObject();
    }
    json.EndObject();
    return json.Text();
}

} // namespace SceneGen
