/*
 * Resolves slash-separated paths in a tree of named entries, each node handling one segment and
 * passing the rest to a sub-tree. Get creates whatever is missing on the way, while Has only
 * looks. Where a path has to go through an existing entry that is not a sub-tree, Get throws
 * KeyNotFound and Has returns false.
 */
#include "Engine/Utils/Settings/Node.h"

#include "Engine/Utils/System/SystemQueries.h"

#include <string_view>

namespace {

// Only the first "/" counts: head names an entry of this node, rest a path below it.
// Views into the path: looking a setting up copies nothing.
struct SplitPath {
    std::string_view head;
    std::string_view rest;
};

SplitPath Split(std::string_view path)
{
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return {path, std::string_view()};
    // "a/b/c" gives "a" and "b/c". "a/" gives an empty rest, so it names the same entry as "a".
    return {path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

Node::Node() : m_Use64BitView(Is64BitWindows()) {}

Node::~Node() = default;

NodeValue& Node::Get(std::string_view path)
{
    const SplitPath parts = Split(path);
    auto found = m_Entries.find(parts.head);
    if (found == m_Entries.end()) {
        if (parts.rest.empty())
            return m_Entries.emplace(std::string(parts.head), NodeValue()).first->second;
        auto subTree = std::make_unique<Node>();
        // Taken before the pointer is moved into the map; the node itself stays where it is on the
        // heap.
        Node& child = *subTree;
        m_Entries.emplace(std::string(parts.head), NodeValue(std::move(subTree)));
        return child.Get(parts.rest);
    }
    if (parts.rest.empty())
        return found->second;
    Node* child = found->second.GetSubTree();
    if (!child)
        throw KeyNotFound();
    return child->Get(parts.rest);
}

NodeValue& Node::GetWithDefault(std::string_view path, std::string_view fallbackPath)
{
    // Get adds an unset entry when the path is missing, so even a lookup that ends in the fallback
    // can grow the tree.
    NodeValue& value = Get(path);
    if (value.GetKind() != NodeValue::KIND_UNSET)
        return value;
    return Get(fallbackPath);
}

bool Node::Has(std::string_view path, NodeValue::EKind kind) const
{
    const SplitPath parts = Split(path);
    auto found = m_Entries.find(parts.head);
    if (found == m_Entries.end())
        return false;
    if (parts.rest.empty())
        return found->second.GetKind() == kind;
    const Node* child = found->second.GetSubTree();
    return child && child->Has(parts.rest, kind);
}

void Node::Clear()
{
    m_Entries.clear();
}
