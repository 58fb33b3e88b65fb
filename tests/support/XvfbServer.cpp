/*
 * Starts Xvfb as a child process and learns its display number through a pipe. The constructor
 * blocks until Xvfb has written the number and a newline or has closed its end, so a display that
 * is set belongs to a server that has come up. The destructor ends and reaps the child.
 */
#include "support/XvfbServer.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

namespace {

std::filesystem::path FindXvfb()
{
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / "Xvfb";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        // Steps over the colon; for "/a:/b" the starts are 0 and 3, then 6 ends the loop.
        start = end + 1;
    }
    return {};
}

} // namespace

bool XvfbServer::Installed()
{
    return !FindXvfb().empty();
}

XvfbServer::XvfbServer()
{
    const std::filesystem::path program = FindXvfb();
    int fds[2];
    if (program.empty() || pipe(fds) != 0)
        return;
    const std::string writeEnd = std::to_string(fds[1]);
    const char* arguments[] = {"Xvfb",      "-displayfd", writeEnd.c_str(), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp",        nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const bool started = posix_spawn(&m_pid, program.c_str(), &actions, nullptr,
                                     const_cast<char* const*>(arguments), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end, or read would never see the end of the pipe
    // if Xvfb exits without a number.
    close(fds[1]);
    std::string number;
    char c = 0;
    while (started && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!started)
        m_pid = 0;
    else if (!number.empty())
        m_display = ":" + number;
}

XvfbServer::~XvfbServer()
{
    // Zero means no child; kill with pid 0 would signal the test's own process group.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

} // namespace TestSupport
