/*
 * Builds small packs in memory, writes them to a temporary folder and checks how the storage
 * lists, opens and reads their entries. The builder remembers where the fields lie, so the damage
 * tests can patch single numbers in an otherwise good pack. An index that does not hold together
 * makes opening the pack fail as a whole, whereas a bad record shows only when its own entry is
 * opened. The pack file is borrowed from a folder storage that counts how often files are handed
 * back.
 */
#include "Engine/Utils/Storage/SSSFileStorage.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Utils/Storage/SSSFile.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using Storage::CSSSFileStorage;
using Storage::IStorageFile;

// Appends the lowest byte first: 258 with width 2 gives the bytes 2 and 1. Higher bytes that do
// not fit the width are dropped, and the width must not exceed 8.
void PutNumber(std::string& bytes, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Overwrites in the same byte order without changing the length. A position outside the pack
// throws instead of writing past the end.
void PatchNumber(std::string& bytes, size_t at, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.at(at + static_cast<size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct PackEntry {
    std::string name;
    std::string typeCode;
    std::string content;
};

// A well-formed pack: the index, then the records in entry order.
struct Pack {
    std::string bytes;
    std::vector<size_t> offsetFields; // where each entry's offset lies in the bytes
    std::vector<size_t> records;      // where each entry's record starts
};

// Layout: a 4-byte index size, the index, then the records. The index holds a 2-byte entry count
// and, per entry, a 2-byte name length, the name, a 2-byte code length, the code and an 8-byte
// offset. A record is a 4-byte content size and the content. Offsets count from the start of the
// pack.
Pack BuildPack(const std::vector<PackEntry>& entries)
{
    std::string index;
    PutNumber(index, entries.size(), 2);
    std::vector<size_t> offsetFields;
    for (const PackEntry& entry : entries) {
        PutNumber(index, entry.name.size(), 2);
        index += entry.name;
        PutNumber(index, entry.typeCode.size(), 2);
        index += entry.typeCode;
        // The 4 stands for the size field that will precede the index. For a first entry "Tree01"
        // with code "GO" the index holds 14 bytes here, so its offset field lies at 18 in the
        // pack.
        offsetFields.push_back(4 + index.size());
        // Only a placeholder: the records start after the whole index, whose length is not known
        // yet.
        PutNumber(index, 0, 8);
    }
    Pack pack;
    PutNumber(pack.bytes, index.size(), 4);
    pack.bytes += index;
    pack.offsetFields = offsetFields;
    for (size_t i = 0; i < entries.size(); ++i) {
        pack.records.push_back(pack.bytes.size());
        // Must come before the record is appended, while the length of the pack is still the
        // position where this record starts.
        PatchNumber(pack.bytes, offsetFields[i], pack.bytes.size(), 8);
        PutNumber(pack.bytes, entries[i].content.size(), 4);
        pack.bytes += entries[i].content;
    }
    return pack;
}

// Asks for the full size from the current position, so the file has to stand at its start. An
// empty file is not read at all.
std::string ReadAll(IStorageFile* file)
{
    std::string bytes(static_cast<size_t>(file->GetSize()), '\0');
    if (!bytes.empty()) {
        EXPECT_NE(file->Read(bytes.data(), file->GetSize()), 0);
    }
    return bytes;
}

// A folder storage that counts the files handed back to it.
class PackFolder : public Storage::CDiskStorage {
public:
    // The folder member is declared further down but is already constructed when this body runs.
    PackFolder() { SetRoot(dir.Path().string().c_str()); }
    void Write(const std::string& bytes, const std::string& name = "scene.pack")
    {
        TestSupport::WriteFile(dir.Path() / name, bytes);
    }
    void Close(IStorageFile* file) override
    {
        ++closed;
        CDiskStorage::Close(file);
    }

    TestSupport::TempDir dir;
    int closed = 0;
};

// The first two share a name and differ only in the type code. "Sky" is not a known code, so that
// entry is listed under its bare name.
const std::vector<PackEntry> kSceneEntries = {
    {"Tree01", "GO", "tree geometry"},
    {"Tree01", "M", "bark material"},
    {"Sky", "Sky", "sky dome"},
};

class IndexedPackTest : public ::testing::Test {
protected:
    bool OpenPack(const std::string& bytes)
    {
        folder.Write(bytes);
        return storage.OpenPack(&folder, "scene.pack");
    }
    std::string ReadEntry(const char* key)
    {
        IStorageFile* file = storage.Open(key);
        if (file == nullptr)
            return "<none>";
        std::string content = ReadAll(file);
        storage.Close(file);
        return content;
    }
    Names AllKeys()
    {
        Names keys;
        storage.FindFiles(".*", &keys);
        return keys;
    }

    // Must stay declared before the storage. Members are destroyed in reverse order, and the
    // storage hands its pack back to this folder when it is destroyed.
    PackFolder folder;
    CSSSFileStorage storage;
};

TEST_F(IndexedPackTest, KeysCarryTheTypeWordAndListInByteOrder)
{
    ASSERT_TRUE(OpenPack(BuildPack(kSceneEntries).bytes));

    Names keys;
    EXPECT_TRUE(storage.FindFiles(".*", &keys));
    // Sorted by key, not by index order: in the pack the object comes first and the sky last.
    EXPECT_EQ(keys, (Names{"Sky", "Tree01+material", "Tree01+object"}));
    // The search ignores case, while Open compares exactly. The plus is escaped because it is an
    // operator in patterns, and a null list just asks whether anything matches.
    EXPECT_TRUE(storage.FindFiles("tree01\\+OBJECT", nullptr));
    keys.clear();
    EXPECT_FALSE(storage.FindFiles("Tree01", &keys)) << "the whole key must match";
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(storage.GetFileTime("Sky"), 0);
}

// An unknown code, including one in the wrong case, adds no word. Entries of one name with
// different unknown codes would thus share a key.
TEST_F(IndexedPackTest, TypeCodesMapToWordsCaseSensitively)
{
    const struct {
        const char* code;
        const char* key;
    } cases[] = {
        {"GO", "Rock+object"},
        {"C", "Rock+camera"},
        {"L", "Rock+light"},
        {"M", "Rock+material"},
        {"Env", "Rock+environment"},
        {"go", "Rock"},
        {"ENV", "Rock"},
        {"", "Rock"},
        {"GOX", "Rock"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSSSFileStorage::MakeKey("Rock", c.code), c.key) << c.code;
}

TEST_F(IndexedPackTest, OpensEntriesByKeyOnly)
{
    ASSERT_TRUE(OpenPack(BuildPack(kSceneEntries).bytes));

    EXPECT_EQ(ReadEntry("Tree01+object"), "tree geometry");
    EXPECT_EQ(ReadEntry("Tree01+material"), "bark material");
    EXPECT_EQ(ReadEntry("Sky"), "sky dome");
    EXPECT_EQ(ReadEntry("Tree01"), "<none>") << "the bare name of a typed entry";
    EXPECT_EQ(ReadEntry("tree01+object"), "<none>") << "keys are looked up exactly";
    EXPECT_EQ(storage.Open(nullptr), nullptr);
}

TEST_F(IndexedPackTest, TheLastEntryOfAKeyWins)
{
    ASSERT_TRUE(OpenPack(BuildPack({{"Tree01", "GO", "first"}, {"Tree01", "GO", "second"}}).bytes));
    EXPECT_EQ(AllKeys(), Names{"Tree01+object"});
    EXPECT_EQ(ReadEntry("Tree01+object"), "second");
}

TEST_F(IndexedPackTest, EmptyIndexAndEmptyEntryAreValid)
{
    ASSERT_TRUE(OpenPack(BuildPack({}).bytes));
    // The pack opened well; the false only says that no key matched.
    EXPECT_FALSE(storage.FindFiles(".*", nullptr));
    EXPECT_TRUE(AllKeys().empty());

    ASSERT_TRUE(OpenPack(BuildPack({{"Nothing", "M", ""}}).bytes));
    IStorageFile* file = storage.Open("Nothing+material");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetSize(), 0);
    // Even with nothing to read the pointer is not null, because null means that more was asked
    // for than remains.
    EXPECT_NE(file->GetData(0), nullptr);
    storage.Close(file);
}

TEST_F(IndexedPackTest, MissingPackOpensNothing)
{
    EXPECT_FALSE(storage.OpenPack(&folder, "absent.pack"));
    EXPECT_FALSE(storage.OpenPack(nullptr, "scene.pack"));
    EXPECT_TRUE(AllKeys().empty());
    EXPECT_EQ(storage.Open("Sky"), nullptr);
}

TEST_F(IndexedPackTest, PackIsClosedThroughItsOwnerOnceOnly)
{
    {
        CSSSFileStorage scoped;
        folder.Write(BuildPack(kSceneEntries).bytes);
        ASSERT_TRUE(scoped.OpenPack(&folder, "scene.pack"));
        // Reopening closes the first pack.
        ASSERT_TRUE(scoped.OpenPack(&folder, "scene.pack"));
        // This one is the first pack, closed by reopening. The end of the scope closes the second,
        // so the total of 2 below shows that neither was left open or closed twice.
        EXPECT_EQ(folder.closed, 1);
    }
    EXPECT_EQ(folder.closed, 2);
}

TEST_F(IndexedPackTest, EntryFileReadsSeeksAndStopsAtItsEnd)
{
    ASSERT_TRUE(OpenPack(BuildPack({{"Data", "", "0123456789"}}).bytes));
    IStorageFile* file = storage.Open("Data");
    ASSERT_NE(file, nullptr);

    char part[4] = {};
    EXPECT_EQ(file->Read(part, 4), 1);
    EXPECT_EQ(std::string(part, 4), "0123");
    EXPECT_EQ(file->Tell(), 4);
    // Ten bytes less the four already read leave exactly six, so 6 is the largest request that
    // succeeds here and 7 gives null.
    const void* data = file->GetData(6);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data), 6), "456789");
    EXPECT_EQ(file->GetData(6), data) << "no copy, no move";
    EXPECT_EQ(file->GetData(7), nullptr) << "more than remains";

    char rest[8] = {};
    // The result is a success flag, not a count. A short read returns 0 but still delivers the six
    // remaining bytes and moves to the end.
    EXPECT_EQ(file->Read(rest, 8), 0);
    EXPECT_EQ(std::string(rest, 6), "456789");
    EXPECT_EQ(file->Tell(), 10);
    // Needed because ReadAll starts at the current position, which is now the end.
    file->Seek(0);
    EXPECT_EQ(ReadAll(file), "0123456789");
    storage.Close(file);
}

