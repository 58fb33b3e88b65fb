// The settings tree saved to and loaded from the registry: the texts both programs
// read, the values that are skipped, and a tree shared between two processes.
#include "Engine/Utils/Settings/Node.h"
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Registry/Registry.h"
#include "Platform/Win32/LastError.h"
#include "support/ChildProcessBody.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Appended to the test's own key in the two-process test, so the tree ends up several levels below
// it instead of at this path directly under the root.
constexpr const char* kProductKey = "Software\\Tarnwick\\Glimm Wyldra 3D Screensaver";

// A stored value as the registry returns it.
struct StoredValue {
    DWORD type = REG_NONE;
    std::string data; // exactly the stored bytes
};

// Plain registry calls stand beside the tree's own Save and Load. The store helpers plant bytes
// for Load to read, and the read helpers look at what Save left, so each direction is checked
// without relying on the other.
class NodeRegistryTest : public ::testing::Test {
protected:
    // Every test works under a key of its own.
    std::string KeyPath() const
    {
        // The path follows from the name of the running test, so it can only be built while a test
        // runs. The child process does not derive it but receives the finished path from its
        // parent.
        return std::string("Software\\Tarnwick\\NodeTest\\") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    // The size is separate from the bytes so that a test can store less than the string holds: "2:
    // 12345" with size 4 stores "2: 1". It must not exceed the string's length plus its
    // terminating zero. The sub key is either empty or starts with a backslash, because it is
    // appended to the path as it is.
    void StoreRaw(const std::string& subKey, const char* name, const std::string& bytes, DWORD size)
    {
        HKEY key = nullptr;
        // Creates the key with all missing keys above it, or opens it if it is there, so several
        // values can be stored one after the other. A failed assertion leaves only this helper;
        // the calling test goes on.
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (KeyPath() + subKey).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Stores the text without a terminating zero, the same form that Save produces.
    void Store(const char* name, const std::string& text)
    {
        StoreRaw("", name, text, static_cast<DWORD>(text.size()));
    }

    // A missing key and a missing value both give nullopt. Use KeyExists where a test has to tell
    // them apart.
    std::optional<StoredValue> Read(const std::string& subKey, const char* name) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (KeyPath() + subKey).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return std::nullopt;
        StoredValue value;
        DWORD size = 0;
        // Without a buffer the call reports only the type and the size. The second call then fills
        // a string of exactly that size, so a stored terminating zero would show up in the data.
        LSTATUS status = RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size);
        if (status == ERROR_SUCCESS) {
            value.data.resize(size);
            status = RegQueryValueExA(key, name, nullptr, &value.type,
                                      reinterpret_cast<BYTE*>(value.data.data()), &size);
        }
        // Closed before the status is looked at, so the handle is released on the failing path
        // too.
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }

    // Finds a key even when it holds no values, which Read cannot show.
    bool KeyExists(const std::string& subKey) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (KeyPath() + subKey).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
};

// Each text is the number of the kind, a colon, one blank and the value. Floats are written with
// six decimals, integers in decimal and strings as they are.
TEST_F(NodeRegistryTest, SaveStoresEachKindAsATypedText)
{
    Node tree;
    tree.Get("Float") = NodeValue(0.5f);
    tree.Get("Int") = NodeValue(-3);
    tree.Get("String") = NodeValue("en");
    ASSERT_TRUE(tree.Save(HKEY_LOCAL_MACHINE, KeyPath()));

    struct Case {
        const char* name;
        std::string text;
    };
    for (const Case& c : {Case{"Float", "1: 0.500000"}, Case{"Int", "2: -3"}, Case{"String", "3: en"}}) {
        const std::optional<StoredValue> stored = Read("", c.name);
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(stored->type, REG_SZ) << c.name;
        EXPECT_EQ(stored->data, c.text)
            << c.name << ": the data size is the text length, no terminating zero";
    }
    // Three characters for "1: " and eight for "0.500000"; a stored terminator would make it 12.
    EXPECT_EQ(Read("", "Float")->data.size(), 11u);
}

