// The built renderer as a child process: a settings store, log folder, kernel-object
// folder and working folder of its own, headless, with its stderr kept in a file.
#pragma once

#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace RendererChild {

namespace fs = std::filesystem;

inline fs::path Program()
{
    return TestSupport::BuildFolder() / ".." / "bin" / "Glimm Wyldra 3D Screensaver.exe";
}

// A folder or value text in the settings store's file form.
inline std::string StoreText(const std::string& text)
{
    std::string stored;
    for (const char c : text) {
        if (c == ' ' || c == '%')
            stored += c == ' ' ? "%20" : "%25";
        else
            stored += c;
    }
    return stored;
}

// The maker's flags with the log in `logs`, and the product's settings: the desktop's
// resolution at graphics quality 3, in the store's file form.
inline void WriteRegistry(const fs::path& registry, const fs::path& logs)
{
    fs::create_directories(registry);
    std::ofstream store(registry / "HKEY_LOCAL_MACHINE.reg");
    const std::string product = "=" + StoreText("Glimm Wyldra 3D Screensaver");
    store << "glimm-registry 1\nkey\nkey =Software\nkey =Software =Tarnwick\n"
          << "value 1 =LogsRootDir =" << StoreText(logs.string()) << "\n"
          << "key =Software =Tarnwick " << product << "\n"
          << "value 1 =UseDesktopRes =" << StoreText("2: 1") << "\n"
          << "value 1 =GraphicsQuality =" << StoreText("2: 3") << "\n";
}

inline std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// One renderer's folders below `root`: its working folder (with the fonts), log folder
// and settings store. Renderers that share `objects` see each other's mutexes.
struct Folders {
    Folders(const fs::path& root, const fs::path& objectFolder)
        : work(root / "work"), logs(root / "logs"), registry(root / "registry"), objects(objectFolder)
    {
        fs::create_directories(work);
        fs::create_directories(logs);
        fs::create_directories(objects);
        WriteRegistry(registry, logs);
        for (const char* font : {"NewFont.fnt", "SmallFont.fnt"})
            fs::copy_file(Program().parent_path() / font, work / font, fs::copy_options::overwrite_existing);
    }

    std::string Log() const { return ReadText(logs / "Glimm Wyldra.log"); }

    fs::path work;
    fs::path logs;
    fs::path registry;
    fs::path objects;
};

// A running renderer. Its environment is the test's without the display, with its own
// folders, a 640 x 360 monitor and the variables given (an empty value unsets one).
class Process {
public:
    Process(const Folders& folders, const std::vector<std::string>& arguments,
            std::map<std::string, std::string> variables)
        : m_stderr(folders.work / "stderr.txt")
    {
        variables.emplace("DISPLAY", "");
        variables["GLIMM_MONITORS"] = "640x360@60";
        variables["GLIMM_REGISTRY_DIR"] = folders.registry.string();
        variables["GLIMM_OBJECTS_DIR"] = folders.objects.string();
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (variables.count(text.substr(0, text.find('='))) == 0)
                environment.push_back(text);
        }
        for (const auto& [name, value] : variables)
            if (!value.empty())
                environment.push_back(name + "=" + value);
        std::vector<std::string> argv{Program().string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folders.work.c_str());
        posix_spawn_file_actions_addopen(&actions, 2, m_stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned = posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(),
                                        Pointers(environment).data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
    }

    ~Process()
    {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            Wait();
        }
    }

    // The exit code, or 128 + the signal that ended it.
    int Wait()
    {
        if (!m_status) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return *m_status;
    }

    bool Running()
    {
        int status = 0;
        if (m_pid <= 0 || m_status || waitpid(m_pid, &status, WNOHANG) == 0)
            return m_pid > 0 && !m_status;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }

    std::string Stderr() const { return ReadText(m_stderr); }

private:
    static std::vector<char*> Pointers(std::vector<std::string>& texts)
    {
        std::vector<char*> pointers;
        for (std::string& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    fs::path m_stderr;
    pid_t m_pid = 0;
    std::optional<int> m_status;
};

// Waits up to `seconds` for `done`; false when it never held.
template <typename Condition> bool WaitFor(Condition done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

} // namespace RendererChild
