/*
 * Keeps one process-wide hook in a function-local static, so it is constructed on first use, even
 * during static initialization.
 */
#include "Platform/Files/FileCallHook.h"

#include <utility>

namespace Platform {

namespace {

FileCallHook& Hook()
{
    static FileCallHook hook;
    return hook;
}

} // namespace

void SetFileCallHook(FileCallHook hook)
{
    Hook() = std::move(hook);
}

void RunFileCallHook(const char* function, const char* path)
{
    if (const FileCallHook& hook = Hook())
        hook(function, path != nullptr ? path : "");
}

} // namespace Platform