TEST_F(NodeRegistryTest, SaveSkipsEmptyStringsAndUnsetEntries)
{
    Node tree;
    tree.Get("Empty") = NodeValue("");
    // The lookup alone leaves an unset entry in the tree, so Save really meets one here. The next
    // line does the same for ModeWidth1 through the lookup with a fallback.
    tree.Get("Unset");
    tree.GetWithDefault("ModeWidth1", "ModeWidth");
    tree.Get("A/B");
    ASSERT_TRUE(tree.Save(HKEY_LOCAL_MACHINE, KeyPath()));
    EXPECT_FALSE(Read("", "Empty"));
    EXPECT_FALSE(Read("", "Unset"));
    EXPECT_FALSE(Read("", "ModeWidth1"));
    EXPECT_FALSE(Read("", "ModeWidth"));
    EXPECT_TRUE(KeyExists("\\A")) << "a sub-tree is a sub key, also when it stores nothing";
    EXPECT_FALSE(Read("\\A", "B"));
}

TEST_F(NodeRegistryTest, SaveWritesSubTreesAsSubKeysAndLongStringsInFull)
{
    Node tree;
    tree.Get("Monitors/1/ModeWidth") = NodeValue(1280);
    // Well above the 2048 bytes that Load accepts for one value. Save has no such limit, and 5003
    // bytes arrive in the registry.
    const std::string longText(5000, 'x');
    tree.Get("Long") = NodeValue(longText);
    ASSERT_TRUE(tree.Save(HKEY_LOCAL_MACHINE, KeyPath()));
    EXPECT_EQ(Read("\\Monitors\\1", "ModeWidth")->data, "2: 1280");
    EXPECT_EQ(Read("", "Long")->data, "3: " + longText);
}

// Save writes its entries into the existing key without emptying it first. A value the tree does
// not know, here "Other", therefore survives, while one of the same name is replaced.
TEST_F(NodeRegistryTest, SaveAddsAndOverwritesButKeepsOtherValues)
{
    Store("Other", "2: 9");
    Store("Int", "2: 1");
    Node tree;
    tree.Get("Int") = NodeValue(2);
    ASSERT_TRUE(tree.Save(HKEY_LOCAL_MACHINE, KeyPath()));
    EXPECT_EQ(Read("", "Int")->data, "2: 2");
    EXPECT_EQ(Read("", "Other")->data, "2: 9");
}

TEST_F(NodeRegistryTest, LoadReadsTheTextsOfEachKind)
{
    struct Case {
        const char* text;
        NodeValue::EKind kind;
        int intValue;
        float floatValue;
        const char* stringValue;
    };
    // Integers follow the C prefixes, so 0x10 is 16 and 010 is octal 8, and text after the digits
    // is ignored. A string ends at a tab. Only one blank after the colon belongs to the prefix, so
    // a second one becomes part of the string. The columns of the other kinds hold the neutral
    // values their getters must return.
    const Case cases[] = {
        {"1: 0.500000", NodeValue::KIND_FLOAT, 0, 0.5f, ""},
        {"1: -2.25", NodeValue::KIND_FLOAT, 0, -2.25f, ""},
        {"2: -3", NodeValue::KIND_INT, -3, 0.0f, ""},
        {"2: 0x10", NodeValue::KIND_INT, 16, 0.0f, ""},
        {"2: 010", NodeValue::KIND_INT, 8, 0.0f, ""},
        {"2: 7 and more", NodeValue::KIND_INT, 7, 0.0f, ""},
        {"3: en", NodeValue::KIND_STRING, 0, 0.0f, "en"},
        {"3: a\tb", NodeValue::KIND_STRING, 0, 0.0f, "a"},
        {"3: ", NodeValue::KIND_STRING, 0, 0.0f, ""},
        {"3:  two blanks", NodeValue::KIND_STRING, 0, 0.0f, " two blanks"},
    };
    // The text doubles as the value name, which keeps the cases apart under one key and lets the
    // loop below find each entry again.
    for (const Case& c : cases)
        Store(c.text, c.text);
    Node tree;
    ASSERT_TRUE(tree.Load(HKEY_LOCAL_MACHINE, KeyPath()));
    for (const Case& c : cases) {
        const NodeValue& value = tree.Get(c.text);
        EXPECT_EQ(value.GetKind(), c.kind) << c.text;
        EXPECT_EQ(value.GetInt(), c.intValue) << c.text;
        // Exact comparison works because 0.5 and -2.25 have exact binary forms.
        EXPECT_EQ(value.GetFloat(), c.floatValue) << c.text;
        EXPECT_EQ(value.GetString(), c.stringValue) << c.text;
    }
}

