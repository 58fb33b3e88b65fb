/*
 * Tests the resource calls that read data built into the program: finding by name, number and
 * type, reading the bytes, overriding and enumerating. Each lookup yields an HRSRC, which is then
 * loaded, locked and sized to get at its content. The enumeration callbacks report through a
 * pointer passed as the context argument. Overrides are shared by the whole process, so the test
 * that sets them also clears them.
 */
#include "Platform/Files/Resources.h"
#include "Platform/Win32/LastError.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Read while static objects are constructed: the table must be ready before main.
const DWORD g_sizeSeenDuringStaticInit =
    SizeofResource(nullptr, FindResourceA(nullptr, "water.fx", RT_RCDATA));

// The built-in water effect, as the resource table must hold it.
std::string WaterEffectFile()
{
    // The path climbs two levels from the test data folder. A file that cannot be opened gives an
    // empty string here, not an error.
    std::ifstream file(TestSupport::DataFolder() / ".." / ".." / "resources" / "effects" / "water.fx",
                       std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The length comes from SizeofResource and not from a terminating null, so content holding null
// bytes is compared in full.
std::string ResourceText(HRSRC resource)
{
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return std::string(bytes, SizeofResource(nullptr, resource));
}

std::string Describe(LPCSTR nameOrId)
{
    // A numeric id travels inside the pointer value itself, so it must be recognised before the
    // pointer is read as text. Id 111 becomes "#111", while a real name is returned unchanged.
    if (IS_INTRESOURCE(nameOrId))
        return "#" + std::to_string(reinterpret_cast<uintptr_t>(nameOrId));
    return nameOrId;
}

// The context is the address of the caller's vector. Storing a std::string keeps the result
// independent of how long the callback's pointer stays valid.
BOOL CollectType(HMODULE, LPSTR type, LONG_PTR context)
{
    reinterpret_cast<std::vector<std::string>*>(context)->push_back(Describe(type));
    return TRUE;
}

BOOL CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR context)
{
    reinterpret_cast<std::vector<std::string>*>(context)->push_back(Describe(name));
    return TRUE;
}

BOOL StopAtFirst(HMODULE, LPCSTR, LPSTR, LONG_PTR context)
{
    ++*reinterpret_cast<int*>(context);
    return FALSE;
}

TEST(Resources, FindsNamesWithoutCaseAndReturnsTheFileBytes)
{
    for (const char* name : {"WATER.FX", "water.fx", "Water.Fx"}) {
        HRSRC found = FindResourceA(nullptr, name, RT_RCDATA);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(ResourceText(found), WaterEffectFile());
    }
    HRSRC quoted = FindResourceA(nullptr, "two words.BIN", RT_RCDATA);
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(ResourceText(quoted), "named");
}

TEST(Resources, TableIsReadyDuringStaticInitialisation)
{
    EXPECT_EQ(g_sizeSeenDuringStaticInit, WaterEffectFile().size());
    // Equality alone would also hold if both sizes were zero, for instance when the effect file
    // could not be read.
    EXPECT_GT(g_sizeSeenDuringStaticInit, 0u);
}

TEST(Resources, HashNumberIsAnIdButPlainDigitsAreAName)
{
    HRSRC byHash = FindResourceA(nullptr, "#111", RT_RCDATA);
    ASSERT_NE(byHash, nullptr);
    EXPECT_EQ(ResourceText(byHash), "eleven");
    // "#111" and the integer id 111 must lead to the same handle, not merely to equal bytes.
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(111), RT_RCDATA), byHash);

    EXPECT_EQ(FindResourceA(nullptr, "111", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // Type "#10" is the text form of RT_RCDATA. The first lookup fails because no resource there
    // has id 10, the second succeeds with id 111.
    EXPECT_EQ(FindResourceA(nullptr, "#10", "#10"), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, "#111", "#10"), byHash);
}

