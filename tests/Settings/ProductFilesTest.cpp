// The product file search over the recorded folders, the folder cut and the
// language setting.
#include "SettingsTestSupport.h"

#include "settings/ProductFiles.h"

#include "Platform/Files/Paths.h"

#include <gtest/gtest.h>

namespace {

using namespace SettingsTest;
namespace fs = std::filesystem;

// Checks the product file search, the folder cut and the language setting against real folders and
// stored values that the ProductFolders fixture supplies. A test plants the file with PutFile,
// records folders under values such as kAppPath, and compares the returned backslash path as text.
// Several tests also move the process's working folder, because the search ends there.
constexpr const char* kFile = "Glimm Wyldra 3D Screensaver.exe";

void PutFile(const std::string& windowsFolder)
{
    TestSupport::WriteFile(Platform::NativePath(windowsFolder) / kFile, "renderer");
}

class FindProductFileTest : public ProductFolders {};

TEST_F(FindProductFileTest, EachFolderWithoutTheFileMovesTheSearchOn)
{
    // The working folder is itself a candidate, so it has to be one without the file before the
    // first search can expect nothing.
    fs::current_path(Platform::NativePath(Folder("current")));
    SetValue(kAppPath, Folder("app"));
    SetValue(kInstallLocation, Folder("install"));
    SetValue(kBundleInstallLocation, Folder("bundle"));
    fs::create_directories(Platform::NativePath(ProgramFilesProductFolder()));
    EXPECT_EQ(FindProductFile(kFile), "") << "every folder without the file";

    // Filled from the last candidate to the first: each one found wins over the later ones.
    const std::pair<std::string, std::string> candidates[] = {
        {Folder("current"), "current folder"},
        {ProgramFilesProductFolder(), "Program Files"},
        {Folder("bundle"), "bundle's install location"},
        {Folder("install"), "install location"},
        {Folder("app"), "AppPath"},
    };
    for (const auto& [folder, name] : candidates) {
        // Files from earlier rounds stay in place: in the last round all five folders hold the
        // file, and AppPath's copy must win.
        PutFile(folder);
        EXPECT_EQ(FindProductFile(kFile), folder + "\\" + kFile) << name;
    }
}

TEST_F(FindProductFileTest, AnAppPathEndingInABackslashIsReturnedAsBuilt)
{
    const std::string app = Folder("app");
    PutFile(app);
    SetValue(kAppPath, app + "\\");
    // The separator is added without a look at the folder's end, so a stored "C:\a\" leads to
    // "C:\a\\" before the file name.
    EXPECT_EQ(FindProductFile(kFile), app + "\\\\" + kFile);
}

TEST_F(FindProductFileTest, AFolderNamedLikeTheFileIsPassedOver)
{
    const std::string app = Folder("app");
    const std::string install = Folder("install");
    // Something of the right name exists here, so a search that only asked whether the path exists
    // would stop at this folder.
    fs::create_directories(Platform::NativePath(app) / kFile);
    PutFile(install);
    SetValue(kAppPath, app);
    SetValue(kInstallLocation, install);
    EXPECT_EQ(FindProductFile(kFile), install + "\\" + kFile);

    fs::current_path(Platform::NativePath(Folder("current")));
    fs::create_directories(fs::current_path() / kFile);
    SetValue(kInstallLocation, "");
    EXPECT_EQ(FindProductFile(kFile), "") << "a folder in the current folder is no file either";
}

TEST_F(FindProductFileTest, NothingFoundAnywhereIsEmpty)
{
    fs::current_path(m_Root.Path());
    EXPECT_EQ(FindProductFile(kFile), "");
}

TEST(GetDirectoryPart, KeepsEverythingUpToTheLastBackslash)
{
    EXPECT_EQ(GetDirectoryPart("a.exe"), "");
    EXPECT_EQ(GetDirectoryPart(""), "");
    EXPECT_EQ(GetDirectoryPart("C:\\x\\"), "C:\\x\\");
    EXPECT_EQ(GetDirectoryPart("C:\\x\\y\\a.exe"), "C:\\x\\y\\");
    EXPECT_EQ(GetDirectoryPart("C:/x/a.exe"), "") << "forward slashes do not separate";
}

class ReadLanguageSettingTest : public ProductFolders {};

TEST_F(ReadLanguageSettingTest, OnlyTheExactStoredTagsAreKnown)
{
    EXPECT_EQ(ReadLanguageSetting(), "en") << "no value";
    // The whole text has to match, including the "3: " prefix, letter case and trailing blanks.
    // Since "en" is also the fallback, the "3: en" row cannot show that its tag was recognised.
    const std::pair<const char*, const char*> cases[] = {
        {"3: de", "de"}, {"3: fr", "fr"},  {"3: ru", "ru"}, {"3: en", "en"},
        {"3: DE", "en"}, {"3: de ", "en"}, {"de", "en"},    {"", "en"},
    };
    for (const auto& [stored, tag] : cases) {
        SetValue(kLanguage, stored);
        EXPECT_EQ(ReadLanguageSetting(), tag) << '"' << stored << '"';
    }
}

} // namespace
