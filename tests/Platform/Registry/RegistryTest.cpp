/*
 * Checks the registry calls within one process and between several, then the choice of the store
 * folder and the text form of the store. Tests on the fixture each work under a key named after
 * the test. For the tests between processes, child bodies register themselves under a name during
 * static initialisation, and StartChild runs one by that name in a new process. Parent and child
 * then meet through the store on disk and, for the two parallel writers, through a named event.
 * Keys shared this way are not deleted afterwards, so each of these tests uses a key name of its
 * own.
 */
#include "Platform/Registry/Registry.h"
#include "Platform/Registry/RegistryStore.h"
#include "Platform/Registry/RegistryTree.h"
#include "Platform/Win32/LastError.h"

#include "Platform/ChildProcessHelper.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every test works below its own key of HKEY_CURRENT_USER, in the sandbox's store.
class RegistryTest : public testing::Test {
protected:
    // The assertion at its end is fatal, so a test body does not run with a null key.
    void SetUp() override
    {
        // A key of its own, so the tests also pass when one process runs them all.
        m_path = std::string("Software\\Tarnwick\\") +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &m_key, nullptr),
                  static_cast<LONG>(ERROR_SUCCESS));
    }
    void TearDown() override
    {
        // Closes the handle but leaves the key and its values in the store.
        RegCloseKey(m_key);
        // Undone after every test, even one that an assertion ended early; otherwise a root left
        // read-only would make later tests in the same process fail.
        Platform::RegistryTestHooks::SetReadOnly(HKEY_LOCAL_MACHINE, false);
    }

    // Stores exactly the given bytes and adds no ending null, so a caller who wants one must put
    // it into the string. A failed assertion leaves only this helper, not the calling test.
    void SetString(HKEY key, const char* name, const std::string& bytes)
    {
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  static_cast<LONG>(ERROR_SUCCESS));
    }

    // The stored bytes of a value, read with a buffer of exactly the reported size.
    std::string Query(HKEY key, const char* name, DWORD* type = nullptr)
    {
        // Asks twice: first with no buffer, to learn the size, then with a buffer of that size.
        // Each missing value, and any other failure of the first call, comes back as the text
        // "<missing>".
        DWORD size = 0;
        if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) != static_cast<LONG>(ERROR_SUCCESS))
            return "<missing>";
        std::string bytes(size, '\0');
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(bytes.data()), &size),
                  static_cast<LONG>(ERROR_SUCCESS));
        bytes.resize(size);
        return bytes;
    }

    // Kept so that tests can open the same key again through the root, with other access rights or
    // in other letter case.
    std::string m_path;
    HKEY m_key = nullptr;
};

// The registry functions return a LONG, so the code is cast once here to compare like with like.
constexpr LONG kSuccess = static_cast<LONG>(ERROR_SUCCESS);
// The two writers hand the store's lock to each other 400 times; on a machine with a
// deep run queue every hand-over waits for the other process to be scheduled, so
// they get far longer than a child's usual minute.
constexpr DWORD kWritersCapMilliseconds = 200000;

