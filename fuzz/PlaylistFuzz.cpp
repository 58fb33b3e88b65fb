// libFuzzer target: playlist text from arbitrary bytes, parsed directly (with and
// without a folder) and read through a temporary file in text mode, where long lines,
// CR bytes, NUL bytes and a missing last line end all reach the reader.
#include "Engine/Sound/Playlist.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// One temporary folder per process, holding the list file and one file for entries
// to find ("a" in the folder).
const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "playlist-fuzz-XXXXXX").string();
        const std::filesystem::path made = mkdtemp(pattern.data());
        std::FILE* file = std::fopen((made / "a").c_str(), "wb");
        std::fclose(file);
        return made;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CPlaylist parsed;
    parsed.Parse("", text);
    parsed.Parse(Folder().string() + "\\", text);
    std::string written;
    parsed.ToText(written);

    const std::string list = (Folder() / "list.m3u").string();
    std::FILE* file = std::fopen(list.c_str(), "wb");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CPlaylist loaded;
    loaded.Load((Folder().string() + "\\list.m3u").c_str());
    return 0;
}
