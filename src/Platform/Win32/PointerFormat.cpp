/*
 * Prints the address as an integer into a buffer sized for two digits per byte plus the
 * terminator.
 */
#include "Platform/Win32/PointerFormat.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace Platform {

std::string FormatPointer(const void* pointer)
{
    char text[2 * sizeof(uintptr_t) + 1];
    std::snprintf(text, sizeof text, "%08" PRIXPTR, reinterpret_cast<uintptr_t>(pointer));
    return text;
}

} // namespace Platform
