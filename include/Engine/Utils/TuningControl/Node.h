// The base of the tuning tree's branches and leaves, and the reference to one line
// of the editor's list.
#pragma once

#include <cstdint>
#include <string>

namespace Tuning {

class CNode;
class CTuningFileWriter;
class ITextCanvas;
struct CEditorLayout;

// One line of the editor: a node, and for an array leaf which element (-1 = its header).
struct CLineRef {
    CNode* node = nullptr;
    int32_t element = 0;
    std::string path;
};

class CNode {
public:
    virtual bool IsLeaf() const = 0;
    virtual void SetExpanded(bool expanded) { m_expanded = expanded; }
    virtual bool IsExpanded() const { return m_expanded; }
    virtual int GetVisibleLineCount() const = 0;
    virtual CLineRef GetLine(int index, const std::string& path) = 0;
    // Draws the node's lines that lie within the layout's window around selectedLine;
    // line is the node's own line number, label the text shown as its name.
    virtual void Draw(ITextCanvas& text, const CEditorLayout& layout, int line, int depth,
                      const std::string& label, int selectedLine, bool details) const = 0;
    // The parameter lines of the tuning file.
    virtual void WriteValues(CTuningFileWriter& file, const std::string& path) const = 0;
    // The "%" lines of the tuning file.
    virtual void WriteExpanded(CTuningFileWriter& file, const std::string& path) const = 0;
    virtual bool IsUnused() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetUnused() = 0;
    virtual void SetVisible(bool visible) = 0;

    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }

protected:
    CNode() = default;
    // Nodes live by value in their parent's lists and are never deleted through a base pointer.
    ~CNode() = default;
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    bool m_expanded = false;
    bool m_active = false;
};

} // namespace Tuning
