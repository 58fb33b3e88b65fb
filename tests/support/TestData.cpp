#include "support/TestData.h"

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

} // namespace TestSupport
