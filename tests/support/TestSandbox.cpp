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
    // The process that made the folder: a death-test child is a copy of it that may
    // end through std::exit, and must leave the folder to its parent.
    pid_t owner = 0;

    ~Sandbox()
    {
        if (owner == getpid()) {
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
    // Tests never open windows on the host's display; a test that wants an X server
    // starts its own and names it.
    setenv("GLIMM_DISPLAY", "none", 1);
    // Devices draw nothing and show nothing unless a test (or the caller) asks:
    // the render tests choose the gl backend themselves.
    setenv("GLIMM_RENDER_BACKEND", "null", 0);
    // GL contexts made under tests report misuse on stderr; llvmpipe renders with two
    // threads per process, so that parallel suites share the machine.
    setenv("GLIMM_GL_DEBUG", "1", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    // Tests never play sound on the machine: the mixer's cursors follow the clock.
    setenv("GLIMM_SOUND_SINK", "null", 0);
    // The ANSI code page follows the user's language: tests read their texts in
    // 1252 unless they choose another locale.
    setenv("GLIMM_LOCALE", "en_US", 0);
    // A child process started by a test inherits its parent's sandbox and must not
    // leave a folder of its own behind when the test kills it.
    const char* inherited = std::getenv("GLIMM_OBJECTS_DIR");
    if (inherited != nullptr && std::getenv("GLIMM_REGISTRY_DIR") != nullptr &&
        std::getenv("GLIMM_DRIVE_ROOT") != nullptr) {
        sandbox.root = std::filesystem::path(inherited).parent_path();
        return;
    }
    // The network tests' redirections (GLIMM_CONNECT_TO, GLIMM_CA_FILE) count only with
    // this; a child gets it from its parent, which may leave it out.
    setenv("GLIMM_TEST_HOOKS", "1", 1);
    sandbox.root = MakeUniqueFolder(std::filesystem::temp_directory_path(), "glimm-test-");
    sandbox.owner = getpid();
    SetDefault("GLIMM_REGISTRY_DIR", sandbox.root / "registry");
    SetDefault("GLIMM_OBJECTS_DIR", sandbox.root / "objects");
    SetDefault("GLIMM_DRIVE_ROOT", sandbox.root / "drives");
    // Screenshots never land in the user's pictures folder; the sandbox has none
    // until a test makes one.
    setenv("XDG_PICTURES_DIR", (sandbox.root / "pictures").c_str(), 1);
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