TEST(Resources, CustomTypeIsFoundByTextAndNotAsRcdata)
{
    HRSRC tuning = FindResourceA(nullptr, MAKEINTRESOURCEA(108), "ControlFile");
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(ResourceText(tuning), "Speed 1.000000\r\n");
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(108), RT_RCDATA), nullptr);
    // An unknown type has its own error code, distinct from a missing name within a known type.
    EXPECT_EQ(FindResourceA(nullptr, "#108", "NOSUCHTYPE"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

TEST(Resources, AnOverrideIsFoundInsteadOfTheEmbeddedResourceUntilCleared)
{
    const auto text = [](HRSRC found) {
        return std::string(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                           SizeofResource(nullptr, found));
    };
    const std::string embedded = text(FindResourceA(nullptr, MAKEINTRESOURCEA(108), "CONTROLFILE"));
    Platform::OverrideResource("controlfile", 108, "A 1\n");
    // An empty override still counts as a resource: it is found, and its size is zero.
    Platform::OverrideResource(RT_RCDATA, 4242, "");
    EXPECT_EQ(text(FindResourceA(nullptr, MAKEINTRESOURCEA(108), "CONTROLFILE")), "A 1\n");
    EXPECT_EQ(text(FindResourceA(nullptr, "#4242", RT_RCDATA)), "");
    // An override belongs to one type, so id 4242 set under RT_RCDATA stays unknown under
    // CONTROLFILE.
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(4242), "CONTROLFILE"), nullptr);
    // Overriding the same type and id again replaces the earlier content, whatever the letter case
    // of the type.
    Platform::OverrideResource("CONTROLFILE", 108, "B 2\n");
    EXPECT_EQ(text(FindResourceA(nullptr, MAKEINTRESOURCEA(108), "CONTROLFILE")), "B 2\n");
    Platform::OverrideResource(RT_RCDATA, "Named.TXT", "named");
    EXPECT_EQ(text(FindResourceA(nullptr, "NAMED.txt", RT_RCDATA)), "named");
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(108), RT_RCDATA), nullptr);
    Platform::ClearResourceOverrides();
    EXPECT_EQ(FindResourceA(nullptr, "NAMED.txt", RT_RCDATA), nullptr);
    EXPECT_EQ(text(FindResourceA(nullptr, MAKEINTRESOURCEA(108), "CONTROLFILE")), embedded);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(4242), RT_RCDATA), nullptr);
}

TEST(Resources, EnumeratesEveryTypeAndNamesInWindowsOrder)
{
    std::vector<std::string> types;
    EXPECT_TRUE(EnumResourceTypesA(nullptr, CollectType, reinterpret_cast<LONG_PTR>(&types)));
    // Text types come first and numeric ones follow in ascending order. Names below keep the same
    // rule and are reported in upper case.
    EXPECT_EQ(types, (std::vector<std::string>{"CONTROLFILE", "#3", "#5", "#10", "#14", "#16"}));

    std::vector<std::string> names;
    EXPECT_TRUE(EnumResourceNamesA(nullptr, RT_RCDATA, CollectName, reinterpret_cast<LONG_PTR>(&names)));
    EXPECT_EQ(names, (std::vector<std::string>{"MARLOWENWATER.FX", "MUSIC_HALF.WAV", "NOT_MUSIC.MP3",
                                               "TONE_440.FLAC", "TONE_440.MP3", "TONE_440.OPUS",
                                               "TWO WORDS.BIN", "WATER.FX", "#111"}));

    std::vector<std::string> custom;
    EXPECT_TRUE(EnumResourceNamesA(nullptr, "controlfile", CollectName, reinterpret_cast<LONG_PTR>(&custom)));
    EXPECT_EQ(custom, (std::vector<std::string>{"#108"}));
}

TEST(Resources, EnumerationStopsWhenTheCallbackSaysSo)
{
    int calls = 0;
    EXPECT_FALSE(EnumResourceNamesA(nullptr, RT_RCDATA, StopAtFirst, reinterpret_cast<LONG_PTR>(&calls)));
    EXPECT_EQ(calls, 1);
    // The error code tells a stop requested by the callback from a real failure, as both return
    // FALSE.
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_ENUM_USER_STOP);
}

} // namespace
