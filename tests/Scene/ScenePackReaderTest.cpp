// The scene-pack schema and its reader: the schema's exact shape, the stream over a
// storage file, and what a parse keeps of broken packs.
#include "Engine/Scene/ScenePackReader.h"
#include "Engine/Utils/Storage/ResourceFile.h"
#include "Scene/ScenePackStream.h"

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// A storage file over bytes held by the test.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& bytes)
        : m_Bytes(bytes),
          m_File(reinterpret_cast<const BYTE*>(m_Bytes.data()), DWORD(m_Bytes.size()), nullptr)
    {
    }
    Storage::IStorageFile* Get() { return &m_File; }

private:
    // Declared before m_File, because members are built in this order and m_File is given a
    // pointer into these bytes.
    std::string m_Bytes;
    Storage::CResourceFile m_File;
};

bool Parse(const std::string& bytes, ScenePack::Scene* scene)
{
    MemoryFile file(bytes);
    return ParseScenePack(file.Get(), scene);
}

void SetColor(ScenePack::Color* color, float value)
{
    color->set_r(value);
    color->set_g(value);
    color->set_b(value);
    color->set_a(1.0f);
}

// A small pack with its required fields set, so it parses without error; tests damage or extend a
// copy. It holds one record of several kinds but no light, which the light test builds by hand.
ScenePack::Scene SmallScene()
{
    ScenePack::Scene scene;
    auto* image = scene.add_textureimage();
    image->set_name("bark.tga");
    // The length is given because the data starts with a zero byte, which would end a plain C
    // string at once.
    image->set_data(std::string("\0\1\2\3", 4));
    auto* material = scene.add_material();
    material->set_name("Bark");
    SetColor(material->mutable_diffuse(), 0.5f);
    SetColor(material->mutable_ambient(), 0.25f);
    SetColor(material->mutable_specular(), 0.0f);
    SetColor(material->mutable_emissive(), 0.0f);
    material->set_power(8.0f);
    material->set_twosided(true);
    auto* map = material->add_texturemap();
    map->set_typename_("Diffuse");
    map->set_texcoordchannel(0);
    map->add_texture("bark.tga");
    auto* node = scene.add_geomobject();
    node->mutable_object()->set_name("Tree");
    auto* frame = node->mutable_object()->add_matrixframe();
    frame->set_time(0);
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so this writes the identity.
    for (int i = 0; i < 16; ++i)
        frame->mutable_matrix()->add_values(i % 5 == 0 ? 1.0f : 0.0f);
    auto* camera = scene.add_camera();
    camera->mutable_object()->set_name("Camera01");
    for (int i = 0; i < 16; ++i)
        camera->mutable_projectionmatrix()->add_values(float(i));
    scene.mutable_environment()->add_ambientexcludedobject("Tree");
    return scene;
}

// One tag byte followed by a varint value.
std::string Varint(int field, uint32_t value)
{
    // The tag is the field number shifted by three with wire type 0 in the low bits; one byte is
    // enough for fields up to 15.
    std::string bytes(1, char(field << 3));
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC
    // 02. The test at the end of the loop lets the value 0 write its one byte.
    do {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        bytes += char(value ? byte | 0x80 : byte);
    } while (value);
    return bytes;
}

std::string Delimited(int field, const std::string& payload)
{
    // Tag with wire type 2, then the length, then the payload. The length is written as a single
    // byte, so the payload may hold at most 127 bytes; a higher value would read as an unfinished
    // varint.
    return std::string(1, char(field << 3 | 2)) + char(payload.size()) + payload;
}

std::string Fixed32(int field, float value)
{
    // Wire type 5 is four raw bytes, lowest first, which is how an x86 float already lies in
    // memory.
    std::string bytes(1, char(field << 3 | 5));
    bytes.append(reinterpret_cast<const char*>(&value), 4);
    return bytes;
}

} // namespace

