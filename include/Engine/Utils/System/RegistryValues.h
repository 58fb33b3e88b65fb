// Reading and writing single registry values. Every function returns S_OK or E_FAIL
// and closes every key it opened. With use64BitView, KEY_WOW64_64KEY is added to the
// access rights when Is64BitWindows () is true.
#pragma once

#include "Platform/Registry/Registry.h"

#include <string>

// The value must exist and be REG_DWORD.
HRESULT ReadRegistryDword(HKEY root, const char* subKey, const char* valueName, DWORD& value,
                          bool use64BitView);
// The renderer's form: under HKEY_LOCAL_MACHINE with the 64-bit view.
HRESULT ReadRegistryDword(const char* subKey, const char* valueName, DWORD& value);

// The value must exist and be REG_SZ. The text ends at the first zero byte or at the
// end of the stored data, whichever comes first (texts are stored without their
// terminating zero). A value of size 0 leaves text unchanged and gives S_OK.
HRESULT ReadRegistryString(HKEY root, const char* subKey, const char* valueName, std::string& text,
                           bool use64BitView);

// Creates the key when needed and stores text as REG_SZ of exactly its length: no
// terminating zero is stored, as the settings program expects.
HRESULT WriteRegistryString(HKEY root, const char* subKey, const char* valueName, const std::string& text,
                            bool use64BitView);

HRESULT DeleteRegistryValue(HKEY root, const char* subKey, const char* valueName, bool use64BitView);
