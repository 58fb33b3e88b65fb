// The process's memory mappings as /proc/self/maps lists them: the stack a thread's
// stack pointer lies in, and the files mapped for execution (the program and its
// shared libraries).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Crash {

struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    bool executable = false;
    std::string path; // empty for anonymous memory; "[stack]" and the like in brackets
};

struct MappedModule {
    uintptr_t base = 0; // the lowest address of the file's mappings
    uintptr_t size = 0; // to the end of the highest one
    std::string path;
};

// One mapping per line of the text; lines that do not parse are skipped.
std::vector<Mapping> ParseMappings(std::string_view maps);
std::vector<Mapping> ReadOwnMappings();

// Every file (a path starting with "/") with at least one executable mapping, in
// the order of its first mapping.
std::vector<MappedModule> ExecutableModules(const std::vector<Mapping>& mappings);

// The end of the mapping holding `address`; 0 when none does.
uintptr_t EndOfMappingAt(const std::vector<Mapping>& mappings, uintptr_t address);

} // namespace Platform::Crash
