/*
 * Drives storages that open files by name from the embedded resources, from a disk folder, or from
 * a list that puts several of them behind one interface. The helpers build temporary folders and a
 * counting storage, so that tests can compare resource and disk files and see which storage
 * answers first. Files go back to the storage that opened them, directly or through the combined
 * storage, which keeps track of what it handed out. Added storages are held by pointer and belong
 * to the test.
 */
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using Storage::IStorageFile;

// Reads from the current position, so the file must be freshly opened. It does not suit an empty
// disk file, whose zero-byte read returns 0 and would fail the check.
std::string ReadAll(IStorageFile* file)
{
    std::string bytes(static_cast<size_t>(file->GetSize()), '\0');
    EXPECT_NE(file->Read(bytes.data(), file->GetSize()), 0);
    return bytes;
}

// A folder storage over a fresh temporary folder.
class DiskFolder {
public:
    DiskFolder() { storage.SetRoot(dir.Path().string().c_str()); }
    void Add(const std::string& name, const std::string& bytes)
    {
        TestSupport::WriteFile(dir.Path() / name, bytes);
    }

    // Declared before the storage, so the folder is still there when the storage is destroyed.
    TestSupport::TempDir dir;
    Storage::CDiskStorage storage;
};

// "DIGITS.BIN" ("0123456789") opened from the embedded resources and from a disk folder.
struct DigitFiles {
    // The file is stored in upper case and asked for in lower case, so both lookups have to ignore
    // case. A failed open leaves nullptr, which the tests check before use.
    DigitFiles()
    {
        folder.Add("DIGITS.BIN", "0123456789");
        resource = resources.Open("digits.bin");
        disk = folder.storage.Open("digits.bin");
    }
    // Runs before the members are destroyed, so both storages still exist when they get their
    // files back.
    ~DigitFiles()
    {
        if (resource != nullptr)
            resources.Close(resource);
        if (disk != nullptr)
            folder.storage.Close(disk);
    }

    DiskFolder folder;
    Storage::CResourceStorage resources;
    IStorageFile* resource = nullptr;
    IStorageFile* disk = nullptr;
};

// A storage that counts what is asked of it.
class CountingStorage : public Storage::IStorage {
public:
    // Has no state or content, so one can also live on the stack as a file that no storage opened.
    class File : public Storage::IStorageFile {
    public:
        int GetSize() override { return 0; }
        int Read(void*, int) override { return 0; }
        int Tell() override { return 0; }
        void Seek(int) override {}
        const void* GetData(int) override { return nullptr; }
        void ReleaseData() override {}
    };

    // Succeeds for whatever name is given; the new file lives until Close deletes it.
    IStorageFile* Open(const char*) override { return new File; }
    // Deletes on each call, so handing the same file back twice would be a double delete. The
    // combined storage has to filter repeats before they get here.
    void Close(IStorageFile* file) override
    {
        ++closed;
        delete file;
    }
    bool FindFiles(const char*, std::vector<std::string>*) override { return false; }
    // Gives the same answer for each name. With the initial 0 it counts as a storage that knows no
    // time.
    int64_t GetFileTime(const char*) override { return time; }

    int closed = 0;
    int64_t time = 0;
};

TEST(ResourceStorage, OpensRcdataByNameInAnyCaseAndNothingElse)
{
    Storage::CResourceStorage resources;
    IStorageFile* file = resources.Open("water.fx");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "technique Water {}\n");
    resources.Close(file);

    // Listed by FindFiles, but not RCDATA or not a name in the platform's form.
    for (const char* name : {"APPICON.ICO", "108", "#108", "111", "104"})
        EXPECT_EQ(resources.Open(name), nullptr) << name;

    // The leading # selects a resource by its integer id; the bare "111" above is looked up as a
    // text name and finds nothing.
    file = resources.Open("#111");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "0123456789");
    resources.Close(file);
}

TEST(ResourceStorage, FindFilesListsNamesOfEveryTypeInPlatformOrder)
{
    Storage::CResourceStorage resources;
    Names names;
    EXPECT_TRUE(resources.FindFiles(".*", &names));
    // Compared without sorting, so the order is part of what is expected.
    EXPECT_EQ(names, (Names{"108", "APPICON.ICO", "CRLF.TXT", "DIFFUSE.XML", "DIGITS.BIN", "EDGES.TXT",
                            "EMPTY.TXT", "GAPS.TXT", "WATER.FX", "WATER.XML", "11", "104", "111"}));

    Names integers;
    EXPECT_TRUE(resources.FindFiles("1\\d\\d", &integers));
    EXPECT_EQ(integers, (Names{"108", "104", "111"}));
    // The list may be null when only the answer matters; the pattern's lower case still finds
    // WATER.FX.
    EXPECT_TRUE(resources.FindFiles("water\\.FX", nullptr));
}

