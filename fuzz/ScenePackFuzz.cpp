// libFuzzer target: the scene-pack reader. Every input is a pack file read through the
// zero-copy stream over a storage file; whatever parses is walked and written again.
#include "Engine/Scene/ScenePackReader.h"

#include <google/protobuf/stubs/logging.h>

#include <algorithm>
#include <cstring>

namespace {

// A storage file over the fuzzer's bytes.
class MemoryFile final : public Storage::IStorageFile {
public:
    MemoryFile(const uint8_t* data, size_t size) : m_pData(data), m_Size(int(size)) {}
    int GetSize() override { return m_Size; }
    int Read(void* buffer, int size) override
    {
        const int count = std::clamp(m_Size - m_Position, 0, std::max(size, 0));
        if (count > 0)
            std::memcpy(buffer, m_pData + m_Position, size_t(count));
        m_Position += count;
        return count == size;
    }
    int Tell() override { return m_Position; }
    void Seek(int position) override { m_Position = std::clamp(position, 0, m_Size); }
    const void* GetData(int size) override
    {
        return size <= m_Size - m_Position ? m_pData + m_Position : nullptr;
    }
    void ReleaseData() override {}

private:
    const uint8_t* m_pData;
    int m_Size;
    int m_Position = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The library's complaints about odd strings would drown the fuzzer's output.
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file(data, size);
    ScenePack::Scene scene;
    ParseScenePack(&file, &scene);
    // What a loader does with the result: names, images and a second encoding.
    const ScenePackImageTable images = MakeScenePackImageTable(scene);
    size_t total = images.size();
    for (const ScenePack::Material& material : scene.material())
        for (const ScenePack::TextureMap& map : material.texturemap())
            total += size_t(map.texture_size());
    ScenePack::Scene again;
    again.ParsePartialFromString(scene.SerializePartialAsString());
    return total == size_t(-1);
}
