// One entry of the settings tree: a float, an integer, a string or a sub-tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Node;

class NodeValue {
public:
    // The kind is also the digit that the entry's registry text starts with.
    enum EKind : int32_t {
        KIND_SUBTREE = 0,
        KIND_FLOAT = 1,
        KIND_INT = 2,
        KIND_STRING = 3,
        KIND_UNSET = 4, // created by a lookup and never assigned
    };

    NodeValue();
    explicit NodeValue(int value);
    explicit NodeValue(float value);
    explicit NodeValue(std::string value);
    explicit NodeValue(const char* value);
    // The entry takes the sub-tree over and frees it when it is replaced or destroyed:
    // pass a tree made with new that nothing else owns.
    explicit NodeValue(Node* subTree);
    explicit NodeValue(std::unique_ptr<Node> subTree);

    // Copies duplicate a sub-tree, so two entries never share one.
    NodeValue(const NodeValue& other);
    NodeValue& operator=(const NodeValue& other);
    NodeValue(NodeValue&& other) noexcept;
    // Assigning a new value frees the sub-tree the entry held before.
    NodeValue& operator=(NodeValue&& other) noexcept;
    ~NodeValue();

    // Each getter gives a neutral value when the kind differs: no conversion between kinds.
    EKind GetKind() const { return m_Kind; }
    int32_t GetInt() const { return m_Kind == KIND_INT ? m_IntValue : 0; }
    uint32_t GetUInt() const { return static_cast<uint32_t>(GetInt()); }
    bool GetBool() const { return m_Kind == KIND_INT && m_IntValue != 0; }
    float GetFloat() const { return m_Kind == KIND_FLOAT ? m_FloatValue : 0.0f; }
    std::string GetString() const { return m_Kind == KIND_STRING ? m_StringValue : std::string(); }
    Node* GetSubTree() const { return m_Kind == KIND_SUBTREE ? m_SubTree.get() : nullptr; }

private:
    std::unique_ptr<Node> m_SubTree;
    float m_FloatValue = 0.0f;
    int32_t m_IntValue = 0;
    std::string m_StringValue;
    EKind m_Kind = KIND_UNSET;
};