// Used to show that key names are found whatever their letter case.
std::string Upper(std::string text)
{
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char may hold.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Covers strings with and without an ending null, raw bytes, a number and an empty default value;
// none of them may gain or lose a byte.
TEST_F(RegistryTest, ValuesKeepExactlyTheBytesAndTypeStored)
{
    SetString(m_key, "NoTerminator", "1: 0.5");
    SetString(m_key, "WithTerminator", std::string("en\0", 3));
    // Eight characters and the literal's own ending null make the nine bytes. The length has to be
    // given, since the first byte is already a null.
    const std::string binary("\0\x01\xff \n%=\\", 9);
    ASSERT_EQ(RegSetValueExA(m_key, "Binary", 0, REG_BINARY, reinterpret_cast<const BYTE*>(binary.data()), 9),
              kSuccess);
    const DWORD number = 0x12345678;
    ASSERT_EQ(RegSetValueExA(m_key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              kSuccess);
    // A null pointer with size 0 is a valid empty value. It is stored under the name "" and read
    // back below under a null name.
    ASSERT_EQ(RegSetValueExA(m_key, "", 0, REG_SZ, nullptr, 0), kSuccess);

    DWORD type = 0;
    EXPECT_EQ(Query(m_key, "NoTerminator", &type), "1: 0.5");
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(Query(m_key, "withterminator"), std::string("en\0", 3)) << "value names ignore case";
    EXPECT_EQ(Query(m_key, "Binary", &type), binary);
    EXPECT_EQ(type, REG_BINARY);
    // The number is kept in little-endian order, so 0x12345678 reads back as the bytes 78 56 34
    // 12.
    EXPECT_EQ(Query(m_key, "Number", &type), std::string("\x78\x56\x34\x12", 4));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(Query(m_key, nullptr), "") << "a null name is the default value";
}

TEST_F(RegistryTest, ValuesPersistInTheStoreFolder)
{
    SetString(m_key, "Persisted", "yes");
    // The file is read right after the write, with the key still open and nothing flushed, so a
    // set value has to be on disk by the time the call returns. Each root has a file of its own.
    const auto storeFile = TestSupport::SandboxRoot() / "registry" / "HKEY_CURRENT_USER.reg";
    EXPECT_NE(TestSupport::ReadFile(storeFile).find("Persisted"), std::string::npos);
}

TEST_F(RegistryTest, QueryAnswersSizesAndMissingValuesWithDocumentedCodes)
{
    SetString(m_key, "Text", "abcdef");
    DWORD type = 0;
    // Three bytes are too few for the six of "abcdef". The call must fail but still report the
    // needed size and the type, so that a caller can try again.
    DWORD size = 3;
    char small[3] = {};
    EXPECT_EQ(RegQueryValueExA(m_key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, REG_SZ);

    size = 10;
    EXPECT_EQ(RegQueryValueExA(m_key, "Absent", nullptr, nullptr, nullptr, &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    char buffer[4];
    // A buffer without a size is an error, because the call could not know how much it may write.
    EXPECT_EQ(RegQueryValueExA(m_key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegQueryValueExA(m_key, "Text", nullptr, &type, nullptr, nullptr), kSuccess)
        << "existence check";
}

TEST_F(RegistryTest, OpenFailsForMissingKeysAndCreateReportsDisposition)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // The failed open leaves no handle behind that a caller might close by mistake.
    EXPECT_EQ(key, nullptr);

    DWORD disposition = 0;
    // Both levels are missing, and one call creates "A" as well as "B" below it.
    ASSERT_EQ(RegCreateKeyExA(m_key, "A\\B", 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition),
              kSuccess);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    // Reaches the same key by another way: from the root instead of m_key, in upper case, and with
    // the 64-bit view flag, which must not lead to a different key.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Upper(m_path + "\\a\\b").c_str(), 0, nullptr, 0,
                              KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key, &disposition),
              kSuccess);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY) << "key names ignore case";
    RegCloseKey(key);
    // "A" was only made on the way to "B", yet it opens like any other key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (m_path + "\\A").c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key),
              kSuccess);
    EXPECT_EQ(RegCloseKey(key), kSuccess);
    // A closed handle is no longer known. No key is opened between the two calls, so its value
    // cannot have been given out again.
    EXPECT_EQ(RegCloseKey(key), static_cast<LONG>(ERROR_INVALID_HANDLE));
}

TEST_F(RegistryTest, AccessRightsOfTheHandleAreEnforced)
{
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, m_path.c_str(), 0, KEY_READ, &readOnly), kSuccess);
    const BYTE data[] = {'x'};
    EXPECT_EQ(RegSetValueExA(readOnly, "V", 0, REG_SZ, data, 1), static_cast<LONG>(ERROR_ACCESS_DENIED));
    RegCloseKey(readOnly);

    HKEY writeOnly = nullptr;
    // Creating a key that exists just opens it, here with the right to set values and nothing
    // else. The query below is therefore refused although the value is there.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &writeOnly, nullptr),
              kSuccess);
    EXPECT_EQ(RegSetValueExA(writeOnly, "V", 0, REG_SZ, data, 1), kSuccess);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(writeOnly, "V", nullptr, nullptr, nullptr, &size),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    // Flushing asks for neither read access nor any right beyond those this handle has.
    EXPECT_EQ(RegFlushKey(writeOnly), kSuccess);
    RegCloseKey(writeOnly);
}

