#include "Engine/Utils/TuningControl/PathResolver.h"

namespace Tuning {

const std::vector<std::string>& CPathResolver::Split(const std::string& name)
{
    m_parts.clear();
    size_t start = 0;
    for (;;) {
        const size_t dot = name.find('.', start);
        if (dot == std::string::npos) {
            m_parts.emplace_back(name, start);
            return m_parts;
        }
        m_parts.emplace_back(name, start, dot - start);
        start = dot + 1;
    }
}

CLeaf* CPathResolver::FindLeaf(const std::string& name)
{
    return m_root->FindLeafByPath(Split(name));
}

CLeaf& CPathResolver::GetLeaf(const std::string& name, bool isArray)
{
    const std::vector<std::string>& parts = Split(name);
    if (CLeaf* leaf = m_root->FindLeafByPath(parts))
        return *leaf;
    CLeafInfo info;
    info.Reset();
    info.isArray = isArray;
    return m_root->AddLeaf(parts, info, {0.0f});
}

} // namespace Tuning
