/*
 * Exercises the helpers that read, write and delete single registry values, with plain registry
 * calls to plant data and to check what was stored. The helpers answer S_OK or E_FAIL, and a
 * failed read leaves the caller's variable untouched. Most tests share one key and keep apart by
 * their value names, so a new test needs a name of its own, and "Missing" must stay unstored.
 */
#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Win32/LastError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kKey = "Software\\Tarnwick\\Glimm Wyldra 3D Screensaver";

// Stores raw bytes as a value, the way another program may have written it.
void StoreRaw(const char* name, DWORD type, const void* bytes, DWORD size)
{
    HKEY key = nullptr;
    // Creates the key or opens the existing one, so a test can run alone or in any order.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(bytes), size),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    RegCloseKey(key);
}

// The key must exist already. No data is fetched, only the size, which shows whether a terminating
// zero was stored with the text.
DWORD StoredSize(const char* name)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), static_cast<LSTATUS>(ERROR_SUCCESS));
    DWORD size = 0;
    RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
    RegCloseKey(key);
    return size;
}

TEST(RegistryValues, WrittenTextIsStoredWithoutTerminatorAndReadBack)
{
    for (bool view : {true, false}) {
        ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey, "Language", "de", view), S_OK);
        // Two bytes for "de"; with a terminator it would be three.
        EXPECT_EQ(StoredSize("Language"), 2u);
        std::string text = "unchanged";
        EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kKey, "Language", text, view), S_OK);
        EXPECT_EQ(text, "de");
    }
}

TEST(RegistryValues, ReadTextEndsAtTheStoredSizeOrTheFirstZero)
{
    // The stored bytes are "abc" with no zero after them, so the reader has to end the text by the
    // size. "Inner" ends at its zero although five bytes are stored, and the fourth byte of
    // "Terminated" is the literal's own zero, which must not become part of the text.
    StoreRaw("Bare", REG_SZ, "abcdef", 3);
    StoreRaw("Inner", REG_SZ, "ab\0cd", 5);
    StoreRaw("Terminated", REG_SZ, "xyz", 4);
    struct Case {
        const char* name;
        const char* expected;
    };
    for (const Case& c : {Case{"Bare", "abc"}, Case{"Inner", "ab"}, Case{"Terminated", "xyz"}}) {
        std::string text;
        EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kKey, c.name, text, true), S_OK) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// An empty value counts as read but does not clear the variable, so a caller's default stays in
// place even though the result is S_OK.
TEST(RegistryValues, EmptyValueLeavesTheTextButSucceeds)
{
    StoreRaw("Empty", REG_SZ, "", 0);
    std::string text = "kept";
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kKey, "Empty", text, true), S_OK);
    EXPECT_EQ(text, "kept");
}

TEST(RegistryValues, WrongTypeOrMissingValueFailsAndLeavesTheOutput)
{
    const DWORD number = 42;
    StoreRaw("Number", REG_DWORD, &number, sizeof number);
    StoreRaw("Text", REG_SZ, "7", 1);

    std::string text = "kept";
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kKey, "Number", text, true), E_FAIL);
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kKey, "Missing", text, true), E_FAIL);
    // "Text" does exist under the usual key, so only the missing key can cause this failure.
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "Software\\Nowhere", "Text", text, true), E_FAIL);
    EXPECT_EQ(text, "kept");

    DWORD value = 5;
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "Text", value, true), E_FAIL);
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "Missing", value, false), E_FAIL);
    EXPECT_EQ(value, 5u);
    // The counterpart to the failures above: the value that was refused as a string reads well as
    // a number, so it was the type that mattered.
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "Number", value, true), S_OK);
    EXPECT_EQ(value, 42u);
}

// The form without a root argument reads from the local machine root, so the value is planted
// there and not under the current user.
TEST(RegistryValues, MachineDwordFormReadsUnderLocalMachine)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tarnwick", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    const DWORD limit = 30;
    RegSetValueExA(key, "Limit", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&limit), sizeof limit);
    RegCloseKey(key);
    DWORD value = 0;
    EXPECT_EQ(ReadRegistryDword("Software\\Tarnwick", "Limit", value), S_OK);
    EXPECT_EQ(value, 30u);
}

// Deleting is not silent when there is nothing to delete: a second call and a missing key both
// fail.
TEST(RegistryValues, DeleteRemovesTheValueOnce)
{
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey, "Run", "x", false), S_OK);
    EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, kKey, "Run", false), S_OK);
    EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, kKey, "Run", false), E_FAIL);
    EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, "Software\\Nowhere", "Run", false), E_FAIL);
    std::string text = "kept";
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kKey, "Run", text, false), E_FAIL);
}

TEST(RegistryValues, WritesToAReadOnlyRootFail)
{
    Platform::RegistryTestHooks::SetReadOnly(HKEY_LOCAL_MACHINE, true);
    EXPECT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, kKey, "Denied", "x", true), E_FAIL);
    // Lifted before the read, so the read fails because nothing was stored and later tests can
    // write under this root again.
    Platform::RegistryTestHooks::SetReadOnly(HKEY_LOCAL_MACHINE, false);
    std::string text = "kept";
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kKey, "Denied", text, true), E_FAIL);
    EXPECT_EQ(text, "kept");
}

} // namespace