// Sub keys come back sorted without regard to letter case, values in the order they were stored.
// That is why "Alpha" leads the keys but follows "Zeta" among the values.
TEST_F(RegistryTest, EnumerationReturnsStoredBytesAndEndsWithNoMoreItems)
{
    SetString(m_key, "Zeta", "1: 2.000000");
    SetString(m_key, "Alpha", "3: text");
    HKEY child = nullptr;
    for (const char* name : {"beta", "Alpha", "Gamma"}) {
        ASSERT_EQ(RegCreateKeyExA(m_key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
                  kSuccess);
        RegCloseKey(child);
    }

    std::vector<std::string> keys;
    char name[2048];
    DWORD index = 0;
    LONG result = kSuccess;
    // The index moves on even when the call fails, so it must not be used as the count of keys
    // after the loop.
    while ((result = RegEnumKeyA(m_key, index++, name, sizeof(name))) == kSuccess)
        keys.push_back(name);
    EXPECT_EQ(result, static_cast<LONG>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "Gamma"}));

    // "Alpha" needs six characters with its ending null, so three are too few.
    char tiny[3];
    DWORD tinySize = sizeof(tiny);
    EXPECT_EQ(RegEnumKeyExA(m_key, 0, tiny, &tinySize, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_MORE_DATA));

    std::vector<std::pair<std::string, std::string>> values;
    for (index = 0;; ++index) {
        // Both sizes go in as room and come out as length, so they are set anew in each round;
        // otherwise a short entry would leave too little room for the next.
        DWORD nameSize = sizeof(name);
        char data[2048];
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        result = RegEnumValueA(m_key, index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data),
                               &dataSize);
        if (result != kSuccess)
            break;
        EXPECT_EQ(nameSize, std::strlen(name));
        // The data has no ending null of its own, so its length must come from dataSize.
        values.emplace_back(name, std::string(data, dataSize));
    }
    EXPECT_EQ(result, static_cast<LONG>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(values, (std::vector<std::pair<std::string, std::string>>{{"Zeta", "1: 2.000000"},
                                                                        {"Alpha", "3: text"}}));

    DWORD nameSize = sizeof(name);
    char data[4];
    DWORD dataSize = sizeof(data);
    EXPECT_EQ(
        RegEnumValueA(m_key, 0, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &dataSize),
        static_cast<LONG>(ERROR_MORE_DATA));
    // The needed size is reported even though the data did not fit: "1: 2.000000" has 11 bytes.
    EXPECT_EQ(dataSize, 11u);
}