// Pins the schema that existing packs depend on. A field or message added or removed changes the
// 2012 bytes, and a reordered message changes its place in the list, so a schema edit shows up
// here even when the reader still works.
TEST(ScenePackSchema, FileDescriptorIsTheFixedSerializedForm)
{
    google::protobuf::FileDescriptorProto proto;
    ScenePack::Scene::descriptor()->file()->CopyTo(&proto);
    EXPECT_EQ(proto.name(), "Scene.proto");
    EXPECT_EQ(proto.package(), "ScenePack");
    EXPECT_EQ(proto.SerializeAsString().size(), 2012u);
    ASSERT_EQ(proto.message_type_size(), 15);
    const char* order[] = {"Scene",        "Environment", "Material", "TextureMap",
                           "TextureImage", "GeomObject",  "Matrix",   "ObjectProperties",
                           "MatrixFrame",  "MeshFrame",   "Mesh",     "Bone",
                           "Light",        "Camera",      "Color"};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(proto.message_type(i).name(), order[i]);
}

TEST(ScenePackReader, EmptyFileIsAnEmptyScene)
{
    ScenePack::Scene scene;
    // Put there on purpose: a parse must clear its target, so this camera has to be gone
    // afterwards.
    scene.add_camera();
    EXPECT_TRUE(Parse("", &scene));
    EXPECT_EQ(scene.ByteSizeLong(), 0u);
    EXPECT_FALSE(scene.has_environment());
    EXPECT_EQ(scene.camera_size(), 0);
}

TEST(ScenePackReader, RoundTripKeepsEveryRecord)
{
    const ScenePack::Scene written = SmallScene();
    ScenePack::Scene read;
    ASSERT_TRUE(Parse(written.SerializeAsString(), &read));
    EXPECT_EQ(read.SerializeAsString(), written.SerializeAsString());
    EXPECT_EQ(read.material(0).texturemap(0).texture(0), "bark.tga");
    EXPECT_EQ(read.camera(0).projectionmatrix().values(15), 15.0f);
    EXPECT_EQ(read.environment().ambientexcludedobject(0), "Tree");
    EXPECT_FALSE(read.environment().has_ambient());
}

TEST(ScenePackReader, TruncatedPackKeepsWhatCameBeforeTheCut)
{
    ScenePack::Scene written = SmallScene();
    // Fields are written in order of their numbers, so this one ends the pack. Its 40 characters
    // make the last 42 bytes with tag and length, and cutting 10 leaves 30 of them behind an
    // announced length of 40.
    written.set_metadata(std::string(40, 'x'));
    const std::string bytes = written.SerializeAsString();
    // Cut inside the last field (metadata, field 7): every record before it is whole.
    ScenePack::Scene read;
    EXPECT_FALSE(Parse(bytes.substr(0, bytes.size() - 10), &read));
    EXPECT_EQ(read.textureimage_size(), 1);
    EXPECT_EQ(read.material_size(), 1);
    EXPECT_EQ(read.geomobject_size(), 1);
    EXPECT_EQ(read.camera_size(), 1);
}

