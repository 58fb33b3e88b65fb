/*
 * Holds one setting as a number, a string or an owned sub-tree, with m_Kind telling which member
 * counts. Copying gives the new value a Node of its own, while moving hands the existing one over.
 */
#include "Engine/Utils/Settings/NodeValue.h"

#include "Engine/Utils/Settings/Node.h"

#include <utility>

NodeValue::NodeValue() = default;

NodeValue::NodeValue(int value) : m_IntValue(value), m_Kind(KIND_INT) {}

NodeValue::NodeValue(float value) : m_FloatValue(value), m_Kind(KIND_FLOAT) {}

NodeValue::NodeValue(std::string value) : m_StringValue(std::move(value)), m_Kind(KIND_STRING) {}

// Null becomes an empty string that still has the string kind, not an unset value.
NodeValue::NodeValue(const char* value) : m_StringValue(value ? value : ""), m_Kind(KIND_STRING) {}

// Takes ownership, so the caller must not delete the node afterwards.
NodeValue::NodeValue(Node* subTree) : NodeValue(std::unique_ptr<Node>(subTree)) {}

NodeValue::NodeValue(std::unique_ptr<Node> subTree) : m_SubTree(std::move(subTree)), m_Kind(KIND_SUBTREE) {}

NodeValue::NodeValue(const NodeValue& other)
    : m_SubTree(other.m_SubTree ? std::make_unique<Node>(*other.m_SubTree) : nullptr),
      m_FloatValue(other.m_FloatValue), m_IntValue(other.m_IntValue), m_StringValue(other.m_StringValue),
      m_Kind(other.m_Kind)
{
}

NodeValue& NodeValue::operator=(const NodeValue& other)
{
    // The copy is complete before the old content goes, so other may lie inside this value's own
    // sub-tree.
    if (this != &other)
        *this = NodeValue(other);
    return *this;
}

NodeValue::NodeValue(NodeValue&& other) noexcept = default;

NodeValue& NodeValue::operator=(NodeValue&& other) noexcept
{
    if (this == &other)
        return *this;
    // The old sub-tree goes only after the new value is in place: the new value may be
    // an entry of that very sub-tree.
    std::unique_ptr<Node> former = std::move(m_SubTree);
    m_SubTree = std::move(other.m_SubTree);
    m_FloatValue = other.m_FloatValue;
    m_IntValue = other.m_IntValue;
    m_StringValue = std::move(other.m_StringValue);
    // The source keeps its kind: a moved-from sub-tree value still says KIND_SUBTREE but holds no
    // node.
    m_Kind = other.m_Kind;
    return *this;
}

NodeValue::~NodeValue() = default;