// The lengths are the longest of their kind and leave out ending nulls: "Child key" has 9
// characters, "Long value name" has 15 and "123456789" has 9 bytes.
TEST_F(RegistryTest, QueryInfoKeyCountsSubKeysAndValues)
{
    SetString(m_key, "Long value name", "123456789");
    SetString(m_key, "B", "1");
    HKEY child = nullptr;
    ASSERT_EQ(RegCreateKeyExA(m_key, "Child key", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              kSuccess);
    RegCloseKey(child);

    char className[200];
    DWORD classSize = sizeof(className);
    DWORD subKeys = 0, maxSubKey = 0, maxClass = 9, values = 0, maxValueName = 0, maxValue = 0, security = 9;
    ASSERT_EQ(RegQueryInfoKeyA(m_key, className, &classSize, nullptr, &subKeys, &maxSubKey, &maxClass,
                               &values, &maxValueName, &maxValue, &security, nullptr),
              kSuccess);
    EXPECT_EQ(subKeys, 1u);
    EXPECT_EQ(maxSubKey, 9u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxValueName, 15u);
    EXPECT_EQ(maxValue, 9u);
    // The size went in as 200 and comes back as 0, because the key was created without a class
    // name.
    EXPECT_EQ(classSize, 0u);
    EXPECT_STREQ(className, "");
}

TEST_F(RegistryTest, DeleteValueAndKey)
{
    SetString(m_key, "Gone", "x");
    EXPECT_EQ(RegDeleteValueA(m_key, "GONE"), kSuccess);
    EXPECT_EQ(Query(m_key, "Gone"), "<missing>");
    EXPECT_EQ(RegDeleteValueA(m_key, "Gone"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));

    HKEY child = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(m_key, "Parent\\Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
        kSuccess);
    // Deleting does not reach below the key, so the lowest key has to go first.
    EXPECT_EQ(RegDeleteKeyA(m_key, "Parent"), static_cast<LONG>(ERROR_ACCESS_DENIED))
        << "it still has a sub key";
    EXPECT_EQ(RegDeleteKeyA(m_key, "Parent\\Child"), kSuccess);
    const BYTE data[] = {'x'};
    // The handle outlives its key: it is still known, so the error differs from the one for a bad
    // handle, and it still has to be closed.
    EXPECT_EQ(RegSetValueExA(child, "V", 0, REG_SZ, data, 1), static_cast<LONG>(ERROR_KEY_DELETED));
    RegCloseKey(child);
    EXPECT_EQ(RegDeleteKeyA(m_key, "Parent"), kSuccess);
    EXPECT_EQ(RegDeleteKeyA(m_key, "Parent"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryTest, ReadOnlyRootRefusesWritesButStillReads)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              kSuccess);
    SetString(key, "EnableVSync", "1");

    // Set while a handle with full access is open. The writes through that handle are refused too,
    // so the state is checked at each write and not just when a key is opened.
    Platform::RegistryTestHooks::SetReadOnly(HKEY_LOCAL_MACHINE, true);
    const BYTE data[] = {'0'};
    EXPECT_EQ(RegSetValueExA(key, "EnableVSync", 0, REG_SZ, data, 1), static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegDeleteValueA(key, "EnableVSync"), static_cast<LONG>(ERROR_ACCESS_DENIED));
    RegCloseKey(key);

    HKEY created = nullptr;
    // Asking for write access fails here even though the key exists.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &created, nullptr),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    // Read access alone would be allowed, but the key is missing and would have to be created.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\New", 0, nullptr, 0, KEY_READ, nullptr, &created,
                              nullptr),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick", 0, KEY_READ, &key), kSuccess);
    EXPECT_EQ(Query(key, "EnableVSync"), "1");
    RegCloseKey(key);

    // The setting belongs to one root; the current user's root still takes writes.
    SetString(m_key, "OtherRoot", "still writable");
}

TEST_F(RegistryTest, CorruptStoreIsReportedAndNotOverwritten)
{
    const auto storeFile = TestSupport::SandboxRoot() / "registry" / "HKEY_LOCAL_MACHINE.reg";
    // Replaces the whole store of this root. In a process that has already used the root, the new
    // content must still be noticed.
    TestSupport::WriteFile(storeFile, "not a registry\n");
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              static_cast<LONG>(ERROR_BADDB));
    // Refusing is not enough: the unreadable file must stay as it was, so that its content is not
    // lost.
    EXPECT_EQ(TestSupport::ReadFile(storeFile), "not a registry\n");
    // Without this each later use of the root in the same sandbox would fail as well. The checks
    // above are not fatal, so this line is reached even when one of them fails.
    std::filesystem::remove(storeFile);
}

