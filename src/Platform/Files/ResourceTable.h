// The table of embedded resources that the build generates for each executable.
#pragma once

#include "Platform/Types.h"

namespace Platform {

// One embedded file. A type or name is either a text (upper case) or an integer id;
// the text is null for an integer id.
struct ResourceEntry {
    const char* typeName;
    WORD typeId;
    const char* name;
    WORD nameId;
    const unsigned char* data;
    DWORD size;
};

// Entries are sorted by type, then by name: texts first in ascending order, then
// integer ids in ascending order, as Windows enumerates them.
struct ResourceTable {
    const ResourceEntry* entries;
    size_t count;
};

// Defined by the generated code of the executable; constant-initialised, so it can
// be read while static objects are constructed.
extern const ResourceTable g_ResourceTable;

} // namespace Platform
