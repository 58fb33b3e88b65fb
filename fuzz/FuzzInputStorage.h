// A storage that serves the fuzzer's current input as one named file, so an engine
// target reads it through the same storage calls as a real file.
#pragma once

#include "Engine/Utils/Storage/IStorage.h"
#include "Engine/Utils/Storage/MemorySpanFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace FuzzSupport {

class InputStorage final : public Storage::IStorage {
public:
    explicit InputStorage(std::string fileName) : m_FileName(std::move(fileName)) {}

    void Set(const uint8_t* bytes, size_t size)
    {
        m_pBytes = bytes;
        m_Size = size;
    }
    Storage::IStorageFile* Open(const char* name) override
    {
        return m_FileName == name ? new InputFile(m_pBytes, m_Size) : nullptr;
    }
    void Close(Storage::IStorageFile* file) override { delete static_cast<InputFile*>(file); }
    bool FindFiles(const char*, std::vector<std::string>*) override { return false; }

private:
    class InputFile final : public Storage::CMemorySpanFile {
    public:
        InputFile(const uint8_t* bytes, size_t size) : CMemorySpanFile(bytes, int(size)) {}
        ~InputFile() override = default;
    };

    std::string m_FileName;
    const uint8_t* m_pBytes = nullptr;
    size_t m_Size = 0;
};

} // namespace FuzzSupport