TEST(RegistryHandles, UnknownHandlesAndRootsAreRejected)
{
    HKEY key = nullptr;
    // This root is a known constant but has no store here, and it is answered like an unknown
    // handle.
    EXPECT_EQ(RegOpenKeyExA(HKEY_USERS, "x", 0, KEY_READ, &key), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), static_cast<LONG>(ERROR_INVALID_HANDLE));
    // Root handles are never opened, and closing one is accepted.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), kSuccess);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_READ, nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
}

// --- Between processes ------------------------------------------------------------

const std::string kSharedText("written by the child\x01\xfe", 22);

// Opens the key or creates it, so parent and child may come in either order. It checks with EXPECT
// because a fatal assertion cannot be used in a function that returns a value; on failure the
// handle is null. The caller closes it.
HKEY CreateSharedKey(const std::string& name)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, ("Software\\Tarnwick\\" + name).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              kSuccess);
    return key;
}

// Writes kSharedText to the key GLIMM_TEST_KEY names, "Shared" by default.
const TestSupport::ChildProcessBody kWriteSharedTextChild("WriteSharedText", [] {
    // An unset name arrives as an empty text and selects "Shared".
    const std::string name = ChildProcessTest::Setting("GLIMM_TEST_KEY");
    HKEY key = CreateSharedKey(name.empty() ? "Shared" : name);
    // The text has 20 letters and blanks and two bytes outside plain text, 22 in all, and is
    // stored without an ending null.
    ASSERT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(kSharedText.data()),
                             static_cast<DWORD>(kSharedText.size())),
              kSuccess);
    RegCloseKey(key);
});

const TestSupport::ChildProcessBody kWriteManyValuesChild("WriteManyValues", [] {
    const std::string prefix = ChildProcessTest::Setting("GLIMM_TEST_PREFIX");
    // Both writers start together, when the parent sets the start event.
    HANDLE start = OpenEventA(SYNCHRONIZE, FALSE, "registry start");
    // Only opens the event and never creates it, so the parent has to create it before it starts
    // the children.
    ASSERT_NE(start, nullptr);
    // The limit keeps a child from waiting for ever if the parent fails before it sets the event.
    ASSERT_EQ(WaitForSingleObject(start, 30000), WAIT_OBJECT_0);
    HKEY key = CreateSharedKey("Many");
    for (int i = 0; i < 200; ++i) {
        // The prefix keeps the writers' names apart, as in "first0" and "second0". The name also
        // serves as the value's data.
        const std::string name = prefix + std::to_string(i);
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(name.data()),
                                 static_cast<DWORD>(name.size())),
                  kSuccess);
    }
    RegCloseKey(key);
    CloseHandle(start);
});

TEST(RegistryBetweenProcesses, TextWrittenByOneProcessIsReadByAnotherWithExactlyItsBytes)
{
    HKEY key = CreateSharedKey("Shared");
    DWORD size = 0;
    // The parent looks before the child writes. The later read through the same handle must
    // therefore pick up the change another process made.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));

    PROCESS_INFORMATION child = ChildProcessTest::StartChild("WriteSharedText");
    ASSERT_EQ(ChildProcessTest::FinishChild(child), 0u);

    // More room than needed, so the returned size shows how many bytes were really stored.
    std::string bytes(64, '\0');
    size = static_cast<DWORD>(bytes.size());
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size),
              kSuccess);
    bytes.resize(size);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(bytes, kSharedText);
    RegCloseKey(key);
}

