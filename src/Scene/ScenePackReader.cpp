#include "Engine/Scene/ScenePackReader.h"

#include "Engine/Scene/ScenePackStream.h"

#include <google/protobuf/io/coded_stream.h>

bool ParseScenePack(Storage::IStorageFile* file, ScenePack::Scene* scene)
{
    StorageFileInputStream stream(file);
    google::protobuf::io::CodedInputStream input(&stream);
    input.SetTotalBytesLimit(kScenePackByteLimit);
    return scene->ParseFromCodedStream(&input);
}

ScenePackImageTable MakeScenePackImageTable(const ScenePack::Scene& scene)
{
    ScenePackImageTable table;
    for (const ScenePack::TextureImage& image : scene.textureimage())
        table[image.name()] = &image;
    return table;
}
