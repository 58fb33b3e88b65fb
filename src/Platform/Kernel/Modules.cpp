/*
 * Keeps a process-wide table of modules and answers the Windows library calls from it; no library
 * file is opened. RegisterModule fills the table, LoadLibraryA and GetModuleHandleA look modules
 * up by normalized name, and the handle they return is the address of the Module entry.
 * FreeLibrary and GetProcAddress go the other way, from handle to entry. One mutex in the table
 * covers all of this.
 */
#include "Platform/Kernel/Modules.h"

#include "Platform/Win32/LastError.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

namespace Platform {

namespace {

struct Module {
    std::map<std::string, FARPROC> exports; // by exact name, as Windows matches them
    // Once set it stays set, and GetModuleHandleA then ignores loadCount.
    bool resident = false;
    // Raised by LoadLibraryA and lowered by FreeLibrary. At 0 the entry stays in the table; only
    // GetModuleHandleA looks at the count.
    int loadCount = 0;
};

// Find and FromHandle do not lock; the caller must hold the mutex for as long as it uses the
// pointer they return.
struct ModuleTable {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Module>> modules; // by normalized name

    ModuleTable() { modules["kernel32"] = std::make_unique<Module>(Module{{}, true, 0}); }

    Module* Find(const std::string& key)
    {
        const auto found = modules.find(key);
        return found == modules.end() ? nullptr : found->second.get();
    }

    // Compares addresses and never dereferences the handle, so an unknown value gives nullptr. The
    // value from ProgramModule is no table entry either, so GetProcAddress refuses it with
    // ERROR_INVALID_HANDLE.
    Module* FromHandle(HMODULE handle)
    {
        for (auto& [key, module] : modules) {
            if (reinterpret_cast<HMODULE>(module.get()) == handle)
                return module.get();
        }
        return nullptr;
    }
};

ModuleTable& Table()
{
    static ModuleTable* table = new ModuleTable;
    return *table;
}

// "C:\Windows\System32\KERNEL32.DLL" and "kernel32" name the same module.
std::string NormalizedName(std::string_view name)
{
    const size_t separator = name.find_last_of("\\/");
    if (separator != std::string_view::npos)
        name.remove_prefix(separator + 1);
    std::string key(name);
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which it does not allow.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    // A single trailing dot is dropped as well: "Foo.DLL", "foo." and "foo" all become "foo",
    // while "foo.drv" keeps its ending.
    if (key.ends_with(".dll"))
        key.resize(key.size() - 4);
    else if (key.ends_with("."))
        key.pop_back();
    return key;
}

HMODULE HandleOf(Module* module)
{
    return reinterpret_cast<HMODULE>(module);
}

// The program's handle, the base address Windows programs traditionally load at.
constexpr intptr_t kProgramModule = 0x400000;

} // namespace

void RegisterModule(std::string_view name, std::vector<ModuleExport> exports, bool resident)
{
    ModuleTable& table = Table();
    std::lock_guard guard(table.mutex);
    // For a new name operator[] inserts a null pointer, which is filled in next. An existing entry
    // keeps its address, so handles already given out stay valid.
    std::unique_ptr<Module>& module = table.modules[NormalizedName(name)];
    if (module == nullptr)
        module = std::make_unique<Module>();
    // A later call with resident false cannot take the flag away.
    module->resident = module->resident || resident;
    for (ModuleExport& entry : exports)
        module->exports[entry.name] = entry.function;
}

void UnregisterModuleExport(std::string_view name, std::string_view exportName)
{
    ModuleTable& table = Table();
    std::lock_guard guard(table.mutex);
    const auto found = table.modules.find(NormalizedName(name));
    if (found != table.modules.end())
        found->second->exports.erase(std::string(exportName));
}

// Destroys the Module, and its load count and resident flag with it; a later RegisterModule starts
// from a new entry. An unknown name changes nothing.
void UnregisterModule(std::string_view name)
{
    ModuleTable& table = Table();
    std::lock_guard guard(table.mutex);
    table.modules.erase(NormalizedName(name));
}

HMODULE ProgramModule()
{
    return reinterpret_cast<HMODULE>(kProgramModule);
}

} // namespace Platform

using namespace Platform;

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    if (lpLibFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ModuleTable& table = Table();
    std::lock_guard guard(table.mutex);
    Module* module = table.Find(NormalizedName(lpLibFileName));
    if (module == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++module->loadCount;
    return HandleOf(module);
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    ModuleTable& table = Table();
    std::lock_guard guard(table.mutex);
    Module* module = table.FromHandle(hLibModule);
    if (module == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Stops at 0, so a surplus FreeLibrary still returns TRUE and cannot cancel a later load.
    module->loadCount = std::max(0, module->loadCount - 1);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    ModuleTable& table = Table();
    std::lock_guard guard(table.mutex);
    Module* module = table.FromHandle(hModule);
    if (module == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An ordinal (a value below 0x10000 in place of the name) is never exported here.
    if (lpProcName == nullptr || reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    const auto found = module->exports.find(lpProcName);
    if (found == module->exports.end()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return found->second;
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    if (lpModuleName == nullptr)
        return ProgramModule();
    ModuleTable& table = Table();
    std::lock_guard guard(table.mutex);
    Module* module = table.Find(NormalizedName(lpModuleName));
    // After one LoadLibraryA and one FreeLibrary the count is back at 0, so a module that is not
    // resident is reported as absent again. This call does not raise the count itself.
    if (module == nullptr || (!module->resident && module->loadCount == 0)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return HandleOf(module);
}