TEST_F(NodeRegistryTest, TextsThatDoNotReadAsAnEntryLeaveTheDefault)
{
    // These fail for different reasons: a kind number that is not loaded, a missing blank after
    // the colon, a blank in front, no number to read, or an integer too large for 32 bits. "3:"
    // fails for want of the blank, whereas "3: " in the test above loads as an empty string.
    const char* texts[] = {
        "4: 1", "0: 1", "1:0.5", " 1: 0.5", "1: abc", "2: ", "2: x1", "2: 99999999999", "", "3", "3:",
    };
    Node tree;
    for (const char* text : texts) {
        // An empty value name would mean the default value of the key, so the empty text gets a
        // name of its own.
        Store(text[0] ? text : "(empty)", text);
        // Presetting 42 makes a skipped value visible: an entry that Load had overwritten or reset
        // would no longer give 42.
        tree.Get(text[0] ? text : "(empty)") = NodeValue(42);
    }
    // Unreadable values do not make the load fail; it still reports success.
    ASSERT_TRUE(tree.Load(HKEY_LOCAL_MACHINE, KeyPath()));
    for (const char* text : texts)
        EXPECT_EQ(tree.Get(text[0] ? text : "(empty)").GetInt(), 42) << '"' << text << '"';
}

TEST_F(NodeRegistryTest, LoadReadsNoFurtherThanTheStoredSize)
{
    // Bytes beyond the stored size are never part of the text, also when the value
    // read before left longer text in the buffer.
    Store("Before", "2: 99999999");
    // Four bytes are "2: 1", so the result is 1. If the digits left over from "Before" were read
    // on, it would be 19999999.
    StoreRaw("", "Cut", "2: 12345", 4);
    // The explicit length 8 keeps the inner zero and the "cd" after it; built from the literal
    // alone, the string would end at "ab".
    StoreRaw("", "ZeroInside", std::string("3: ab\0cd", 8), 8);
    // Three prefix characters and 2045 letters make 2048 bytes, the largest size that loads. One
    // byte more, as in the next line, and the value is skipped whole, not cut.
    StoreRaw("", "Long", "3: " + std::string(2045, 'y'), 2048);
    StoreRaw("", "TooLong", "3: " + std::string(2046, 'z'), 2049);
    Node tree;
    ASSERT_TRUE(tree.Load(HKEY_LOCAL_MACHINE, KeyPath()));
    EXPECT_EQ(tree.Get("Before").GetInt(), 99999999);
    EXPECT_EQ(tree.Get("Cut").GetInt(), 1);
    EXPECT_EQ(tree.Get("ZeroInside").GetString(), "ab");
    EXPECT_EQ(tree.Get("Long").GetString(), std::string(2045, 'y'));
    EXPECT_EQ(tree.Get("TooLong").GetKind(), NodeValue::KIND_UNSET) << "longer than the buffer: skipped";
}

// The number in front of the text fixes the kind, and the getters do not convert: an integer 1 is
// true as a bool but gives 0 as a float.
TEST_F(NodeRegistryTest, LoadedKindsDecideTheGetters)
{
    Store("Flag", "2: 1");
    Node tree;
    ASSERT_TRUE(tree.Load(HKEY_LOCAL_MACHINE, KeyPath()));
    EXPECT_EQ(tree.Get("Flag").GetFloat(), 0.0f);
    EXPECT_TRUE(tree.Get("Flag").GetBool());
}

// Defaults have to be in the tree before Load. Stored values replace them, and entries the
// registry does not have keep theirs.
TEST_F(NodeRegistryTest, LoadMergesIntoTheDefaults)
{
    Store("ModeWidth", "2: 1920");
    Node tree;
    tree.Get("ModeWidth") = NodeValue(1024);
    tree.Get("ModeHeight") = NodeValue(768);
    ASSERT_TRUE(tree.Load(HKEY_LOCAL_MACHINE, KeyPath()));
    EXPECT_EQ(tree.Get("ModeWidth").GetInt(), 1920);
    EXPECT_EQ(tree.Get("ModeHeight").GetInt(), 768);
}

