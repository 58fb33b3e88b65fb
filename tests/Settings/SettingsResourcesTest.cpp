// What Windows reads from the entry program: its manifest, its version texts and the
// name it lists the screensaver under. This suite carries the program's resources.
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/Resources.h"
#include "Platform/Files/VersionInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The null module means the running program itself. A resource that is not found gives an empty
// text, so the caller's search or size check fails instead of a null pointer being read. The size
// comes from the resource, so zero bytes inside it are kept.
std::string ResourceText(WORD id, LPCSTR type)
{
    const HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (found == nullptr)
        return std::string();
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    return std::string(bytes, SizeofResource(nullptr, found));
}

// A UTF-16 text of ASCII characters, up to its terminating zero.
std::string Ascii(const char* utf16, size_t characters)
{
    // Takes the low byte of each little-endian pair and drops the high one, so it suits ASCII
    // only. The character limit also ends a text that has no terminating zero.
    std::string text;
    for (size_t i = 0; i < characters && utf16[2 * i] != '\0'; ++i)
        text += utf16[2 * i];
    return text;
}

TEST(SettingsResources, TheManifestNamesTheAssemblyControlsAndDpiAwareness)
{
    const std::string manifest = ResourceText(1, RT_MANIFEST);
    for (const char* part :
         {"name=\"Tarnwick.Glimm_Wyldra_3D_Screensaver\" version=\"1.0.0.0\" processorArchitecture=\"x86\"",
          "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", ">true</dpiAware>",
          ">PerMonitorV2</dpiAwareness>"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    // Each supported system is listed by a GUID in braces, so counting the opening braces counts
    // the systems.
    EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '{'), 5) << "Vista, 7, 8, 8.1 and 10";
}

// String resources are stored in blocks of 16, and block 1 holds strings 0 to 15. Each string is a
// 16-bit length followed by that many UTF-16 characters. The empty string 0 takes bytes 0 and 1,
// the length of string 1 starts at byte 2 and its text at byte 4. The name has 27 characters, so
// the block needs at least 4 + 54 = 58 bytes.
TEST(SettingsResources, StringOneIsTheListedName)
{
    const std::string block = ResourceText(1, RT_STRING);
    ASSERT_GE(block.size(), 4u);
    EXPECT_EQ(block[0], '\0') << "string 0 is empty";
    // Only the low byte of the length is read, which is enough for a name shorter than 256
    // characters.
    const size_t length = static_cast<unsigned char>(block[2]);
    ASSERT_GE(block.size(), 4 + 2 * length);
    EXPECT_EQ(Ascii(block.data() + 4, length), "Glimm Wyldra 3D Screensaver");
}

TEST(SettingsResources, TheVersionCarriesTheProgramsTexts)
{
    char program[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
    const DWORD size = GetFileVersionInfoSizeA(program, nullptr);
    ASSERT_NE(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(program, 0, size, block.data()));

    // VerQueryValueA hands out pointers into block, so block must stay alive and unchanged while
    // they are used.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    // Each half packs two numbers, the higher one in the upper 16 bits: 1 and 1 here, 0 and 13
    // below, which together match the FileVersion text 1.1.0.13.
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 1u);
    EXPECT_EQ(fixed->dwFileVersionLS, 13u);

    const std::pair<const char*, const char*> texts[] = {
        {"ProductName", "Glimm Wyldra 3D Screensaver"},
        {"FileDescription", "Glimm Wyldra 3D Screensaver"},
        {"InternalName", "Glimm Wyldra 3D Screensaver"},
        {"OriginalFilename", "Glimm Wyldra 3D Screensaver.scr"},
        {"FileVersion", "1.1.0.13"},
    };
    for (const auto& [name, expected] : texts) {
        char* value = nullptr;
        // The folder name is the language 0409 followed by the code page 04b0, both in
        // hexadecimal; 04b0 is the 1200 checked in the translation entry below.
        const std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
        ASSERT_TRUE(VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<LPVOID*>(&value), &length))
            << name;
        EXPECT_EQ(Ascii(value, length / 2), expected) << name;
    }
    // Only the presence of a company name is checked, not its text.
    char* company = nullptr;
    EXPECT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\CompanyName",
                               reinterpret_cast<LPVOID*>(&company), &length));
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<LPVOID*>(&translation), &length));
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

} // namespace
