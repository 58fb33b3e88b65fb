/*
 * Logs a value once per kind and number, under a lock, and answers the caller's fallback.
 */
#include "Platform/GL/GLUnknownValue.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

namespace Platform {

GLenum UnknownValue(const char* kind, DWORD value, GLenum fallback)
{
    static std::mutex mutex;
    // Kinds compare by text but are not copied, so `kind` must stay valid, as a literal does.
    static std::set<std::pair<std::string_view, DWORD>> logged;
    const std::lock_guard lock(mutex);
    if (logged.emplace(kind, value).second)
        std::fprintf(stderr, "GL backend: unknown %s %lu, drawn with the default\n", kind,
                     static_cast<unsigned long>(value));
    return fallback;
}

} // namespace Platform
