// The registry values and folders the product file search reads, set for one test
// and taken away again.
#pragma once

#include "settings/ProductFiles.h"

#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/Paths.h"
#include "Platform/Files/SpecialFolders.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

namespace SettingsTest {

struct RegistryPlace {
    std::string key;
    const char* value;
    bool use64BitView;
};

inline const RegistryPlace kAppPath{kProductKey, "AppPath", true};
inline const RegistryPlace kInstallLocation{UninstallKey(kUninstallSuffix), "InstallLocation", false};
inline const RegistryPlace kBundleInstallLocation{UninstallKey(kBundleUninstallSuffix), "InstallLocation",
                                                  false};
inline const RegistryPlace kLanguage{kProductKey, "Language", true};

inline void SetValue(const RegistryPlace& place, const std::string& text)
{
    ASSERT_EQ(
        WriteRegistryString(HKEY_LOCAL_MACHINE, place.key.c_str(), place.value, text, place.use64BitView),
        S_OK);
}

inline std::string ProgramFilesProductFolder()
{
    std::array<char, MAX_PATH> folder{};
    EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, folder.data(), CSIDL_PROGRAM_FILES, FALSE));
    return std::string(folder.data()) + "\\" + kProductName;
}

// Clears every value the search reads, before and after the test, and the
// Program Files product folder; restores the current folder.
class ProductFolders : public testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override
    {
        std::filesystem::current_path(m_CurrentFolder);
        Clear();
    }

    static void Clear()
    {
        for (const RegistryPlace* place : {&kAppPath, &kInstallLocation, &kBundleInstallLocation, &kLanguage})
            DeleteRegistryValue(HKEY_LOCAL_MACHINE, place->key.c_str(), place->value, place->use64BitView);
        std::error_code ignored;
        std::filesystem::remove_all(Platform::NativePath(ProgramFilesProductFolder()), ignored);
    }

    // A Windows path of a folder inside the test's temporary folder, made.
    std::string Folder(const std::string& name) const
    {
        std::filesystem::create_directories(m_Root.Path() / name);
        return Platform::WindowsPath(m_Root.Path() / name);
    }

    TestSupport::TempDir m_Root;
    std::filesystem::path m_CurrentFolder = std::filesystem::current_path();
};

} // namespace SettingsTest
