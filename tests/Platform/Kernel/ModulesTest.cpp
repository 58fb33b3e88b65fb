/*
 * Tests looking up modules and their exported functions by name. Modules are kept in a table that
 * tests can extend: registering one makes it loadable, loading gives a handle, and the handle
 * leads to its exports. kernel32 and the program itself are there without being loaded first.
 */
#include "Platform/Kernel/Modules.h"
#include "Platform/Win32/LastError.h"

#include <gtest/gtest.h>

namespace {

// Registered beside kernel32's real exports under a name of its own, so the tests
// that run after this one in the same process still see the real IsWow64Process.
BOOL FakeIsWow64Process(void*, BOOL* wow64)
{
    *wow64 = FALSE;
    return TRUE;
}

TEST(Modules, Kernel32IsPresentUnderAnySpellingOfItsName)
{
    HMODULE loaded = LoadLibraryA("kernel32.dll");
    ASSERT_NE(loaded, nullptr);
    // Letter case, a folder in front, a missing extension and a trailing dot must all lead to the
    // same handle.
    for (const char* name : {"KERNEL32.DLL", "kernel32", "C:\\Windows\\System32\\Kernel32.dll", "kernel32."})
        EXPECT_EQ(GetModuleHandleA(name), loaded) << name;
    EXPECT_EQ(GetProcAddress(loaded, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(loaded));
    EXPECT_EQ(GetModuleHandleA("kernel32"), loaded) << "kernel32 stays resident";
}

TEST(Modules, UnknownModulesAreAbsentSoFallbacksRun)
{
    for (const char* name : {"MPR.DLL", "dwmapi.dll", "nosuch"}) {
        // Clears the error first, so the code checked below must come from the failed load.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
        EXPECT_EQ(GetModuleHandleA(name), nullptr);
    }
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x1234), "x"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(Modules, RegisteredModulesExportTheirFunctions)
{
    Platform::RegisterModule("Kernel32.dll",
                             {{"FakeIsWow64Process", Platform::ExportedFunction(&FakeIsWow64Process)}});
    // The unary plus turns the lambda into a plain function pointer. This module is registered
    // without an extension but found below with one.
    Platform::RegisterModule("testmodule",
                             {{"Answer", Platform::ExportedFunction(+[]() -> int { return 42; })}});

    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // GetProcAddress returns an untyped function pointer, so this type must match the registered
    // function exactly, as nothing checks it.
    const auto isWow64 = reinterpret_cast<BOOL (*)(void*, BOOL*)>(GetProcAddress(kernel, "FakeIsWow64Process"));
    ASSERT_NE(isWow64, nullptr);
    // Starts as TRUE, so FALSE afterwards shows that the registered function really ran.
    BOOL wow64 = TRUE;
    EXPECT_TRUE(isWow64(nullptr, &wow64));
    EXPECT_FALSE(wow64);
    EXPECT_EQ(GetProcAddress(kernel, "fakeiswow64process"), nullptr) << "export names keep their case";
    // A small number in place of the name pointer is an export's ordinal, and it must be refused
    // without being read as text.
    EXPECT_EQ(GetProcAddress(kernel, reinterpret_cast<LPCSTR>(1)), nullptr) << "no ordinals";

    EXPECT_EQ(GetModuleHandleA("TestModule.dll"), nullptr) << "not loaded yet";
    HMODULE module = LoadLibraryA("TestModule.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module, kernel);
    EXPECT_EQ(GetModuleHandleA("testmodule"), module);
    const auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // GetModuleHandleA adds no reference, so this one call balances the single load and unloads
    // the module.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleA("testmodule"), nullptr) << "unloaded with its last reference";
}

TEST(Modules, NullNameIsTheProgram)
{
    EXPECT_EQ(GetModuleHandleA(nullptr), Platform::ProgramModule());
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
}

} // namespace