// A damaged index opens nothing at all, whatever part of it is still readable.
TEST_F(IndexedPackTest, DamagedIndexFailsWithNoEntries)
{
    const Pack good = BuildPack(kSceneEntries);
    // The first record follows directly after the 4-byte size field and the index, so its position
    // less 4 is the index size: 63 - 4 = 59 for these three entries.
    const size_t indexSize = good.records[0] - 4;
    const size_t firstName = 4 + 2;             // length of the first name
    const size_t firstCode = firstName + 2 + 6; // length of its type code
    // Several cases miss by little. The largest index size that fits is the pack size less 4, so
    // less 3 is one byte too many; a count of 4 exceeds the three entries by one; and an index
    // shortened by 4 cuts the last 8-byte offset in half.
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"empty pack", [](std::string& b) { b.clear(); }},
        {"shorter than the index size", [](std::string& b) { b.resize(3); }},
        {"index size past the pack", [](std::string& b) { PatchNumber(b, 0, b.size() - 3, 4); }},
        {"index size 0xFFFFFFFF", [](std::string& b) { PatchNumber(b, 0, 0xFFFFFFFF, 4); }},
        {"index without the entry count", [](std::string& b) { PatchNumber(b, 0, 1, 4); }},
        {"more entries than the index holds", [](std::string& b) { PatchNumber(b, 4, 4, 2); }},
        {"name runs past the index", [&](std::string& b) { PatchNumber(b, firstName, indexSize, 2); }},
        {"name length 0xFFFF", [&](std::string& b) { PatchNumber(b, firstName, 0xFFFF, 2); }},
        {"type code runs past the index", [&](std::string& b) { PatchNumber(b, firstCode, indexSize, 2); }},
        {"offset cut by the index end", [&](std::string& b) { PatchNumber(b, 0, indexSize - 4, 4); }},
        {"index cut by the pack end", [&](std::string& b) { b.resize(4 + indexSize - 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case, so the damages do not add up.
        std::string bytes = good.bytes;
        c.damage(bytes);
        EXPECT_FALSE(OpenPack(bytes));
        EXPECT_TRUE(AllKeys().empty());
        EXPECT_EQ(ReadEntry("Sky"), "<none>");
    }
}

// A damaged record gives no file; the other entries stay readable.
TEST_F(IndexedPackTest, DamagedRecordGivesNoFile)
{
    const Pack good = BuildPack({{"Sound", "", "abcdef"}, {"Sky", "", "sky dome"}});
    const size_t soundOffset = good.offsetFields[0];
    const size_t soundRecord = good.records[0];
    const uint64_t skyRecord = good.records[1];
    // The index stays readable in these cases; only the sound's offset or content size is wrong.
    // An offset 3 bytes before the end leaves too little for the 4-byte size field. The huge
    // numbers catch 32-bit arithmetic: adding 0xFFFFFFFF to a position could wrap round to a small
    // number, and an offset above 2 GiB would turn negative as a signed one.
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"offset past the pack", [&](std::string& b) { PatchNumber(b, soundOffset, b.size() + 100, 8); }},
        {"offset at the pack end", [&](std::string& b) { PatchNumber(b, soundOffset, b.size(), 8); }},
        {"size field cut by the pack end",
         [&](std::string& b) { PatchNumber(b, soundOffset, b.size() - 3, 8); }},
        {"content past the pack end", [&](std::string& b) { PatchNumber(b, soundRecord, b.size(), 4); }},
        {"content size 0xFFFFFFFF", [&](std::string& b) { PatchNumber(b, soundRecord, 0xFFFFFFFF, 4); }},
        {"offset above 2 GiB",
         [&](std::string& b) { PatchNumber(b, soundOffset, 0x80000000u + soundRecord, 8); }},
        // The low 32 bits alone would name the sky's record.
        {"offset above 4 GiB",
         [&](std::string& b) { PatchNumber(b, soundOffset, (1ull << 32) + skyRecord, 8); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good.bytes;
        c.damage(bytes);
        // Opening must succeed, since records are judged only when their entry is opened. Both
        // keys are therefore still listed.
        ASSERT_TRUE(OpenPack(bytes));
        EXPECT_EQ(AllKeys(), (Names{"Sky", "Sound"}));
        EXPECT_EQ(ReadEntry("Sound"), "<none>");
        EXPECT_EQ(ReadEntry("Sky"), "sky dome");
    }
}

} // namespace