// Covers both directions: the float "Gamma" must give way to a sub key of that name, and the
// sub-tree "Old" to a plain value.
TEST_F(NodeRegistryTest, SubKeysAndValuesReplaceEntriesOfAnotherKind)
{
    StoreRaw("\\Gamma", "Level", "1: 1.5", 6);
    Store("Old", "2: 5");
    Node tree;
    tree.Get("Gamma") = NodeValue(0.5f);
    tree.Get("Old/Inner/Deep") = NodeValue("freed when replaced");
    ASSERT_TRUE(tree.Load(HKEY_LOCAL_MACHINE, KeyPath()));
    // Has to hold before the next line, since a path through an entry that is not a sub-tree
    // throws.
    ASSERT_TRUE(tree.Has("Gamma", NodeValue::KIND_SUBTREE));
    EXPECT_EQ(tree.Get("Gamma/Level").GetFloat(), 1.5f);
    EXPECT_EQ(tree.Get("Old").GetInt(), 5);
}

TEST_F(NodeRegistryTest, ASavedTreeLoadsBackTheSame)
{
    Node saved;
    // Six decimals are what the stored text keeps; a number with more would come back rounded.
    saved.Get("GammaControl") = NodeValue(0.123456f);
    saved.Get("ModeWidth") = NodeValue(1280);
    saved.Get("Language") = NodeValue("de");
    saved.Get("Monitors/2/ModeFormat") = NodeValue(22);
    ASSERT_TRUE(saved.Save(HKEY_LOCAL_MACHINE, KeyPath()));

    Node loaded;
    ASSERT_TRUE(loaded.Load(HKEY_LOCAL_MACHINE, KeyPath()));
    EXPECT_FLOAT_EQ(loaded.Get("GammaControl").GetFloat(), 0.123456f);
    EXPECT_EQ(loaded.Get("ModeWidth").GetInt(), 1280);
    EXPECT_EQ(loaded.Get("Language").GetString(), "de");
    EXPECT_EQ(loaded.Get("Monitors/2/ModeFormat").GetInt(), 22);
}

TEST_F(NodeRegistryTest, RegistryFailuresAreResults)
{
    Node tree;
    EXPECT_FALSE(tree.Load(HKEY_LOCAL_MACHINE, KeyPath() + "\\Missing"));

    tree.Get("A") = NodeValue(1);
    // Makes writes under this root fail. The mark is taken off again before the result is checked,
    // so that it cannot outlast this test and the read below works normally.
    Platform::RegistryTestHooks::SetReadOnly(HKEY_LOCAL_MACHINE, true);
    const bool saved = tree.Save(HKEY_LOCAL_MACHINE, KeyPath());
    Platform::RegistryTestHooks::SetReadOnly(HKEY_LOCAL_MACHINE, false);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(Read("", "A"));
}

// The child half of the two-process test: saves a tree under the key the parent names.
const TestSupport::ChildProcessBody kSavesTheProductKeyChild("NodeRegistrySavesTheProductKey", [] {
    // Without the variable the child stops here and writes nothing.
    const char* key = std::getenv("GLIMM_NODE_CHILD_KEY");
    ASSERT_NE(key, nullptr);
    Node tree;
    tree.Get("GraphicsQuality") = NodeValue(3);
    tree.Get("MonitorAspectRatio") = NodeValue(0.75f);
    tree.Get("Language") = NodeValue("fr");
    tree.Get("Monitors/1/ModeWidth") = NodeValue(2560);
    ASSERT_TRUE(tree.Save(HKEY_LOCAL_MACHINE, key));
});

TEST_F(NodeRegistryTest, TreeSavedByOneProcessLoadsInAnother)
{
    const std::string key = KeyPath() + "\\" + kProductKey;
    // Set before the child starts, because a process gets its environment at its start. It is
    // removed again before the exit code is checked, so a failed child does not leave it behind.
    ASSERT_EQ(setenv("GLIMM_NODE_CHILD_KEY", key.c_str(), 1), 0);
    const DWORD exitCode = TestSupport::RunChildProcessBody("NodeRegistrySavesTheProductKey", 60000);
    unsetenv("GLIMM_NODE_CHILD_KEY");
    ASSERT_EQ(exitCode, 0u) << "the child failed to save";

    Node tree;
    // A preset that differs from the child's 3 shows that the loaded value replaced it.
    tree.Get("GraphicsQuality") = NodeValue(1);
    ASSERT_TRUE(tree.Load(HKEY_LOCAL_MACHINE, key));
    EXPECT_EQ(tree.Get("GraphicsQuality").GetInt(), 3);
    EXPECT_EQ(tree.Get("MonitorAspectRatio").GetFloat(), 0.75f);
    EXPECT_EQ(tree.Get("Language").GetString(), "fr");
    EXPECT_EQ(tree.Get("Monitors/1/ModeWidth").GetInt(), 2560);
}

} // namespace
