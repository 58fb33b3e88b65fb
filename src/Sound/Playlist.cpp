/*
 * Turns a playlist text file into a list of paths to existing files. Load finds the playlist's
 * folder and reads the lines; Parse skips blank lines and those starting with '#', then looks for
 * each entry in that folder before trying it as written. Entries that match no file are dropped.
 * Parse appends to the list, so loading twice joins both, and the result tells whether the list
 * holds anything at all.
 */
#include "Engine/Sound/Playlist.h"

#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/FileSystem.h"

#include <cstring>
#include <memory>

namespace {

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The lines of a text-mode file, each followed by "\n", up to the end or the first
// line longer than CPlaylist::kMaxLineLength.
std::string ReadLines(const char* path)
{
    std::string text;
    std::unique_ptr<FILE, FileCloser> file(crt::fopen(path, "r"));
    if (!file)
        return text;
    // One more byte for the terminating null, so a line of exactly kMaxLineLength characters fills
    // the buffer and leaves its "\n" unread.
    char line[CPlaylist::kMaxLineLength + 1];
    while (std::fgets(line, sizeof(line), file.get()) != nullptr) {
        size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n') {
            --length;
        } else if (!std::feof(file.get())) {
            // The buffer is full: the line fits only when its end comes next.
            const int next = std::getc(file.get());
            if (next != '\n' && next != EOF)
                break;
        }
        text.append(line, length);
        text += '\n';
    }
    return text;
}

} // namespace

bool CPlaylist::Load(const char* path)
{
    const std::string file = path != nullptr ? path : "";
    const size_t slash = file.rfind('\\');
    // The folder keeps its trailing backslash so that entries can be appended directly:
    // "data\music\list.txt" gives "data\music\". A path without a backslash gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    return Parse(folder, ReadLines(file.c_str()));
}

bool CPlaylist::Parse(const std::string& folder, const std::string& text)
{
    size_t start = 0;
    // With the text "a\n", start goes from 0 to 2, finds an empty last line that is skipped, and
    // ends the loop at 3.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (FileExists(folder + line))
            m_entries.push_back(folder + line);
        else if (FileExists(line))
            m_entries.push_back(line);
    }
    return !m_entries.empty();
}

void CPlaylist::Save(const char* path) const
{
    std::unique_ptr<FILE, FileCloser> file(crt::fopen(path, "wt"));
    if (!file)
        return;
    for (const std::string& entry : m_entries) {
        std::fputs(entry.c_str(), file.get());
        std::fputc('\n', file.get());
        // Flushed after each entry, so the entries written so far reach the file even if the
        // program ends early.
        std::fflush(file.get());
    }
}

void CPlaylist::ToText(std::string& text) const
{
    for (const std::string& entry : m_entries) {
        text += entry;
        text += '\n';
    }
}
