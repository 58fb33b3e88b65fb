// An in-memory storage for the effect manager and Lua tests: named texts, listed in
// insertion order, with an optional fault that throws from FindFiles.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Utils/Storage/IStorage.h"
#include "Engine/Utils/Storage/IStorageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace EffectsTest {

// Whole-name, case-insensitive regular-expression match, as the storages list files.
bool MatchesStoragePattern(const std::string& name, const char* pattern);

// Holds its own copy of the text, so an open file stays valid when the storage's list of files
// grows.
class MemoryFile : public Storage::IStorageFile {
public:
    explicit MemoryFile(std::string text) : m_Text(std::move(text)) {}
    int GetSize() override { return static_cast<int>(m_Text.size()); }
    int Read(void* buffer, int size) override
    {
        // Cuts the request to what is left: with 10 bytes of text and the position at 8, a read of
        // 4 copies 2 and returns 2. At the end it returns 0.
        const int count = std::min(size, GetSize() - m_Position);
        std::memcpy(buffer, m_Text.data() + m_Position, static_cast<size_t>(count));
        m_Position += count;
        return count;
    }
    int Tell() override { return m_Position; }
    void Seek(int position) override { m_Position = position; }
    const void* GetData(int) override { return m_Text.data(); }
    void ReleaseData() override {}

private:
    std::string m_Text;
    int m_Position = 0;
};

class MemoryStorage : public Storage::IStorage {
public:
    void Add(const std::string& name, const std::string& text) { m_Files.emplace_back(name, text); }
    // Compares names exactly, case included, unlike the pattern match in FindFiles. With duplicate
    // names the first one added wins. The caller owns the new file until it passes it to Close.
    Storage::IStorageFile* Open(const char* name) override
    {
        for (const auto& [fileName, text] : m_Files)
            if (fileName == name)
                return new MemoryFile(text);
        return nullptr;
    }
    void Close(Storage::IStorageFile* file) override { delete file; }
    bool FindFiles(const char* pattern, std::vector<std::string>* list) override
    {
        // Throws before the pattern is recorded, so patterns lists just the searches that were
        // carried out.
        if (throwOnFind)
            throw std::runtime_error("storage fault");
        patterns.emplace_back(pattern);
        bool found = false;
        for (const auto& entry : m_Files)
            if (MatchesStoragePattern(entry.first, pattern)) {
                // A null list asks whether a match exists. A given list is appended to and keeps
                // its earlier entries.
                found = true;
                if (list != nullptr)
                    list->push_back(entry.first);
            }
        return found;
    }
    bool throwOnFind = false;
    std::vector<std::string> patterns;

private:
    std::vector<std::pair<std::string, std::string>> m_Files;
};

// One manager on a memory storage per test, destroyed afterwards.
class EffectManagerTest : public ::testing::Test {
protected:
    EffectManager& Manager() { return *EffectManager::GetInstance(&storage); }
    // Runs before the storage member is destroyed, so the manager goes away while the storage it
    // was given still exists.
    void TearDown() override { EffectManager::DestroyInstance(); }
    // Builds a description without techniques: a name and one Texture condition for each map. An
    // empty list gives an empty Condition element.
    static std::string Header(const std::string& name, const std::vector<std::string>& maps)
    {
        std::string text = "<Effect><Name>" + name + "</Name><Condition>";
        for (const std::string& map : maps)
            text += "<Texture>" + map + "</Texture>";
        return text + "</Condition></Effect>";
    }
    MemoryStorage storage;
};

} // namespace EffectsTest
