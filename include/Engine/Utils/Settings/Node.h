// The settings tree: named, typed settings saved to and loaded from a registry key,
// one REG_SZ value per setting ("1: 0.500000", "2: -3", "3: en") and one sub key per
// sub-tree. The renderer and the settings program share their settings through it.
//
// A path names an entry in nested sub-trees with "/" between the parts
// ("Monitors/1/ModeWidth"); names compare exactly.
#pragma once

#include "Engine/Utils/Settings/NodeValue.h"
#include "Platform/Registry/Registry.h"

#include <exception>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

class Node {
public:
    // Thrown by Get when a path passes through an entry that is not a sub-tree.
    class KeyNotFound : public std::exception {
    public:
        const char* what() const noexcept override { return "Node::KeyNotFound"; }
    };

    Node();
    Node(const Node& other) = default;
    Node& operator=(const Node& other) = default;
    ~Node();

    // The entry at path, created when missing: the sub-trees on the way and an unset
    // entry at the end. Assign a NodeValue to it to set a setting.
    NodeValue& Get(std::string_view path);
    // Get (path) unless that entry is unset, else Get (fallbackPath). A missing entry at
    // path is left behind unset (Save does not write it).
    NodeValue& GetWithDefault(std::string_view path, std::string_view fallbackPath);
    // Whether the entry at path exists with that kind; creates nothing.
    bool Has(std::string_view path, NodeValue::EKind kind) const;
    // Removes every entry, freeing every sub-tree.
    void Clear();

    // Adds and overwrites values under the key; values the tree does not hold stay.
    // False at the first registry call that fails.
    bool Save(HKEY rootKey, const std::string& subKeyPath) const;
    // Merges the key into the tree: entries the key does not hold keep their values.
    // Values that are not texts of kind 1, 2 or 3 with a readable value are skipped.
    bool Load(HKEY rootKey, const std::string& subKeyPath);

    // A plain-text form of the tree: per entry the full path, the kind and the value,
    // each on its own line.
    void SaveToFile(const std::string& filePath) const;
    void WriteText(std::ostream& stream, const std::string& prefix) const;
    bool LoadFromFile(const std::string& filePath);

    bool Uses64BitView() const { return m_Use64BitView; }

private:
    REGSAM WithView(REGSAM access) const { return m_Use64BitView ? access | KEY_WOW64_64KEY : access; }
    void LoadSubKeys(HKEY key, bool& ok);
    void LoadValues(HKEY key, DWORD valueCount);

    // Transparent, so a path's parts are looked up as views.
    std::map<std::string, NodeValue, std::less<>> m_Entries;
    bool m_Use64BitView;
};
