#include "Engine/Scene/ScenePackReader.h"

#include "ScenePackStream.h"

#include <google/protobuf/io/coded_stream.h>

namespace {

// The arena's blocks double from the first to the largest, so even a pack of tens of
// megabytes of records takes a few dozen of them, and a small pack stays small.
constexpr size_t kFirstArenaBlock = 64 * 1024;
constexpr size_t kLargestArenaBlock = 4 * 1024 * 1024;

google::protobuf::ArenaOptions PackArenaOptions()
{
    google::protobuf::ArenaOptions options;
    options.start_block_size = kFirstArenaBlock;
    options.max_block_size = kLargestArenaBlock;
    return options;
}

} // namespace

ParsedScenePack::ParsedScenePack()
    : m_pArena(std::make_unique<google::protobuf::Arena>(PackArenaOptions())),
      m_pMessage(google::protobuf::Arena::CreateMessage<ScenePack::Scene>(m_pArena.get()))
{
}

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
