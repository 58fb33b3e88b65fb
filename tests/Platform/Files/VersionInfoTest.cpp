/*
 * Tests reading version resources: first from the running test program, then from a file without
 * one and a file that is missing. The size query comes first, its result sizes the block, and
 * VerQueryValueA then returns pointers into that block. The block must therefore outlive the
 * values read from it.
 */
#include "Platform/Files/VersionInfo.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/Paths.h"
#include "Platform/Win32/LastError.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace {

std::string OwnProgram()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

std::vector<uint8_t> OwnVersionBlock()
{
    const std::string program = OwnProgram();
    // Starts at a value other than zero, so the check below proves that the call wrote it.
    DWORD handle = 7;
    const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &handle);
    EXPECT_GT(size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(handle, 0u);
    std::vector<uint8_t> block(size);
    EXPECT_TRUE(GetFileVersionInfoA(program.c_str(), handle, size, block.data()));
    return block;
}

TEST(VersionInfo, TheProgramsFixedVersionAndTranslationAreFound)
{
    const std::vector<uint8_t> block = OwnVersionBlock();
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed{};
    // Copied out because the block is a plain byte array, and the copy needs no assumption about
    // alignment.
    std::memcpy(&fixed, value, sizeof(fixed));
    EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
    // The upper 16 bits hold the major number and the lower 16 the minor one, so 1.1 is
    // 0x00010001.
    EXPECT_EQ(fixed.dwFileVersionMS, (1u << 16) | 1u) << "the build's version is 1.1";

    // The first part is written in lower case on purpose: block names are matched without regard
    // to case.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\varfileinfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    DWORD translation = 0;
    std::memcpy(&translation, value, sizeof(translation));
    // The low word 0x0409 is the language and the high word 0x04B0 the code page.
    EXPECT_EQ(translation, 0x04B00409u);
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\VarFileInfo", &value, &length)) << "a block without a value";
}

TEST(VersionInfo, OtherFilesHaveNoVersionResource)
{
    TestSupport::TempDir folder;
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the file is examined.
    std::ofstream(folder.Path() / "plain.exe") << "not a program";
    const std::string plain = Platform::WindowsPath(folder.Path() / "plain.exe");
    EXPECT_EQ(GetFileVersionInfoSizeA(plain.c_str(), nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    const std::string missing = Platform::WindowsPath(folder.Path() / "missing.exe");
    EXPECT_EQ(GetFileVersionInfoSizeA(missing.c_str(), nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    uint8_t buffer[16] = {};
    EXPECT_FALSE(GetFileVersionInfoA(plain.c_str(), 0, sizeof(buffer), buffer));
}

} // namespace