// Each write changes the same store, so a writer working from an outdated copy would drop values
// the other had just added.
TEST(RegistryBetweenProcesses, TwoProcessesWritingAtOnceLoseNoValue)
{
    // Manual reset, so one SetEvent frees both children, and a child that comes to its wait late
    // still finds the event set.
    HANDLE start = CreateEventA(nullptr, TRUE, FALSE, "registry start");
    ASSERT_NE(start, nullptr);
    PROCESS_INFORMATION first =
        ChildProcessTest::StartChild("WriteManyValues", {{"GLIMM_TEST_PREFIX", "first"}});
    PROCESS_INFORMATION second =
        ChildProcessTest::StartChild("WriteManyValues", {{"GLIMM_TEST_PREFIX", "second"}});
    ASSERT_TRUE(SetEvent(start));
    EXPECT_EQ(ChildProcessTest::FinishChild(first, kWritersCapMilliseconds), 0u);
    EXPECT_EQ(ChildProcessTest::FinishChild(second, kWritersCapMilliseconds), 0u);
    CloseHandle(start);

    HKEY key = CreateSharedKey("Many");
    std::set<std::string> names;
    char name[64];
    DWORD nameSize = sizeof(name);
    // The name size is restored in the loop step, because each call replaces the room with the
    // length of the name.
    for (DWORD index = 0;
         RegEnumValueA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) == kSuccess;
         ++index, nameSize = sizeof(name))
        names.insert(name);
    RegCloseKey(key);
    // Two writers with 200 values each. As a set drops repeated names, 400 means that many
    // different ones.
    EXPECT_EQ(names.size(), 400u);
    EXPECT_TRUE(names.contains("first0") && names.contains("first199"));
    EXPECT_TRUE(names.contains("second0") && names.contains("second199"));
}

// Writes without end until the parent kills the process. Name and data are the same text, so the
// parent can recognise a value that was cut off or mixed up.
const TestSupport::ChildProcessBody kWriteUntilKilledChild("WriteUntilKilled", [] {
    HKEY key = CreateSharedKey("Crash");
    for (int i = 0;; ++i) {
        const std::string name = "v" + std::to_string(i);
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(name.data()),
                                 static_cast<DWORD>(name.size())),
                  kSuccess);
    }
});

TEST(RegistryBetweenProcesses, WriterKilledMidWriteLeavesACompleteStore)
{
    PROCESS_INFORMATION child = ChildProcessTest::StartChild("WriteUntilKilled");
    HKEY key = CreateSharedKey("Crash");
    DWORD values = 0;
    // Waits for 100 values so that the kill falls into steady writing. At one millisecond or more
    // a round, it gives up after no less than 30 seconds.
    for (int i = 0; i < 30000 && values < 100; ++i) {
        ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                   nullptr, nullptr, nullptr, nullptr),
                  kSuccess);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(TerminateProcess(child.hProcess, 1));
    // The exit code is not compared, since the child was ended from outside with 1.
    ChildProcessTest::FinishChild(child);

    // Every value written before the kill is there, in order, and nothing half-written.
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              kSuccess);
    EXPECT_GE(values, 100u);
    // Values are enumerated in the order they were stored, so entry i must be "v" and i, with the
    // same text as its data. A gap or a cut-off entry would show at once.
    for (DWORD i = 0; i < values; ++i) {
        char name[32];
        DWORD nameSize = sizeof(name);
        char data[32];
        DWORD dataSize = sizeof(data);
        ASSERT_EQ(RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                                &dataSize),
                  kSuccess);
        EXPECT_EQ(std::string(name), "v" + std::to_string(i));
        EXPECT_EQ(std::string(data, dataSize), name);
    }
    // A lock still held for the dead writer would keep this write from succeeding.
    const BYTE more[] = {'x'};
    EXPECT_EQ(RegSetValueExA(key, "after", 0, REG_SZ, more, 1), kSuccess) << "the lock went with the writer";
    RegCloseKey(key);
}

