// File operations shared by the Win32 file functions and the runtime-library ones.
// Paths here are native paths (already through NativePath); failures come back as
// errno values so each caller reports them its own way.
#pragma once

#include "Platform/Types.h"

#include <filesystem>

namespace Platform {

// The Win32 error code for a failed POSIX call on `path`. A missing entry is
// ERROR_FILE_NOT_FOUND when its folder exists, ERROR_PATH_NOT_FOUND otherwise.
DWORD Win32ErrorFromErrno(int error, const std::filesystem::path& path);

// FILE_ATTRIBUTE_* bits for a POSIX file mode.
DWORD FileAttributesFromMode(unsigned mode);

// Renames `from` to `to` unless `to` exists (then EEXIST, and both are left as
// they were). Files also move across file systems. Returns 0 or an errno value.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies a file's bytes and, for a new target, its permission bits. With
// `failIfExists` an existing target gives EEXIST; copying a file onto itself gives
// EBUSY instead of emptying it. Returns 0 or an errno value.
int CopyRegularFile(const std::filesystem::path& from, const std::filesystem::path& to, bool failIfExists);

} // namespace Platform
