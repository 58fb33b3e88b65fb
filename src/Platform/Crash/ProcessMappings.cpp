/*
 * Turns the text of /proc/self/maps into mappings and answers questions about them.
 * ReadOwnMappings collects the whole text, and ParseMappings cuts it into lines that ParseLine
 * takes apart field by field. ExecutableModules and EndOfMappingAt work on the resulting list
 * alone, so they also accept mappings parsed from other text. When the file cannot be opened the
 * list is empty, and both then report nothing found.
 */
#include "Platform/Crash/ProcessMappings.h"

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace Platform::Crash {

namespace {

constexpr int kHex = 16;

// Cuts the next blank-separated field off the front of the line, so successive calls walk through
// the columns. An exhausted line gives an empty field.
std::string_view NextField(std::string_view& line)
{
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const size_t end = std::min(line.find(' '), line.size());
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end);
    return field;
}

// "start-end perms offset device inode path", the path padded with blanks before it.
bool ParseLine(std::string_view line, Mapping& mapping)
{
    const std::string_view range = NextField(line);
    const std::string_view permissions = NextField(line);
    NextField(line); // offset
    NextField(line); // device
    const std::string_view inode = NextField(line);
    const size_t dash = range.find('-');
    // A line cut off before the inode is refused, and the permissions need three characters for
    // the index 2 read below.
    if (dash == std::string_view::npos || permissions.size() < 3 || inode.empty())
        return false;
    const auto parse = [](std::string_view text, uintptr_t& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, kHex);
        // The whole text must be consumed: "12g" is refused, not read as 0x12.
        return error == std::errc() && end == text.data() + text.size();
    };
    if (!parse(range.substr(0, dash), mapping.start) || !parse(range.substr(dash + 1), mapping.end))
        return false;
    mapping.executable = permissions[2] == 'x';
    // The path is the rest of the line, not a field, so blanks inside a file name survive.
    const size_t pathStart = line.find_first_not_of(' ');
    mapping.path = pathStart == std::string_view::npos ? std::string() : std::string(line.substr(pathStart));
    return true;
}

} // namespace

std::vector<Mapping> ParseMappings(std::string_view maps)
{
    std::vector<Mapping> mappings;
    while (!maps.empty()) {
        const size_t end = std::min(maps.find('\n'), maps.size());
        Mapping mapping;
        if (ParseLine(maps.substr(0, end), mapping))
            mappings.push_back(std::move(mapping));
        // A last line without a newline has its end at the size, where end + 1 would go too far.
        maps.remove_prefix(std::min(end + 1, maps.size()));
    }
    return mappings;
}

std::vector<Mapping> ReadOwnMappings()
{
    // Plain reads: the crash handler calls this, and procfs gives whole lines per read.
    const int file = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    std::string text;
    constexpr size_t kChunk = 16384;
    for (;;) {
        const size_t used = text.size();
        text.resize(used + kChunk);
        const ssize_t count = read(file, text.data() + used, kChunk);
        // Trims the chunk to what arrived. An error adds nothing and ends the loop like the end of
        // the file, keeping the text read so far.
        text.resize(used + static_cast<size_t>(std::max<ssize_t>(count, 0)));
        if (count <= 0)
            break;
    }
    close(file);
    return ParseMappings(text);
}

std::vector<MappedModule> ExecutableModules(const std::vector<Mapping>& mappings)
{
    std::vector<MappedModule> modules;
    // Runs parallel to modules: the same index means the same file.
    std::vector<bool> executable;
    for (const Mapping& mapping : mappings) {
        if (!mapping.path.starts_with('/'))
            continue;
        const auto found = std::find_if(modules.begin(), modules.end(), [&](const MappedModule& module) {
            return module.path == mapping.path;
        });
        if (found == modules.end()) {
            modules.push_back({mapping.start, mapping.end - mapping.start, mapping.path});
            executable.push_back(mapping.executable);
            continue;
        }
        // Widens the span to cover both: 0x1000-0x2000 and 0x3000-0x5000 give base 0x1000 and size
        // 0x4000, the gap included.
        const uintptr_t base = std::min(found->base, mapping.start);
        const uintptr_t end = std::max(found->base + found->size, mapping.end);
        *found = {base, end - base, found->path};
        // Only ever raised, so a data mapping after the code does not clear it.
        if (mapping.executable)
            executable[static_cast<size_t>(found - modules.begin())] = true;
    }
    std::vector<MappedModule> kept;
    for (size_t index = 0; index < modules.size(); ++index) {
        if (executable[index])
            kept.push_back(std::move(modules[index]));
    }
    return kept;
}

uintptr_t EndOfMappingAt(const std::vector<Mapping>& mappings, uintptr_t address)
{
    for (const Mapping& mapping : mappings) {
        // The end is exclusive: an address equal to it belongs to the next mapping, if one starts
        // there.
        if (address >= mapping.start && address < mapping.end)
            return mapping.end;
    }
    return 0;
}

} // namespace Platform::Crash
