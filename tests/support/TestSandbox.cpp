#include "support/TestSandbox.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace TestSupport {

namespace {

std::filesystem::path MakeUniqueFolder(const std::filesystem::path& parent, const std::string& stem)
{
    std::string pattern = (parent / (stem + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder under " + parent.string());
    return pattern;
}

struct Sandbox {
    std::filesystem::path root;
    bool owned = false;

    ~Sandbox()
    {
        if (owned) {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }
};

Sandbox& TheSandbox()
{
    static Sandbox sandbox;
    return sandbox;
}

void SetDefault(const char* variable, const std::filesystem::path& value)
{
    std::filesystem::create_directories(value);
    setenv(variable, value.c_str(), 0);
}

} // namespace

void InitSandbox()
{
    Sandbox& sandbox = TheSandbox();
    if (!sandbox.root.empty())
        return;
    // Tests never play sound on the machine: the mixer's cursors follow the clock.
    setenv("GLIMM_SOUND_SINK", "null", 0);
    // A child process started by a test inherits its parent's sandbox and must not
    // leave a folder of its own behind when the test kills it.
    const char* inherited = std::getenv("GLIMM_OBJECTS_DIR");
    if (inherited != nullptr && std::getenv("GLIMM_REGISTRY_DIR") != nullptr &&
        std::getenv("GLIMM_DRIVE_ROOT") != nullptr) {
        sandbox.root = std::filesystem::path(inherited).parent_path();
        return;
    }
    sandbox.root = MakeUniqueFolder(std::filesystem::temp_directory_path(), "glimm-test-");
    sandbox.owned = true;
    SetDefault("GLIMM_REGISTRY_DIR", sandbox.root / "registry");
    SetDefault("GLIMM_OBJECTS_DIR", sandbox.root / "objects");
    SetDefault("GLIMM_DRIVE_ROOT", sandbox.root / "drives");
}

const std::filesystem::path& SandboxRoot()
{
    InitSandbox();
    return TheSandbox().root;
}

TempDir::TempDir() : m_path(MakeUniqueFolder(SandboxRoot(), "tmp-")) {}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace TestSupport
