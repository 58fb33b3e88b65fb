// The user's music list: file paths in play order, read from ".m3u"-style text (a
// playlist file or the text the settings program stores), kept only where the file
// exists, and written back as text. Used by the music player and the settings program.
#pragma once

#include <string>
#include <vector>

class CPlaylist {
public:
    // The longest line a playlist file may hold; a longer one ends the reading.
    static constexpr size_t kMaxLineLength = 2022;

    // Reads the file in text mode and parses it with the file's folder (up to and
    // including its last backslash); appends to the entries held. True when the list
    // holds an entry afterwards.
    bool Load(const char* path);
    // Appends the lines of `text` that name existing files: tried as folder + line,
    // then as written; empty lines and lines starting with "#" are skipped.
    bool Parse(const std::string& folder, const std::string& text);
    // Writes every entry followed by a line end.
    void Save(const char* path) const;
    void ToText(std::string& text) const;
    void Add(const std::string& path) { m_entries.push_back(path); }
    void Remove(size_t index) { m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index)); }
    size_t GetCount() const { return m_entries.size(); }
    std::string GetItem(size_t index) const { return m_entries[index]; }

private:
    std::vector<std::string> m_entries;
};
