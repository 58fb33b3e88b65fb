#include "Engine/Utils/TuningControl/FileSystem.h"

#include "Platform/Files/CrtFiles.h"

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
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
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

IFileSystem& GetRuntimeFileSystem()
{
    static CRuntimeFileSystem fileSystem;
    return fileSystem;
}

} // namespace Tuning
