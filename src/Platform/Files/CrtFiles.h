// The runtime library's file functions with Windows path rules: "\" separators,
// drive letters and names in any letter case (see Platform::NativePath). Code above
// the layer opens, inspects, renames and removes files only through these; once a
// FILE* or stream is open, the standard functions (fread, fclose, ...) apply.
#pragma once

#include <cstdio>
#include <fstream>
#include <string_view>
#include <sys/stat.h>

namespace crt {

inline constexpr unsigned short _S_IFMT = 0xF000;
inline constexpr unsigned short _S_IFDIR = 0x4000;
inline constexpr unsigned short _S_IFCHR = 0x2000;
inline constexpr unsigned short _S_IFREG = 0x8000;
inline constexpr unsigned short _S_IREAD = 0x0100;
inline constexpr unsigned short _S_IWRITE = 0x0080;
inline constexpr unsigned short _S_IEXEC = 0x0040;

// The POSIX structure under the runtime library's name. It is the POSIX one because
// <sys/stat.h>, which test frameworks and libraries include, turns st_mtime and its
// siblings into macros naming its own members; st_size, st_mtime and st_mode (with
// the _S_IF* values above) read as on Windows.
struct _stat : ::stat {};

// Mode letters r, w, a, "+", "b", "t" and "x" as the runtime library takes them. A
// file read in text mode ("r" or "rt") delivers CR LF as LF; writes, "+" modes and
// binary reads pass every byte unchanged.
FILE* fopen(const char* filename, const char* mode);
int fopen_s(FILE** file, const char* filename, const char* mode);

// These return 0 on success and -1 with errno set on failure.
int _stat(const char* path, struct _stat* buffer);
// Removes a file, never a folder (EACCES).
int remove(const char* path);
// Never replaces an existing target: fails with EEXIST and leaves both files.
int rename(const char* oldName, const char* newName);
int _mkdir(const char* path);
// The descriptor of an open stream, and the runtime library's way of putting what
// was written to it on the disk (after fflush): 0, or -1 with errno set.
int _fileno(FILE* stream);
int _commit(int descriptor);
// mode: 0 exists, 2 writable, 4 readable, 6 both; anything else is EINVAL.
int _access(const char* path, int mode);

std::ifstream OpenIfstream(std::string_view path, std::ios::openmode mode = std::ios::in);
std::ofstream OpenOfstream(std::string_view path, std::ios::openmode mode = std::ios::out);
std::fstream OpenFstream(std::string_view path, std::ios::openmode mode = std::ios::in | std::ios::out);

} // namespace crt
