#include "support/TestData.h"

namespace TestSupport {

// The folder comes from a definition on this file alone: the other test sources are
// compiled with no absolute path on their command lines, so a clone in another folder
// finds them in the compiler cache.
const std::filesystem::path& DataFolder()
{
    static const std::filesystem::path folder = GLIMM_TEST_DATA_DIR;
    return folder;
}

} // namespace TestSupport
