/*
 * Implements the inner nodes of a tree of tuning parameters, which is shown as a list of lines,
 * filtered, searched by path and written to a file. GetVisibleLineCount, GetLine and GetLineOfPath
 * must walk the children in the same order, branches before leaves, and count alike, or lines and
 * parameters stop matching. Visibility is kept in the leaves and derived for branches. A branch is
 * shown open by its own m_expanded or by the m_filterOpen flags that a filter sets.
 */
#include "Engine/Utils/TuningControl/Branch.h"

#include "Engine/Utils/TuningControl/FileWriter.h"

#include <cctype>
#include <tuple>

namespace Tuning {

std::string ChildPath(const std::string& parentPath, const std::string& name)
{
    // The root has an empty path, so its children's paths start without a dot.
    return parentPath.empty() ? name : parentPath + "." + name;
}

std::string ToUpperCopy(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

void CBranch::SetExpanded(bool expanded)
{
    m_expanded = expanded;
    // Without this, a branch opened by a filter would stay open when collapsed, since IsExpanded
    // also looks at the filter flags in its subtree.
    ClearFilterOpen();
}

bool CBranch::IsExpanded() const
{
    return m_expanded || IsFilterOpen();
}

int CBranch::GetVisibleLineCount() const
{
    if (!IsVisible())
        return 0;
    if (!IsExpanded())
        return 1;
    int count = 1;
    for (const auto& [name, branch] : m_branches)
        count += branch.GetVisibleLineCount();
    for (const auto& [name, leaf] : m_leaves)
        count += leaf.GetVisibleLineCount();
    return count;
}

CLineRef CBranch::GetLine(int index, const std::string& path)
{
    if (index == 0)
        return CLineRef{this, -1, path};
    // The lines of a collapsed branch's children are not shown, so they do not exist.
    if (index < 0 || !IsExpanded())
        return CLineRef{};
    int start = 1;
    for (auto& [name, branch] : m_branches) {
        const int count = branch.GetVisibleLineCount();
        if (index < start + count)
            return branch.GetLine(index - start, ChildPath(path, name));
        start += count;
    }
    for (auto& [name, leaf] : m_leaves) {
        const int count = leaf.GetVisibleLineCount();
        if (index < start + count)
            return leaf.GetLine(index - start, ChildPath(path, name));
        start += count;
    }
    return CLineRef{};
}

void CBranch::WriteValues(CTuningFileWriter& file, const std::string& path) const
{
    for (const auto& [name, branch] : m_branches)
        branch.WriteValues(file, ChildPath(path, name));
    for (const auto& [name, leaf] : m_leaves)
        leaf.WriteValues(file, ChildPath(path, name));
}

void CBranch::WriteExpanded(CTuningFileWriter& file, const std::string& path) const
{
    // The root has no path and is not written. The line has the form "%Car.Engine", which
    // CLineGrammar::ExpansionLine reads. Branches opened only by a filter are not saved.
    if (m_expanded && !path.empty())
        file.Printf("%%%s \n", path.c_str());
    for (const auto& [name, branch] : m_branches)
        branch.WriteExpanded(file, ChildPath(path, name));
    for (const auto& [name, leaf] : m_leaves)
        leaf.WriteExpanded(file, ChildPath(path, name));
}

bool CBranch::IsUnused() const
{
    // The root never counts as unused; another branch does when nothing below it is used, so also
    // when it is empty.
    if (m_isRoot)
        return false;
    for (const auto& [name, branch] : m_branches) {
        if (!branch.IsUnused())
            return false;
    }
    for (const auto& [name, leaf] : m_leaves) {
        if (!leaf.IsUnused())
            return false;
    }
    return true;
}

bool CBranch::IsVisible() const
{
    if (m_isRoot)
        return true;
    for (const auto& [name, branch] : m_branches) {
        if (branch.IsVisible())
            return true;
    }
    for (const auto& [name, leaf] : m_leaves) {
        if (leaf.IsVisible())
            return true;
    }
    return false;
}

void CBranch::SetUnused()
{
    for (auto& [name, branch] : m_branches)
        branch.SetUnused();
    for (auto& [name, leaf] : m_leaves)
        leaf.SetUnused();
}

void CBranch::SetVisible(bool visible)
{
    for (auto& [name, branch] : m_branches)
        branch.SetVisible(visible);
    for (auto& [name, leaf] : m_leaves)
        leaf.SetVisible(visible);
}

CBranch* CBranch::FindBranch(const std::string& name)
{
    for (auto& [childName, branch] : m_branches) {
        if (childName == name)
            return &branch;
    }
    return nullptr;
}

CLeaf* CBranch::FindLeaf(const std::string& name)
{
    for (auto& [childName, leaf] : m_leaves) {
        if (childName == name)
            return &leaf;
    }
    return nullptr;
}

CBranch* CBranch::FindBranchByPath(Names names)
{
    // An empty list gives this branch itself, which FindLeafByPath relies on for a path of one
    // name.
    CBranch* branch = this;
    for (const std::string& name : names) {
        branch = branch->FindBranch(name);
        if (branch == nullptr)
            return nullptr;
    }
    return branch;
}

CLeaf* CBranch::FindLeafByPath(Names names)
{
    if (names.empty())
        return nullptr;
    CBranch* parent = FindBranchByPath(names.first(names.size() - 1));
    return parent != nullptr ? parent->FindLeaf(names.back()) : nullptr;
}

CBranch& CBranch::GetOrAddBranch(const std::string& name)
{
    if (CBranch* branch = FindBranch(name))
        return *branch;
    return m_branches
        .emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple())
        .second;
}

CLeaf& CBranch::GetOrAddLeaf(const std::string& name)
{
    if (CLeaf* leaf = FindLeaf(name))
        return *leaf;
    return m_leaves
        .emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple())
        .second;
}