// Goes through the life of a watch: changes it must ignore, the change that ends it, setting it
// again for another kind of change, and closing its key.
TEST_F(RegistryTest, ChangeNotificationSignalsOnceForTheWatchedKind)
{
    HKEY watched = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, m_path.c_str(), 0, KEY_NOTIFY, &watched), kSuccess);
    // Auto reset, so each successful wait clears the event and the next wait sees only a new
    // signal.
    HANDLE changed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The last argument makes the call return at once and report through the event. Without it the
    // call would block until a change came.
    ASSERT_EQ(RegNotifyChangeKeyValue(watched, FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE), kSuccess);

    HKEY child = nullptr;
    ASSERT_EQ(RegCreateKeyExA(m_key, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              kSuccess);
    SetString(child, "Below", "not watched without the subtree");
    RegCloseKey(child);
    // One wait covers two changes that must stay silent: the new sub key and the value set below
    // it.
    EXPECT_EQ(WaitForSingleObject(changed, 100), WAIT_TIMEOUT) << "a new sub key is not a value change";

    SetString(m_key, "WallpaperStyle", "2");
    EXPECT_EQ(WaitForSingleObject(changed, 5000), WAIT_OBJECT_0);
    SetString(m_key, "WallpaperStyle", "0");
    EXPECT_EQ(WaitForSingleObject(changed, 100), WAIT_TIMEOUT)
        << "one change, one signal: watch again for more";

    // Watches again, now for keys added or removed, and including the subtree.
    ASSERT_EQ(RegNotifyChangeKeyValue(watched, TRUE, REG_NOTIFY_CHANGE_NAME, changed, TRUE), kSuccess);
    ASSERT_EQ(RegDeleteKeyA(m_key, "Sub"), kSuccess);
    EXPECT_EQ(WaitForSingleObject(changed, 5000), WAIT_OBJECT_0);

    ASSERT_EQ(RegNotifyChangeKeyValue(watched, FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE), kSuccess);
    RegCloseKey(watched);
    EXPECT_EQ(WaitForSingleObject(changed, 5000), WAIT_OBJECT_0)
        << "closing the key ends the watch with a signal";

    // An asynchronous watch has no other way to report than the event, so a missing one is
    // refused.
    EXPECT_EQ(RegNotifyChangeKeyValue(m_key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, nullptr, TRUE),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    HKEY readOnly = nullptr; // KEY_READ would include KEY_NOTIFY
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, m_path.c_str(), 0, KEY_QUERY_VALUE, &readOnly), kSuccess);
    EXPECT_EQ(RegNotifyChangeKeyValue(readOnly, FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    RegCloseKey(readOnly);
    CloseHandle(changed);
}

TEST(RegistryBetweenProcesses, ChangeByAnotherProcessIsNotified)
{
    HKEY key = CreateSharedKey("Changed");
    HANDLE changed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The watch is set before the child starts, so its write cannot slip by unseen.
    ASSERT_EQ(RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE), kSuccess);
    PROCESS_INFORMATION child =
        ChildProcessTest::StartChild("WriteSharedText", {{"GLIMM_TEST_KEY", "Changed"}});
    ASSERT_EQ(ChildProcessTest::FinishChild(child), 0u);
    // The child has already ended by now; the wait allows for the notice arriving somewhat later
    // than the write.
    EXPECT_EQ(WaitForSingleObject(changed, 5000), WAIT_OBJECT_0);
    RegCloseKey(key);
    CloseHandle(changed);
}

// Windows signals a write even when it stores the bytes that were there already.
TEST(RegistryBetweenProcesses, IdenticalRewriteByAnotherProcessIsNotified)
{
    // The first child writes before the watch is set, so only the second write, with the same
    // bytes, can raise the signal.
    HKEY key = CreateSharedKey("Rewritten");
    PROCESS_INFORMATION first =
        ChildProcessTest::StartChild("WriteSharedText", {{"GLIMM_TEST_KEY", "Rewritten"}});
    ASSERT_EQ(ChildProcessTest::FinishChild(first), 0u);
    HANDLE changed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_EQ(RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE), kSuccess);
    PROCESS_INFORMATION second =
        ChildProcessTest::StartChild("WriteSharedText", {{"GLIMM_TEST_KEY", "Rewritten"}});
    ASSERT_EQ(ChildProcessTest::FinishChild(second), 0u);
    EXPECT_EQ(WaitForSingleObject(changed, 5000), WAIT_OBJECT_0);
    RegCloseKey(key);
    CloseHandle(changed);
}

