// Finding a file by name the way Windows looks for a module a program names.
#include "Platform/Files/SearchPath.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/Paths.h"
#include "Platform/Files/SystemFolders.h"
#include "Platform/Win32/LastError.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that exists until the object goes.
class PlacedFile {
public:
    // The member is initialised before the body runs, so the file is written to the path that the
    // destructor later removes.
    explicit PlacedFile(fs::path path) : m_path(std::move(path)) { TestSupport::WriteFile(m_path, "x"); }
    ~PlacedFile() { fs::remove(m_path); }
    // A copy would delete the file while the other object still stands for it.
    PlacedFile(const PlacedFile&) = delete;
    PlacedFile& operator=(const PlacedFile&) = delete;

private:
    fs::path m_path;
};

// The current folder changed for the test and put back afterwards.
class CurrentFolder {
public:
    // The old folder is saved in the initialiser, before the body changes it.
    explicit CurrentFolder(const fs::path& folder) : m_before(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(m_before); }

private:
    fs::path m_before;
};

// Returns the path found, or an empty string on failure. On success it also checks that the length
// leaves out the terminating null and that filePart points just behind the last backslash.
std::string Found(LPCSTR path, const std::string& name, LPCSTR extension = nullptr)
{
    char buffer[MAX_PATH] = {};
    LPSTR filePart = nullptr;
    const DWORD length = SearchPathA(path, name.c_str(), extension, MAX_PATH, buffer, &filePart);
    if (length == 0)
        return {};
    EXPECT_EQ(length, std::string(buffer).size());
    EXPECT_EQ(std::string(filePart), std::string(buffer).substr(std::string(buffer).find_last_of('\\') + 1));
    return buffer;
}

fs::path Native(const std::string& windowsPath)
{
    return Platform::NativePath(windowsPath);
}

} // namespace

TEST(SearchPath, LooksInTheProgramCurrentSystemAndWindowsFoldersInThatOrder)
{
    // The process id keeps test runs at the same time from finding each other's files.
    const std::string name = "searched-" + std::to_string(getpid()) + ".dll";
    const fs::path programFolder = fs::read_symlink("/proc/self/exe").parent_path();
    TestSupport::TempDir current;
    // Declared after the temporary folder, so it is destroyed first and the process has left that
    // folder before it goes.
    const CurrentFolder inCurrent(current.Path());
    const fs::path places[] = {programFolder / name, current.Path() / name,
                               Native(Platform::SystemFolders::SystemDirectory()) / name,
                               Native(Platform::SystemFolders::WindowsDirectory()) / name};

    EXPECT_EQ(Found(nullptr, name), "");
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Placed from the last folder to the first, each newly placed file is the one found.
    std::vector<std::unique_ptr<PlacedFile>> placed;
    // The index is signed because the loop ends at -1. It runs from 3, the Windows folder, down to
    // 0, the program's folder.
    for (int i = std::size(places) - 1; i >= 0; --i) {
        placed.push_back(std::make_unique<PlacedFile>(places[i]));
        // Files placed earlier stay in place, so each round shows that the new folder wins over
        // all those later in the order.
        EXPECT_EQ(Native(Found(nullptr, name)), places[i]) << "folder " << i;
    }
}

TEST(SearchPath, TakesTheGivenFoldersTheExtensionAndTheBufferSizeAsWindowsDoes)
{
    TestSupport::TempDir first;
    TestSupport::TempDir second;
    const PlacedFile module(second.Path() / "MAPI32.DLL");
    const std::string folders =
        Platform::WindowsPath(first.Path()) + ";" + Platform::WindowsPath(second.Path());
    const std::string expected = Platform::WindowsPath(second.Path() / "MAPI32.DLL");

    // The name asked for is in lower case, but the answer carries the spelling on disk.
    EXPECT_EQ(Found(folders.c_str(), "mapi32.dll"), Platform::WindowsPath(second.Path()) + "\\MAPI32.DLL");
    EXPECT_EQ(Found(folders.c_str(), "MAPI32", ".DLL"), expected) << "the extension is added";
    EXPECT_EQ(Found(folders.c_str(), "MAPI32.DLL", ".exe"), expected) << "a name with one keeps it";
    EXPECT_EQ(Found(Platform::WindowsPath(first.Path()).c_str(), "MAPI32.DLL"), "")
        << "only the given folders";
    // No folder list is given here, and the file lies in a temporary folder, so only the full path
    // can lead to it.
    EXPECT_EQ(Found(nullptr, expected), expected) << "a full path is looked up as it stands";

    char small[4] = {};
    // With a buffer that is too small the result is the size needed including the terminating
    // null, hence one more than the path's length. A null file part pointer is accepted.
    EXPECT_EQ(SearchPathA(folders.c_str(), "MAPI32.DLL", nullptr, sizeof(small), small, nullptr),
              expected.size() + 1);
}
