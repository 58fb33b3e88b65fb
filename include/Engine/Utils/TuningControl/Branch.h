// A branch of the tuning tree: named child branches and leaves in order of creation.
//
// Children are held in lists that never move an element, and nodes are never
// removed, so a leaf found once stays at its address for the life of the tree.
#pragma once

#include "Engine/Utils/TuningControl/Leaf.h"
#include "Engine/Utils/TuningControl/Node.h"

#include <climits>
#include <list>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Tuning {

class CBranch : public CNode {
public:
    using BranchList = std::list<std::pair<std::string, CBranch>>;
    using LeafList = std::list<std::pair<std::string, CLeaf>>;
    using Names = std::span<const std::string>;

    // What GetLineOfPath gives for a node that the editor does not show.
    static constexpr int kHiddenLine = INT_MIN;

    CBranch() = default;

    bool IsLeaf() const override { return false; }
    void SetExpanded(bool expanded) override;
    bool IsExpanded() const override;
    int GetVisibleLineCount() const override;
    CLineRef GetLine(int index, const std::string& path) override;
    void Draw(ITextCanvas& text, const CEditorLayout& layout, int line, int depth, const std::string& label,
              int selectedLine, bool details) const override;
    void WriteValues(CTuningFileWriter& file, const std::string& path) const override;
    void WriteExpanded(CTuningFileWriter& file, const std::string& path) const override;
    bool IsUnused() const override;
    bool IsVisible() const override;
    void SetUnused() override;
    void SetVisible(bool visible) override;

    CBranch* FindBranch(const std::string& name);
    CLeaf* FindLeaf(const std::string& name);
    CBranch* FindBranchByPath(Names names);
    CLeaf* FindLeafByPath(Names names);
    // Creates the branches and the leaf that are missing, then defines the leaf.
    CLeaf& AddLeaf(Names names, const CLeafInfo& info, const std::vector<float>& values);
    // Expands the child branches along names, as far as they exist.
    void ExpandPath(Names names);
    // The editor line of the node at names relative to this branch's own line.
    int GetLineOfPath(Names names, int element) const;

    // words: upper-case words; see the editor's filter.
    void ApplyFilter(Names words);
    void ClearFilterOpen();
    bool IsFilterOpen() const;
    void ClearActive();
    void SetExpandedAll(bool expanded);
    bool HasChanges() const;
    void SetRoot() { m_isRoot = true; }
    bool IsRoot() const { return m_isRoot; }

    BranchList& GetBranches() { return m_branches; }
    const BranchList& GetBranches() const { return m_branches; }
    LeafList& GetLeaves() { return m_leaves; }
    const LeafList& GetLeaves() const { return m_leaves; }

private:
    CBranch& GetOrAddBranch(const std::string& name);
    CLeaf& GetOrAddLeaf(const std::string& name);

    BranchList m_branches;
    LeafList m_leaves;
    bool m_isRoot = false;
    bool m_filterOpen = false;
};

// The path of a child: its name under the root, else parent path + "." + name.
std::string ChildPath(const std::string& parentPath, const std::string& name);

// A copy with every character upper-cased as toupper does in the default locale.
std::string ToUpperCopy(const std::string& text);

} // namespace Tuning