TEST(MainStorage, FindFilesMatchesWholeNamesWithoutCase)
{
    Storage::CMainStorage main;
    Names names;
    EXPECT_TRUE(main.FindFiles(".*\\.xml", &names));
    EXPECT_EQ(names, (Names{"DIFFUSE.XML", "WATER.XML"}));

    Names none;
    // "water" matches only the start of WATER.FX and WATER.XML, and a partial match does not
    // count.
    EXPECT_FALSE(main.FindFiles("water", &none));
    EXPECT_FALSE(main.FindFiles(".*\\.nothing", &none));
    EXPECT_TRUE(none.empty());
    // A pattern that is no regular expression finds nothing.
    EXPECT_FALSE(main.FindFiles("(", &none));
    EXPECT_TRUE(none.empty());
}

TEST(MainStorage, FrontFolderOverridesTheResourceAndIsListedFirst)
{
    // Declared before main, here and in the tests below, because main keeps a pointer to the
    // folder's storage and must be destroyed first.
    DiskFolder front;
    front.Add("water.xml", "<folder/>");
    Storage::CMainStorage main;
    // True puts the folder ahead of the resources, false behind them. Open takes the first storage
    // that has the name.
    main.AddStorage(&front.storage, true);

    IStorageFile* file = main.Open("water.xml");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "<folder/>");
    main.Close(file);

    Names names;
    EXPECT_TRUE(main.FindFiles("water\\.xml", &names));
    // Results are joined, not merged: a name present in both places is listed twice, each in its
    // own spelling.
    EXPECT_EQ(names, (Names{"water.xml", "WATER.XML"}));
}

TEST(MainStorage, BackFolderSuppliesOnlyWhatTheResourcesLack)
{
    DiskFolder back;
    back.Add("WATER.FX", "folder");
    back.Add("extra.txt", "extra");
    Storage::CMainStorage main;
    main.AddStorage(&back.storage, false);

    IStorageFile* water = main.Open("water.fx");
    IStorageFile* extra = main.Open("extra.txt");
    ASSERT_NE(water, nullptr);
    ASSERT_NE(extra, nullptr);
    // Both places hold WATER.FX. The resource is asked first, so the text "folder" must not show
    // up here.
    EXPECT_EQ(ReadAll(water), "technique Water {}\n");
    EXPECT_EQ(ReadAll(extra), "extra");
    main.Close(water);
    main.Close(extra);
    EXPECT_EQ(main.Open("missing.txt"), nullptr);
}

