#include "Engine/Utils/TuningControl/PathResolver.h"

namespace Tuning {

const std::vector<std::string>& CPathResolver::Split(const std::string& name)
{
    // Parameters are looked up every frame: the parts' strings are reused, and the
    // parts a shorter path leaves over wait in m_spareParts with their capacity.
    size_t count = 0;
    size_t start = 0;
    for (;;) {
        const size_t dot = name.find('.', start);
        const size_t length = dot == std::string::npos ? std::string::npos : dot - start;
        if (count == m_parts.size()) {
            m_parts.emplace_back();
            if (!m_spareParts.empty()) {
                m_parts.back() = std::move(m_spareParts.back());
                m_spareParts.pop_back();
            }
        }
        m_parts[count++].assign(name, start, length);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    while (m_parts.size() > count) {
        m_spareParts.push_back(std::move(m_parts.back()));
        m_parts.pop_back();
    }
    return m_parts;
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
