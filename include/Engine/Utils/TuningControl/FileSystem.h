// The file operations through which the tuning tree is saved. Saving goes through this
// interface so that a failing disk can be simulated; the program uses the runtime
// library's functions.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace Tuning {

class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    // Creates or empties path for writing in text mode; null when that fails.
    virtual FILE* OpenForWriting(const std::string& path) = 0;
    // false unless all size bytes were written.
    virtual bool Write(FILE* file, const char* data, size_t size) = 0;
    // Closes file in every case; false when buffered data could not be written to the
    // disk (so that a crash right after a successful close cannot lose the text).
    virtual bool Close(FILE* file) = 0;
    virtual bool Remove(const std::string& path) = 0;
    // Never replaces an existing file.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // A copy of from under the new name to; never replaces an existing file.
    virtual bool Copy(const std::string& from, const std::string& to) = 0;
    // Puts from in the place of to in one step, replacing it: to names the old or the
    // new file at every moment, also when the program dies on the way.
    virtual bool Replace(const std::string& from, const std::string& to) = 0;
};

// The runtime library's file functions (crt::fopen, crt::rename, ...) and the system's
// CopyFileA and MoveFileExA.
class CRuntimeFileSystem : public IFileSystem {
public:
    FILE* OpenForWriting(const std::string& path) override;
    bool Write(FILE* file, const char* data, size_t size) override;
    bool Close(FILE* file) override;
    bool Remove(const std::string& path) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Copy(const std::string& from, const std::string& to) override;
    bool Replace(const std::string& from, const std::string& to) override;
};

IFileSystem& GetRuntimeFileSystem();

} // namespace Tuning
