// Looks tuning parameters up by dotted name.
#pragma once

#include "Engine/Utils/TuningControl/Branch.h"

#include <string>
#include <vector>

namespace Tuning {

class CPathResolver {
public:
    explicit CPathResolver(CBranch* root) : m_root(root) {}

    // name split at every "."; empty parts are kept. The list is reused by the next call.
    const std::vector<std::string>& Split(const std::string& name);
    // The leaf, or null; creates nothing.
    CLeaf* FindLeaf(const std::string& name);
    // The leaf, created with one value 0 (and the array flag given) when missing.
    CLeaf& GetLeaf(const std::string& name, bool isArray);

private:
    CBranch* m_root;
    std::vector<std::string> m_parts;
    std::vector<std::string> m_spareParts;
};

} // namespace Tuning
