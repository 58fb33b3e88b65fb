// libFuzzer target: the indexed pack storage. Every input is a pack file served by a
// storage in memory; whatever index opens is listed, and every entry is opened, read
// whole, and probed past its end.
#include "Engine/Utils/Storage/MemorySpanFile.h"
#include "Engine/Utils/Storage/SSSFileStorage.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A storage file over the fuzzer's bytes, with the storage file rules of the program's
// own in-memory files.
class MemoryFile final : public Storage::CMemorySpanFile {
public:
    MemoryFile(const uint8_t* data, size_t size) : CMemorySpanFile(data, int(size)) {}
};

class MemoryStorage final : public Storage::IStorage {
public:
    MemoryStorage(const uint8_t* data, size_t size) : m_pData(data), m_Size(size) {}
    Storage::IStorageFile* Open(const char*) override
    {
        ++m_Open;
        return new MemoryFile(m_pData, m_Size);
    }
    void Close(Storage::IStorageFile* file) override
    {
        --m_Open;
        delete file;
    }
    bool FindFiles(const char*, std::vector<std::string>*) override { return false; }
    int OpenCount() const { return m_Open; }

private:
    const uint8_t* m_pData;
    size_t m_Size;
    int m_Open = 0;
};

// Reads the whole entry, then asks for one byte more than it holds.
size_t ReadEntry(Storage::IStorageFile& file)
{
    const int size = file.GetSize();
    std::vector<char> bytes(size_t(size) + 1);
    if (size > 0 && file.Read(bytes.data(), size) == 0)
        __builtin_trap();
    if (file.GetData(1) != nullptr || file.Read(bytes.data(), 1) != 0)
        __builtin_trap();
    file.Seek(0);
    const void* data = file.GetData(size);
    if (data == nullptr || std::memcmp(data, bytes.data(), size_t(size)) != 0)
        __builtin_trap();
    file.Seek(-1);
    if (file.GetData(0) != nullptr)
        __builtin_trap();
    return size_t(size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryStorage packs(data, size);
    size_t total = 0;
    {
        Storage::CSSSFileStorage storage;
        const bool opened = storage.OpenPack(&packs, "fuzz.pack");
        std::vector<std::string> keys;
        storage.FindFiles(".*", &keys);
        // A damaged index keeps neither the pack nor any entry.
        if (!opened && (!keys.empty() || packs.OpenCount() != 0))
            __builtin_trap();
        for (const std::string& key : keys) {
            Storage::IStorageFile* file = storage.Open(key.c_str());
            if (file == nullptr)
                continue;
            // An entry never holds more than the pack.
            if (size_t(file->GetSize()) > size)
                __builtin_trap();
            total += ReadEntry(*file);
            storage.Close(file);
        }
    }
    // The pack went back to the storage that opened it.
    if (packs.OpenCount() != 0)
        __builtin_trap();
    return total == size_t(-1);
}