// Sets an environment variable for one test and restores it afterwards.
class ScopedVariable {
public:
    // A null value removes the variable for the duration of the test.
    ScopedVariable(const char* name, const char* value) : m_name(name)
    {
        // The old text is copied, because the pointer from getenv may no longer be valid once the
        // variable is changed.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    // A copy of the name, so that the destructor does not depend on the caller's text.
    std::string m_name;
    // Empty when the variable was not set before, which is kept apart from being set to an empty
    // text.
    std::optional<std::string> m_old;
};

// Removes one source after another to show their order: GLIMM_REGISTRY_DIR, then XDG_CONFIG_HOME,
// then ".config" below HOME. The folder has to be worked out anew on each call for the changes to
// show.
TEST(RegistryFolder, VariableElseTheUsersConfigurationFolder)
{
    EXPECT_EQ(Platform::RegistryFolder(), TestSupport::SandboxRoot() / "registry");
    // Restored at the end of the test; without that, later tests in this process would leave the
    // sandbox's store.
    const ScopedVariable noOverride("GLIMM_REGISTRY_DIR", nullptr);
    {
        const ScopedVariable config("XDG_CONFIG_HOME", "/config/home");
        EXPECT_EQ(Platform::RegistryFolder(), std::filesystem::path("/config/home/GlimmWyldra/registry"));
    }
    const ScopedVariable noConfig("XDG_CONFIG_HOME", nullptr);
    const ScopedVariable home("HOME", "/home/someone");
    EXPECT_EQ(Platform::RegistryFolder(),
              std::filesystem::path("/home/someone/.config/GlimmWyldra/registry"));
}

// Goes from the tree to text and back, with line breaks, nulls and the signs "%" and "=" in names
// and data.
TEST(RegistryFileForm, AnyBytesSurviveTheFile)
{
    Platform::RegistryKey root;
    // The tree is built by hand here, so the name is given twice: as the map's key and in the key
    // itself.
    auto& key = root.subKeys["Odd % key\t"];
    key.name = "Odd % key\t";
    // The length 20 takes in the null inside the name and the literal's own ending null; the
    // data's 7 bytes stop before theirs.
    key.SetValue(std::string("name with\nline\0zero", 20), REG_BINARY, std::string("\0\xff=% \r\n", 7));
    key.SetValue("", REG_SZ, "");
    const std::optional<Platform::RegistryKey> parsed =
        Platform::ParseRegistry(Platform::SerializeRegistry(root));
    ASSERT_TRUE(parsed);
    // Writing the parsed tree again must give the same text, which compares the two trees as a
    // whole; the checks below then look at single fields.
    EXPECT_EQ(Platform::SerializeRegistry(*parsed), Platform::SerializeRegistry(root));
    const Platform::RegistryKey* readKey = parsed->FindSubKey("ODD % KEY\t");
    ASSERT_NE(readKey, nullptr);
    // The two values keep the order in which they were set, with the empty default value second.
    ASSERT_EQ(readKey->values.size(), 2u);
    EXPECT_EQ(readKey->values[0].name, std::string("name with\nline\0zero", 20));
    EXPECT_EQ(readKey->values[0].data, std::string("\0\xff=% \r\n", 7));
    EXPECT_FALSE(Platform::ParseRegistry("glimm-registry 1\nvalue 1 =a =b\n")) << "a value before any key";
}

} // namespace
