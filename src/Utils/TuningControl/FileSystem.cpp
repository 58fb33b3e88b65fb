/*
 * Implements the tuning file system on the C runtime and Win32, reporting failures as false or a
 * null FILE pointer.
 */
#include "Engine/Utils/TuningControl/FileSystem.h"

#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/FileSystem.h"

namespace Tuning {

FILE* CRuntimeFileSystem::OpenForWriting(const std::string& path)
{
    return crt::fopen(path.c_str(), "wt");
}

bool CRuntimeFileSystem::Write(FILE* file, const char* data, size_t size)
{
    return std::fwrite(data, 1, size, file) == size;
}

bool CRuntimeFileSystem::Close(FILE* file)
{
    // The flush must come before _commit, which writes to disk only what the runtime has already
    // handed to the system. ferror also catches an earlier failed write, and the file is closed
    // whatever the result.
    const bool flushed =
        std::fflush(file) == 0 && !std::ferror(file) && crt::_commit(crt::_fileno(file)) == 0;
    return (std::fclose(file) == 0) && flushed;
}

bool CRuntimeFileSystem::Remove(const std::string& path)
{
    return crt::remove(path.c_str()) == 0;
}

bool CRuntimeFileSystem::Rename(const std::string& from, const std::string& to)
{
    return crt::rename(from.c_str(), to.c_str()) == 0;
}

bool CRuntimeFileSystem::Copy(const std::string& from, const std::string& to)
{
    // TRUE makes the copy fail if the target exists.
    return CopyFileA(from.c_str(), to.c_str(), TRUE) != FALSE;
}

bool CRuntimeFileSystem::Replace(const std::string& from, const std::string& to)
{
    // Unlike Copy, this overwrites the target, and it returns only once the move is done on disk.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

IFileSystem& GetRuntimeFileSystem()
{
    static CRuntimeFileSystem fileSystem;
    return fileSystem;
}

} // namespace Tuning
