// Dynamic-link libraries: a table of stand-in modules with their exported functions.
//
// "kernel32.dll" is always present (with the exports registered for it, none at
// first); a module nobody registered is absent: LoadLibraryA answers NULL with
// ERROR_MOD_NOT_FOUND, so the system's fallbacks run. Names compare without case,
// a folder part is ignored and ".dll" is optional.
#pragma once

#include "Platform/Types.h"

#include <string>
#include <string_view>
#include <vector>

// A function of any type. Windows declares it as returning INT_PTR; "void (*)()" is
// the type compilers let programs cast to their own function type without warning
// (-Wcast-function-type), which is all code does with it.
using FARPROC = void (*)();

HMODULE LoadLibraryA(LPCSTR lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);
// NULL with ERROR_PROC_NOT_FOUND for a name (or ordinal) the module does not export.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// NULL: the program itself. A module answers only while loaded (always for kernel32).
HMODULE GetModuleHandleA(LPCSTR lpModuleName);

// The names without the A suffix, as code built for ANSI writes them.
inline HMODULE LoadLibrary(LPCSTR name)
{
    return LoadLibraryA(name);
}
inline HMODULE GetModuleHandle(LPCSTR name)
{
    return GetModuleHandleA(name);
}

namespace Platform {

struct ModuleExport {
    std::string name;
    FARPROC function;
};

// Any function pointer as GetProcAddress returns it; the caller casts it back.
template <typename Function> FARPROC ExportedFunction(Function* function)
{
    return reinterpret_cast<FARPROC>(function);
}

// Adds a stand-in module, or more exports to one. A resident module (as kernel32
// is) answers GetModuleHandleA without LoadLibraryA.
void RegisterModule(std::string_view name, std::vector<ModuleExport> exports, bool resident = false);

// Takes an export away again (tests of a system without it); RegisterModule gives
// it back.
void UnregisterModuleExport(std::string_view module, std::string_view name);

// The program's own module handle (GetModuleHandleA(NULL)).
HMODULE ProgramModule();

} // namespace Platform