TEST(ScenePackReader, BrokenBytesAreReportedWithoutReadingOn)
{
    // In hex: 3A 03 announces three bytes and one follows; 38 starts a varint whose continuation
    // bit is still set in its tenth byte, the longest allowed; 0C is an end-group tag for field 1;
    // 1A 02 0A 10 opens a two-byte record whose inner field claims 16 bytes. Strings that contain
    // zero bytes need their explicit lengths.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"length beyond the end", Delimited(7, "abc").substr(0, 2) + std::string("\x7f", 1)},
        {"varint never ends", std::string("\x38\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 11)},
        {"tag of field 0", std::string("\x00\x01", 2)},
        {"tag of field 0 at the end", std::string("\x3a\x01x\x00", 4)},
        {"end-group without start", std::string("\x0c", 1)},
        {"nested length past its parent", std::string("\x1a\x02\x0a\x10", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScenePack::Scene scene;
        EXPECT_FALSE(Parse(c.bytes, &scene));
    }
}

TEST(ScenePackReader, MissingRequiredFieldFailsButKeepsTheRecord)
{
    // A material without power: the record is there, power reads 0.
    ScenePack::Scene written = SmallScene();
    written.mutable_material(0)->clear_power();
    ScenePack::Scene read;
    // The ordinary serializing call expects the required fields to be set, so the partial form
    // writes the damaged record.
    EXPECT_FALSE(Parse(written.SerializePartialAsString(), &read));
    ASSERT_EQ(read.material_size(), 1);
    EXPECT_EQ(read.material(0).name(), "Bark");
    EXPECT_FALSE(read.material(0).has_power());
    EXPECT_EQ(read.material(0).power(), 0.0f);
}

TEST(ScenePackReader, UnknownLightTypeLeavesTypeAbsent)
{
    std::string color;
    for (int field = 1; field <= 4; ++field)
        color += Fixed32(field, 1.0f);
    // Type value 3 is not in the enum. Protobuf sets such a value aside as unknown, so the
    // required type stays unset, which fails the parse, and the getter returns the default, POINT.
    const std::string light = Delimited(1, Delimited(1, "Omni01")) + Varint(2, 3) + Delimited(3, color) +
                              Delimited(4, color) + Delimited(5, color);
    ScenePack::Scene scene;
    EXPECT_FALSE(Parse(Delimited(4, light), &scene));
    ASSERT_EQ(scene.light_size(), 1);
    EXPECT_FALSE(scene.light(0).has_type());
    EXPECT_EQ(scene.light(0).type(), ScenePack::Light::POINT);
    EXPECT_EQ(scene.light(0).object().name(), "Omni01");
}

TEST(ScenePackReader, PackedMatrixReadsLikeUnpackedAndWritesUnpacked)
{
    std::string floats;
    for (int i = 0; i < 16; ++i) {
        const float value = float(i) * 0.5f;
        floats.append(reinterpret_cast<const char*>(&value), 4);
    }
    const std::string packedMatrix = Delimited(1, floats);
    const std::string camera = Delimited(1, Delimited(1, "Cam")) + Delimited(2, packedMatrix);
    ScenePack::Scene scene;
    ASSERT_TRUE(Parse(Delimited(5, camera), &scene));
    const ScenePack::Matrix& matrix = scene.camera(0).projectionmatrix();
    ASSERT_EQ(matrix.values_size(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix.values(i), float(i) * 0.5f);
    // Sixteen values with one tag byte and four data bytes each make 80 bytes; the packed form
    // read above was 66.
    EXPECT_EQ(matrix.SerializeAsString().size(), 80u);
}

TEST(ScenePackReader, FieldOrderDoesNotMatter)
{
    const std::string name = Delimited(1, "Bone01");
    const std::string index = Varint(2, 7);
    ScenePack::Bone inOrder, reversed;
    ASSERT_TRUE(inOrder.ParseFromString(name + index));
    ASSERT_TRUE(reversed.ParseFromString(index + name));
    EXPECT_EQ(inOrder.SerializeAsString(), reversed.SerializeAsString());

    ScenePack::Scene written = SmallScene();
    const std::string environment = Delimited(6, written.environment().SerializeAsString());
    const std::string camera = Delimited(5, written.camera(0).SerializeAsString());
    ScenePack::Scene read;
    ASSERT_TRUE(Parse(environment + camera, &read));
    EXPECT_EQ(read.camera(0).object().name(), "Camera01");
    EXPECT_EQ(read.environment().ambientexcludedobject(0), "Tree");
}

TEST(ScenePackReader, PackLargerThanOneBufferIsReadAcrossChunks)
{
    ScenePack::Scene written;
    auto* image = written.add_textureimage();
    image->set_name("large.dds");
    // More than one buffer long, with a changing marker every 4093 bytes, so a chunk that is lost,
    // repeated or shifted shows up in the comparison. The second image shows that the stream is
    // still in step after the long one.
    std::string data(StorageFileInputStream::kBufferSize + 12345, '\0');
    for (size_t i = 0; i < data.size(); i += 4093)
        data[i] = char(i / 4093);
    image->set_data(data);
    written.add_textureimage()->set_name("after.tga");
    written.mutable_textureimage(1)->set_data("x");
    ScenePack::Scene read;
    ASSERT_TRUE(Parse(written.SerializeAsString(), &read));
    ASSERT_EQ(read.textureimage_size(), 2);
    EXPECT_TRUE(read.textureimage(0).data() == data);
    EXPECT_EQ(read.textureimage(1).name(), "after.tga");
}

TEST(ScenePackReader, ImageTableKeepsTheLaterOfTwoNames)
{
    ScenePack::Scene scene;
    for (const char* data : {"first", "second"}) {
        auto* image = scene.add_textureimage();
        image->set_name("leaf.dds");
        image->set_data(data);
    }
    const ScenePackImageTable table = MakeScenePackImageTable(scene);
    // Both images are in the scene but share a name, so the table has one entry and a lookup finds
    // the data added last.
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.at("leaf.dds")->data(), "second");
}

TEST(StorageFileInputStream, NextBackUpAndSkipKeepTheCountsInStep)
{
    MemoryFile file("0123456789");
    StorageFileInputStream stream(file.Get());
    const void* data = nullptr;
    int size = 0;
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "0123456789");
    EXPECT_EQ(stream.ByteCount(), 10);
    EXPECT_FALSE(stream.Next(&data, &size));

    // Position and remainder add up to ten at each step. Giving back 4 leaves 6 and 4; a skip of 5
    // fails and moves nothing; a skip of 1 leaves 789 for the next read.
    stream.BackUp(4);
    EXPECT_EQ(stream.ByteCount(), 6);
    EXPECT_EQ(stream.GetRemaining(), 4);
    EXPECT_FALSE(stream.Skip(5));
    EXPECT_EQ(stream.ByteCount(), 6);
    EXPECT_EQ(stream.GetRemaining(), 4);
    EXPECT_TRUE(stream.Skip(1));
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "789");
    stream.BackUp(3);
    EXPECT_TRUE(stream.Skip(3));
    EXPECT_EQ(stream.GetRemaining(), 0);
    EXPECT_EQ(stream.ByteCount(), 10);
}

namespace {

// A file that delivers only part of what a read asks for.
class ShortReadFile final : public Storage::IStorageFile {
public:
    explicit ShortReadFile(std::string bytes) : m_Bytes(std::move(bytes)) {}
    int GetSize() override { return int(m_Bytes.size()); }
    int Read(void* buffer, int size) override
    {
        // Takes half of what could be delivered: 100 bytes asked of 100 left copies 50, moves on
        // by 50 and reports failure, because the count differs from the size.
        const int count = std::min(size, int(m_Bytes.size()) - m_Position) / 2;
        std::memcpy(buffer, m_Bytes.data() + m_Position, size_t(count));
        m_Position += count;
        return count == size;
    }
    int Tell() override { return m_Position; }
    void Seek(int position) override { m_Position = position; }
    const void* GetData(int) override { return nullptr; }
    void ReleaseData() override {}

private:
    std::string m_Bytes;
    int m_Position = 0;
};

} // namespace

TEST(StorageFileInputStream, AShortReadEndsTheStreamAndFailsTheParse)
{
    ShortReadFile file(SmallScene().SerializeAsString());
    StorageFileInputStream stream(&file);
    const void* data = nullptr;
    int size = 0;
    // A failed read ends the stream with nothing remaining, so the half that was read is not
    // handed out.
    EXPECT_FALSE(stream.Next(&data, &size));
    EXPECT_EQ(stream.GetRemaining(), 0);

    ShortReadFile again(SmallScene().SerializeAsString());
    ScenePack::Scene scene;
    EXPECT_FALSE(ParseScenePack(&again, &scene));
    EXPECT_EQ(scene.material_size(), 0) << "no stale buffer bytes were taken for data";
}
