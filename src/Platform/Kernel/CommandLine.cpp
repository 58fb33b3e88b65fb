/*
 * Builds the command line of this process as one string and finds where its arguments begin.
 * GetCommandLineA takes the text of GLIMM_COMMAND_LINE if that is set, else it splits
 * /proc/self/cmdline and joins the parts with quoting; CommandLineTail skips the program name in
 * such a line.
 */
#include "Platform/Kernel/CommandLine.h"

#include "Platform/Kernel/ProcessesCommandLine.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace Platform {

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            line += ' ';
        line += QuoteArgument(arguments[i]);
    }
    return line;
}

} // namespace Platform

namespace {

std::vector<std::string> OwnArguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < raw.size()) {
        // A null byte ends each argument: the bytes a, null, null, b, null give "a", an empty
        // argument and "b". Text after the last null still counts as an argument.
        const size_t end = raw.find('\0', start);
        arguments.push_back(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return arguments;
}

} // namespace

LPSTR GetCommandLineA()
{
    static std::mutex lock;
    static std::string line;
    const std::lock_guard<std::mutex> guard(lock);
    const char* given = std::getenv("GLIMM_COMMAND_LINE");
    line = given != nullptr ? std::string(given) : Platform::JoinCommandLine(OwnArguments());
    return line.data();
}

namespace Platform {

LPSTR CommandLineTail(LPSTR line)
{
    char* tail = line;
    // A quoted name may hold blanks, so it ends at the next quote. Without a closing quote the
    // tail is empty and points at the line's terminating null.
    if (*tail == '"') {
        tail = std::strchr(tail + 1, '"');
        tail = tail != nullptr ? tail + 1 : line + std::strlen(line);
    } else {
        while (*tail != '\0' && *tail != ' ' && *tail != '\t')
            ++tail;
    }
    while (*tail == ' ' || *tail == '\t')
        ++tail;
    return tail;
}

} // namespace Platform