CLeaf& CBranch::AddLeaf(Names names, const CLeafInfo& info, const std::vector<float>& values)
{
    // A parameter always has a name; an empty list names the leaf "" under this branch.
    static const std::string kNoName;
    CBranch* parent = this;
    // Comparing i + 1 with size() avoids size() - 1, which would wrap for an empty list. The last
    // name is left for the leaf.
    for (size_t i = 0; i + 1 < names.size(); ++i)
        parent = &parent->GetOrAddBranch(names[i]);
    CLeaf& leaf = parent->GetOrAddLeaf(names.empty() ? kNoName : names.back());
    leaf.SetDefinition(info, values);
    return leaf;
}

void CBranch::ExpandPath(Names names)
{
    CBranch* branch = this;
    for (const std::string& name : names) {
        // Stops at the first unknown name; the branches before it stay expanded.
        branch = branch->FindBranch(name);
        if (branch == nullptr)
            return;
        branch->SetExpanded(true);
    }
}

int CBranch::GetLineOfPath(Names names, int element) const
{
    if (names.empty())
        return 0;
    // sum counts the lines of earlier siblings without this branch's own line, which the + 1 below
    // adds.
    int sum = 0;
    for (const auto& [name, branch] : m_branches) {
        if (name == names.front()) {
            if (!branch.IsVisible())
                return kHiddenLine;
            return sum + 1 + branch.GetLineOfPath(names.subspan(1), element);
        }
        sum += branch.GetVisibleLineCount();
    }
    if (names.size() > 1)
        return kHiddenLine;
    for (const auto& [name, leaf] : m_leaves) {
        if (name == names.front()) {
            if (!leaf.IsVisible())
                return kHiddenLine;
            return leaf.IsArray() ? sum + 2 + element : sum + 1;
        }
        sum += leaf.GetVisibleLineCount();
    }
    return 0;
}

// Shows the leaves whose path matches the words in order and hides the others. A branch that
// matches the first word uses it up and passes on the rest; otherwise its children must match all
// the words. CAR SPEED shows Car.MaxSpeed but not a top-level CarSpeed, because a leaf can only
// take the last word. The words must be in upper case, as the names are converted before the
// comparison.
void CBranch::ApplyFilter(Names words)
{
    if (words.empty()) {
        SetVisible(true);
        return;
    }
    for (auto& [name, branch] : m_branches) {
        if (ToUpperCopy(name).find(words.front()) != std::string::npos) {
            const Names rest = words.subspan(1);
            branch.ApplyFilter(rest);
            // The child matched the last word, so its whole subtree is now visible; this branch
            // opens to show it.
            if (rest.empty())
                m_filterOpen = true;
        } else {
            branch.ApplyFilter(words);
        }
    }
    for (auto& [name, leaf] : m_leaves) {
        const bool match = words.size() == 1 && ToUpperCopy(name).find(words.front()) != std::string::npos;
        leaf.SetVisible(match);
        if (match)
            m_filterOpen = true;
    }
}

void CBranch::ClearFilterOpen()
{
    m_filterOpen = false;
    for (auto& [name, branch] : m_branches)
        branch.ClearFilterOpen();
}

bool CBranch::IsFilterOpen() const
{
    // A match deep in the tree opens its ancestors too, without touching the m_expanded that is
    // saved.
    if (m_filterOpen)
        return true;
    for (const auto& [name, branch] : m_branches) {
        if (branch.IsFilterOpen())
            return true;
    }
    return false;
}

void CBranch::ClearActive()
{
    SetActive(false);
    for (auto& [name, branch] : m_branches)
        branch.ClearActive();
    for (auto& [name, leaf] : m_leaves)
        leaf.SetActive(false);
}

void CBranch::SetExpandedAll(bool expanded)
{
    if (!m_isRoot)
        m_expanded = expanded;
    for (auto& [name, branch] : m_branches)
        branch.SetExpandedAll(expanded);
    for (auto& [name, leaf] : m_leaves)
        leaf.SetExpanded(expanded);
}

bool CBranch::HasChanges() const
{
    // Changes in hidden leaves do not count, as CLeaf::HasChanges ignores them.
    for (const auto& [name, branch] : m_branches) {
        if (branch.HasChanges())
            return true;
    }
    for (const auto& [name, leaf] : m_leaves) {
        if (leaf.HasChanges())
            return true;
    }
    return false;
}

} // namespace Tuning