TEST(MainStorage, ListedFolderWithoutMatchStillReportsTrue)
{
    DiskFolder front;
    front.Add("readme.txt", "text");
    // Ends in .bak, so a pattern closing with \.xml must not match it even though ".xml" occurs
    // inside.
    front.Add("water.xml.bak", "old");
    Storage::CMainStorage main;
    main.AddStorage(&front.storage, true);

    Names names;
    EXPECT_TRUE(main.FindFiles(".*\\.xml", &names));
    EXPECT_EQ(names, (Names{"DIFFUSE.XML", "WATER.XML"}));

    // Without a list only a real match counts.
    Names none;
    // True here means that a folder could be listed, not that something matched. A caller that
    // needs a match has to look at the list; without an added folder the same search returns
    // false.
    EXPECT_TRUE(main.FindFiles(".*\\.nothing", &none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(main.FindFiles(".*\\.nothing", nullptr));
}

TEST(DiskStorage, FindFilesListsEveryEntryOfTheFolderAndFailsWithoutOne)
{
    DiskFolder folder;
    folder.Add("a.txt", "a");
    std::filesystem::create_directory(folder.dir.Path() / "sub");

    Names names;
    EXPECT_TRUE(folder.storage.FindFiles(".*", &names));
    // The order of directory entries is not fixed, so they are sorted before the comparison.
    std::sort(names.begin(), names.end());
    // The dot entries and subfolders come along with the files, so callers have to expect names
    // that are no files.
    EXPECT_EQ(names, (Names{".", "..", "a.txt", "sub"}));

    Storage::CDiskStorage missing;
    missing.SetRoot((folder.dir.Path() / "nowhere").string().c_str());
    Names untouched;
    EXPECT_FALSE(missing.FindFiles(".*", &untouched));
    EXPECT_TRUE(untouched.empty());
}

TEST(DiskStorage, SetRootAppendsOneBackslashAndOpensRelativeNames)
{
    DiskFolder folder;
    folder.Add("sub/inner.txt", "inner");
    Storage::CDiskStorage withSlash;
    // This root already ends in a backslash, while the one set by DiskFolder does not. Both must
    // open the same names.
    withSlash.SetRoot((folder.dir.Path().string() + "\\").c_str());
    for (Storage::CDiskStorage* storage : {&folder.storage, &withSlash}) {
        // Differs from the stored "sub/inner.txt" in case and separator and must still find it.
        IStorageFile* file = storage->Open("SUB\\inner.txt");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadAll(file), "inner");
        storage->Close(file);
    }
    EXPECT_EQ(folder.storage.GetRoot().back(), '\\');
    // The character before the last one would be a backslash too if the separator had been added
    // twice.
    EXPECT_NE(folder.storage.GetRoot().end()[-2], '\\');
}

TEST(StorageFiles, GetDataPointsAtThePositionWithoutMovingIt)
{
    DigitFiles files;
    IStorageFile* resource = files.resource;
    IStorageFile* disk = files.disk;
    ASSERT_NE(resource, nullptr);
    ASSERT_NE(disk, nullptr);

    for (IStorageFile* file : {resource, disk}) {
        // From position 3, four bytes are "3456", and seven reach exactly to the end at 10. The
        // second, larger request comes without a ReleaseData in between and must start at the same
        // place.
        file->Seek(3);
        const auto* first = static_cast<const char*>(file->GetData(4));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(std::string(first, 4), "3456");
        EXPECT_EQ(file->Tell(), 3);
        const auto* second = static_cast<const char*>(file->GetData(7));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(std::string(second, 7), "3456789");
        EXPECT_EQ(file->Tell(), 3);
        file->ReleaseData();
    }
    // The resource hands out its own bytes: the same pointer every time.
    EXPECT_EQ(resource->GetData(2), resource->GetData(2));
}

TEST(StorageFiles, ReadMovesThePositionAndSeekBringsItBack)
{
    DigitFiles files;
    IStorageFile* resource = files.resource;
    IStorageFile* disk = files.disk;

    for (IStorageFile* file : {resource, disk}) {
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetSize(), 10);
        char bytes[4] = {};
        EXPECT_NE(file->Read(bytes, 4), 0);
        EXPECT_EQ(std::string(bytes, 4), "0123");
        EXPECT_EQ(file->Tell(), 4);
        // Without going back, the next two bytes would be "45" instead of "01".
        file->Seek(0);
        EXPECT_EQ(file->Tell(), 0);
        EXPECT_NE(file->Read(bytes, 2), 0);
        EXPECT_EQ(std::string(bytes, 2), "01");
    }
}

TEST(StorageFiles, NothingIsHandedOutPastTheEnd)
{
    DigitFiles files;
    IStorageFile* resource = files.resource;
    IStorageFile* disk = files.disk;

    for (IStorageFile* file : {resource, disk}) {
        ASSERT_NE(file, nullptr);
        file->Seek(6);
        // Four bytes remain after position 6, so five are refused as a whole and four are granted.
        // Unlike Read, GetData gives no partial result.
        EXPECT_EQ(file->GetData(5), nullptr);
        EXPECT_EQ(file->Tell(), 6);
        EXPECT_NE(file->GetData(4), nullptr);

        // A read past the end copies what remains, stops at the end and reports failure.
        std::string bytes(8, '-');
        EXPECT_EQ(file->Read(bytes.data(), 8), 0);
        EXPECT_EQ(bytes, "6789----");
        EXPECT_EQ(file->Tell(), 10);
        EXPECT_EQ(file->GetData(1), nullptr);
        // Zero bytes still fit at the end, so the pointer is not null. Null means that the request
        // is too long, not that the position is at the end.
        EXPECT_NE(file->GetData(0), nullptr);
    }
}

TEST(MetaStorage, GetFileTimeTakesTheFirstKnownTime)
{
    Storage::CMainStorage main;
    // The resource exists but has no time, so 0 stands for an unknown time as well as for a
    // missing file.
    EXPECT_EQ(main.GetFileTime("WATER.FX"), 0);

    DiskFolder folder;
    folder.Add("stamped.txt", "x");
    // Well in the past, so the time the file got when it was written cannot pass for the one set
    // here.
    const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(50);
    std::filesystem::last_write_time(folder.dir.Path() / "stamped.txt", when);
    // The epoch of file_clock is left to the library, so the time is converted to the system clock
    // before it is cut to whole seconds.
    const auto expected = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::file_clock::to_sys(when).time_since_epoch())
                              .count();

    CountingStorage counting;
    counting.time = 77;
    main.AddStorage(&folder.storage, false);
    EXPECT_EQ(main.GetFileTime("stamped.txt"), expected);
    EXPECT_EQ(main.GetFileTime("missing.txt"), 0);
    // Added last, the counting storage answers 77 for names the folder does not know. It would say
    // 77 for stamped.txt too, but the folder's time comes first.
    main.AddStorage(&counting, false);
    EXPECT_EQ(main.GetFileTime("missing.txt"), 77);
    EXPECT_EQ(main.GetFileTime("stamped.txt"), expected);
}

