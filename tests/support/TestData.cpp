#include "support/TestData.h"

#include "Platform/Files/Resources.h"

#include <fstream>

namespace TestSupport {

// The folder comes from a definition on this file alone, so the other test sources
// are compiled with the same command line in every clone of the repository.
const std::filesystem::path& DataFolder()
{
    static const std::filesystem::path folder = GLIMM_TEST_DATA_DIR;
    return folder;
}

const std::filesystem::path& BuildFolder()
{
    static const std::filesystem::path folder = GLIMM_TEST_BINARY_DIR;
    return folder;
}

bool WriteResourceToFile(const char* name, const std::filesystem::path& path)
{
    const HRSRC resource = FindResourceA(nullptr, name, RT_RCDATA);
    if (resource == nullptr)
        return false;
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    std::ofstream out(path, std::ios::binary);
    out.write(bytes, static_cast<std::streamsize>(SizeofResource(nullptr, resource)));
    return static_cast<bool>(out);
}

} // namespace TestSupport
