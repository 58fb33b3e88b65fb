// A test hook in the file functions that change files: the runtime library's fopen,
// remove, rename and _commit, and CopyFileA and MoveFileExA. A test that simulates a
// crash in the middle of a sequence of file operations ends the process from it.
#pragma once

#include <functional>

namespace Platform {

// Called with the function's name and the (first) path before the function acts.
using FileCallHook = std::function<void(const char* function, const char* path)>;

// An empty hook (the default) is never called.
void SetFileCallHook(FileCallHook hook);
void RunFileCallHook(const char* function, const char* path);

} // namespace Platform
