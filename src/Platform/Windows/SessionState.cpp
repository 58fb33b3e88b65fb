/*
 * Keeps named integers in a text file that is read whole, changed in memory and replaced whole if
 * a value differs. Get, Set and Exchange are callbacks run by Update, which holds
 * KernelObjectsLock from the read to the write, so no other holder of the lock can slip in
 * between. Without a session folder the same callbacks run on a map in the process, under a mutex.
 */
#include "Platform/Windows/SessionState.h"

#include "Platform/Kernel/KernelObjectsFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace Platform::SessionState {

namespace {

constexpr const char* kStateFile = "session-state";

using Values = std::map<std::string, LONG>;

// One "<name>=<value>" a line.
Values Read(const std::filesystem::path& path)
{
    Values values;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // The last '=' is the separator, so a name may contain one itself: "a=b=5" reads as "a=b"
        // with the value 5.
        const size_t equals = line.rfind('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] =
                static_cast<LONG>(std::strtol(line.c_str() + equals + 1, nullptr, 10));
    }
    return values;
}

void Write(const std::filesystem::path& path, const Values& values)
{
    // The inner block closes the stream, and so flushes it, before the rename puts the complete
    // file in place of the old one.
    const std::filesystem::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const auto& [name, value] : values)
            out << name << '=' << value << '\n';
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
}

Values& ProcessValues()
{
    // Never deleted, so code that runs during static destruction can still use it.
    static Values* values = new Values;
    return *values;
}

std::mutex& ProcessMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// Runs `change` on the session's values while nobody else can touch them.
template <typename Change> LONG Update(Change change)
{
    const std::filesystem::path folder = KernelObjectsFolder();
    if (folder.empty()) {
        std::lock_guard lock(ProcessMutex());
        return change(ProcessValues());
    }
    KernelObjectsLock lock;
    Values values = Read(folder / kStateFile);
    // Kept for comparison, so that a Get, or a Set to the value already stored, leaves the file
    // alone.
    const Values before = values;
    const LONG result = change(values);
    if (values != before)
        Write(folder / kStateFile, values);
    return result;
}

} // namespace

LONG Get(const std::string& name, LONG fallback)
{
    return Update([&](Values& values) {
        auto found = values.find(name);
        return found == values.end() ? fallback : found->second;
    });
}

void Set(const std::string& name, LONG value)
{
    Update([&](Values& values) { return values[name] = value; });
}

LONG Exchange(const std::string& name, LONG value, LONG fallback)
{
    return Update([&](Values& values) {
        auto found = values.find(name);
        const LONG previous = found == values.end() ? fallback : found->second;
        values[name] = value;
        return previous;
    });
}

} // namespace Platform::SessionState
