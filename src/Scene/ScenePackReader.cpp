#include "Engine/Scene/ScenePackReader.h"

#include "ScenePackStream.h"

#include <google/protobuf/io/coded_stream.h>

bool ParseScenePack(Storage::IStorageFile* file, ScenePack::Scene* scene)
{
    StorageFileInputStream stream(file);
    google::protobuf::io::CodedInputStream input(&stream);
    input.SetTotalBytesLimit(kScenePackByteLimit);
    const bool parsed = scene->ParseFromCodedStream(&input);
    // A zero tag or a stray end-group ends the message early without an error from the
    // library; the rest of the file would be dropped silently, so that is a failure too.
    return parsed && input.ConsumedEntireMessage() && input.CurrentPosition() == file->GetSize();
}

ScenePackImageTable MakeScenePackImageTable(const ScenePack::Scene& scene)
{
    ScenePackImageTable table;
    for (const ScenePack::TextureImage& image : scene.textureimage())
        table[image.name()] = &image;
    return table;
}