TEST(MetaStorage, RemoveStorageClosesItsFilesAndTheResourceIsFoundAgain)
{
    DiskFolder front;
    front.Add("water.fx", "folder");
    Storage::CMainStorage main;
    main.AddStorage(&front.storage, true);

    IStorageFile* fromFolder = main.Open("WATER.FX");
    ASSERT_NE(fromFolder, nullptr);
    EXPECT_EQ(ReadAll(fromFolder), "folder");
    IStorageFile* fromResources = main.Open("DIGITS.BIN");
    ASSERT_NE(fromResources, nullptr);

    // Closes what was opened from this storage and leaves the resource file open, which is why
    // that one is still closed at the end. After this, fromFolder must not be read.
    main.RemoveStorage(&front.storage);
    // The folder's file is gone; closing it again through the main storage does nothing.
    main.Close(fromFolder);

    IStorageFile* again = main.Open("WATER.FX");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ReadAll(again), "technique Water {}\n");
    main.Close(again);
    main.Close(fromResources);
}

TEST(MetaStorage, CloseHandsBackOnlyFilesItOpened)
{
    CountingStorage counting;
    Storage::CMetaStorage meta;
    meta.AddStorage(&counting, false);

    // Lives on the stack, so passing it on to counting would delete an object that did not come
    // from new. The count of 0 shows that it is not passed on.
    CountingStorage::File stranger;
    meta.Close(&stranger);
    meta.Close(nullptr);
    EXPECT_EQ(counting.closed, 0);

    IStorageFile* first = meta.Open("a");
    IStorageFile* second = meta.Open("b");
    meta.Close(first);
    EXPECT_EQ(counting.closed, 1);
    // The file is already deleted; its address is no longer on record, so nothing is forwarded.
    meta.Close(first);
    EXPECT_EQ(counting.closed, 1);
    // The second file is still open and is closed by the removal, which takes the count from 1 to
    // 2. Closing it again later changes nothing.
    meta.RemoveStorage(&counting);
    EXPECT_EQ(counting.closed, 2);
    meta.Close(second);
    EXPECT_EQ(counting.closed, 2);
    // The plain combined storage has no resources of its own, so with its only storage removed it
    // finds nothing.
    EXPECT_EQ(meta.Open("a"), nullptr);
}

TEST(MainStorage, HolderCreatesOnFirstUseAndTakesOverAReplacement)
{
    // The holder is shared by the whole process, and an earlier test may have filled it, so it is
    // emptied first.
    Storage::SetMainStorage(nullptr);
    EXPECT_EQ(Storage::PeekMainStorage(), nullptr);
    Storage::CMainStorage* created = Storage::GetMainStorage();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Storage::GetMainStorage(), created);
    EXPECT_EQ(Storage::PeekMainStorage(), created);

    // Not deleted by the test, because the holder takes it over. The pointer in created is not
    // used after the swap.
    auto* replacement = new Storage::CMainStorage;
    Storage::SetMainStorage(replacement);
    EXPECT_EQ(Storage::GetMainStorage(), replacement);
    Storage::SetMainStorage(nullptr);
    EXPECT_EQ(Storage::PeekMainStorage(), nullptr);
}

} // namespace

TEST(StorageFiles, ReadingNoBytesAnswersAsEachKindOfFileDoes)
{
    DigitFiles files;
    IStorageFile* resource = files.resource;
    IStorageFile* disk = files.disk;
    ASSERT_NE(resource, nullptr);
    ASSERT_NE(disk, nullptr);

    char byte = '-';
    // The runtime library reads no item of zero bytes; a resource copy always succeeds.
    EXPECT_EQ(disk->Read(&byte, 0), 0);
    EXPECT_NE(resource->Read(&byte, 0), 0);
    EXPECT_EQ(byte, '-');
    // The position and the buffer are untouched in both cases. For a disk file, a result of 0
    // therefore does not by itself mean that bytes were missing.
    EXPECT_EQ(disk->Tell(), 0);
}

TEST(DiskStorage, WithoutARootItListsTheDriveRootNotTheCurrentFolder)
{
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir.Path() / "only-here.txt", "x");
    // The current folder belongs to the whole process. It is put back before the checks and before
    // the temporary folder is removed.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());

    // SetRoot is deliberately not called. A search relative to the current folder would find
    // only-here.txt, while the drive root has an entry named tmp.
    Storage::CDiskStorage storage;
    Names names;
    const bool listed = storage.FindFiles(".*", &names);
    std::filesystem::current_path(previous);

    EXPECT_TRUE(listed);
    EXPECT_EQ(std::count(names.begin(), names.end(), "only-here.txt"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "tmp"), 1);
}
