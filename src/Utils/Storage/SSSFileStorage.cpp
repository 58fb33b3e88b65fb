/*
 * Serves the entries of a single pack file, itself opened through another storage. OpenPack loads
 * the pack's index into m_Entries, which maps a key made of entry name and type word to an offset.
 * Open looks up the key and copies that record into memory, so opened files stay usable after the
 * pack is closed. The storage that supplied the pack must outlive it, because ClosePack returns
 * the pack there.
 */
#include "Engine/Utils/Storage/SSSFileStorage.h"

#include "FindPattern.h"
#include "SSSFile.h"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace Storage {

namespace {

// Little-endian fields of the index, read without ever passing its end.
class IndexReader {
public:
    explicit IndexReader(const std::vector<unsigned char>& bytes) : m_Bytes(bytes) {}

    std::optional<uint64_t> Number(size_t width)
    {
        if (width > Remaining())
            return std::nullopt;
        // The lowest byte comes first: the bytes 34 12 (hex) give 0x1234.
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= uint64_t{m_Bytes[m_Position + i]} << (8 * i);
        m_Position += width;
        return value;
    }

    // A 16-bit length, then that many bytes.
    std::optional<std::string> Text()
    {
        // On failure the length has already been consumed, so the reader is of no further use
        // after a null result.
        const std::optional<uint64_t> length = Number(2);
        if (!length || *length > Remaining())
            return std::nullopt;
        std::string text(reinterpret_cast<const char*>(m_Bytes.data() + m_Position),
                         static_cast<size_t>(*length));
        m_Position += static_cast<size_t>(*length);
        return text;
    }

private:
    // m_Position never exceeds the size, since both readers check before they advance; the
    // subtraction therefore cannot wrap.
    size_t Remaining() const { return m_Bytes.size() - m_Position; }

    // Held by reference: the byte vector must outlive the reader.
    const std::vector<unsigned char>& m_Bytes;
    size_t m_Position = 0;
};

struct TypeWord {
    std::string_view code;
    const char* word;
};

constexpr std::array<TypeWord, 5> kTypeWords{{
    {"GO", "object"},
    {"C", "camera"},
    {"L", "light"},
    {"M", "material"},
    {"Env", "environment"},
}};

} // namespace

CSSSFileStorage::~CSSSFileStorage()
{
    ClosePack();
}

const char* CSSSFileStorage::GetTypeWord(const std::string& typeCode)
{
    for (const TypeWord& entry : kTypeWords)
        if (entry.code == typeCode)
            return entry.word;
    return "";
}

std::string CSSSFileStorage::MakeKey(const std::string& name, const std::string& typeCode)
{
    // An entry "door" of type "GO" gets the key "door+object". A type code not in the table adds
    // nothing, so the key is just "door".
    const char* word = GetTypeWord(typeCode);
    if (*word == '\0')
        return name;
    return name + "+" + word;
}

void CSSSFileStorage::ClosePack()
{
    // The pack goes back to the storage that opened it. Clearing both pointers makes a repeated
    // call harmless, as when the destructor follows a failed OpenPack.
    if (m_pPack != nullptr && m_pPackOwner != nullptr)
        m_pPackOwner->Close(m_pPack);
    m_pPack = nullptr;
    m_pPackOwner = nullptr;
    m_Entries.clear();
}

bool CSSSFileStorage::OpenPack(IStorage* storage, const char* name)
{
    // The previous pack is dropped before anything else, so a failed open leaves the storage empty
    // rather than serving old entries.
    ClosePack();
    if (storage == nullptr)
        return false;
    m_pPack = storage->Open(name);
    if (m_pPack == nullptr)
        return false;
    // Set before the index is read, because ClosePack needs the owner to return the pack when
    // ReadIndex fails.
    m_pPackOwner = storage;
    if (!ReadIndex()) {
        // A damaged index serves nothing at all rather than part of the entries.
        ClosePack();
        return false;
    }
    return true;
}

bool CSSSFileStorage::ReadIndex()
{
    const int64_t packSize = m_pPack->GetSize();
    std::array<unsigned char, 4> sizeBytes{};
    m_pPack->Seek(0);
    if (packSize < 4 || m_pPack->Read(sizeBytes.data(), 4) == 0)
        return false;
    const uint64_t indexSize = uint64_t{sizeBytes[0]} | uint64_t{sizeBytes[1]} << 8 |
                               uint64_t{sizeBytes[2]} << 16 | uint64_t{sizeBytes[3]} << 24;
    // Checked before the allocation, so a wrong size cannot request more memory than the pack's
    // own length. A 100-byte pack allows an index of at most 96 bytes.
    if (indexSize > static_cast<uint64_t>(packSize - 4))
        return false;
    std::vector<unsigned char> index(static_cast<size_t>(indexSize));
    if (!index.empty() && m_pPack->Read(index.data(), static_cast<int>(index.size())) == 0)
        return false;

    IndexReader reader(index);
    // The index holds a 16-bit entry count, then for each entry its name, its type code and a
    // 64-bit offset counted from the start of the pack.
    const std::optional<uint64_t> count = reader.Number(2);
    if (!count)
        return false;
    for (uint64_t i = 0; i < *count; ++i) {
        // Each read is tried only if the one before it succeeded, so testing offset alone covers
        // all three.
        std::optional<std::string> entryName = reader.Text();
        std::optional<std::string> typeCode = entryName ? reader.Text() : std::nullopt;
        const std::optional<uint64_t> offset = typeCode ? reader.Number(8) : std::nullopt;
        if (!offset)
            return false;
        // The last entry of a key wins.
        const std::string key = MakeKey(*entryName, *typeCode);
        // The key has to be built before this line, which moves both strings away.
        m_Entries[key] = IndexEntry{std::move(*entryName), std::move(*typeCode), *offset};
    }
    return true;
}

IStorageFile* CSSSFileStorage::Open(const char* name)
{
    if (name == nullptr || m_pPack == nullptr)
        return nullptr;
    const auto found = m_Entries.find(name);
    if (found == m_Entries.end())
        return nullptr;
    // Ownership passes to the caller, who gives the file back through Close. The offset is
    // validated here, not when the index is loaded.
    return CSSSFile::ReadRecord(*m_pPack, found->second.offset).release();
}

void CSSSFileStorage::Close(IStorageFile* file)
{
    delete file;
}

bool CSSSFileStorage::FindFiles(const char* pattern, std::vector<std::string>* list)
{
    const CFindPattern expression(pattern);
    if (!expression.IsValid())
        return false;
    bool found = false;
    for (const auto& [key, entry] : m_Entries) {
        if (!expression.Matches(key))
            continue;
        if (list == nullptr)
            return true;
        list->push_back(key);
        found = true;
    }
    return found;
}

} // namespace Storage
