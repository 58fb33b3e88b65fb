// The lines of the tuning tree in the on-screen editor: a branch draws its own line and
// its children's, a leaf its name, value and details, an array leaf a header line and
// one line per element.
#include "Engine/Utils/TuningControl/TuningTreeDrawing.h"

#include "Engine/Utils/System/SaturatingCast.h"
#include "Engine/Utils/TuningControl/Branch.h"
#include "Engine/Utils/TuningControl/Leaf.h"
#include "ValueText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace Tuning {

namespace {

// Writes pieces one after the other along a line. The pieces are only read while
// added: numbers are written into buffers on the stack, so drawing allocates nothing.
class LineWriter {
public:
    // Starts the pen at x. The canvas and the layout are held by reference, so a writer must not
    // outlive the drawing call that made it.
    LineWriter(ITextCanvas& text, const CEditorLayout& layout, float x, float y)
        : m_text(text), m_layout(layout), m_end(x), m_y(y)
    {
    }

    void Add(std::string_view piece, const D3DXCOLOR& colour)
    {
        // What AddText returns is taken as the width of the piece and moves the pen, so pieces
        // have to be added from left to right.
        m_end += static_cast<float>(m_text.AddText(piece, m_end, m_y, colour, m_layout.fontScale));
    }
    // Moves the pen over text that another function has already drawn and measured, such as the
    // name from DrawNameLine or the details from DrawDetails.
    void Skip(int width) { m_end += static_cast<float>(width); }
    float End() const { return m_end; }

private:
    ITextCanvas& m_text;
    const CEditorLayout& m_layout;
    float m_end;
    float m_y;
};

// How a number of the leaf reads in its details: as a value of the leaf without
// named values would show it.
std::string_view NumberText(const CLeafInfo& info, float number, CValue::TNumberText& text)
{
    // The info is local, yet the returned view stays valid: a number is printed into the caller's
    // buffer, and the words of a bool are literals. The constructor of CValue does not clamp, so
    // the number is shown as given.
    CLeafInfo plain;
    plain.type = info.type;
    plain.precisionExponent = info.precisionExponent;
    return CValue(number, &plain, false).GetText(text);
}

const char* ExpansionPrefix(bool expanded)
{
    return expanded ? "- " : "+ ";
}

// Draws "name = value (details)" on one line. The list of values must not be empty, because its
// first element is read without a check.
void DrawPlainLeaf(const CLeaf& leaf, ITextCanvas& text, const CEditorLayout& layout, int line, int depth,
                   const std::string& label, int selectedLine, bool details)
{
    // The single value of a plain leaf counts as element 0. The header of an array leaf is element
    // -1 instead, see DrawArrayHeader.
    const bool highlighted = leaf.IsActive() && leaf.GetSelectedElement() == 0;
    const float x = static_cast<float>(GetLineX(layout, depth));
    const float y = static_cast<float>(GetLineY(text, layout, line, selectedLine));
    LineWriter writer(text, layout, x, y);
    // DrawNameLine works out the same x and y from line and depth and returns the width it used,
    // so the pen continues right behind the name.
    writer.Skip(DrawNameLine(text, layout, line, depth, {}, label,
                             GetLineColour(layout.leaves, layout, highlighted), selectedLine));
    writer.Add(" = ", GetLineColour(layout.leaves, layout, highlighted));
    CValue::TNumberText number;
    writer.Add(leaf.PeekValues().front().GetText(number), GetLineColour(layout.values, layout, highlighted));
    writer.Add(" ", layout.leaves);
    // Only the highlighted line can show its step and range, and only while details is set. Other
    // lines get the short "(..)", or nothing for a bool.
    writer.Skip(leaf.DrawDetails(text, layout, writer.End(), y,
                                 GetLineColour(layout.details, layout, highlighted), details && highlighted));
    // The right edge is known only after the last piece, so the rectangle is requested at the end.
    DrawLineBackground(text, layout, x, y, writer.End());
}

void DrawArrayHeader(const CLeaf& leaf, ITextCanvas& text, const CEditorLayout& layout, int line, int depth,
                     const std::string& label, int selectedLine, bool details)
{
    // Element -1 means that the header itself is selected and not one of the elements, which count
    // from 0.
    const bool highlighted = leaf.IsActive() && leaf.GetSelectedElement() == -1;
    const float x = static_cast<float>(GetLineX(layout, depth));
    const float y = static_cast<float>(GetLineY(text, layout, line, selectedLine));
    LineWriter writer(text, layout, x, y);
    writer.Skip(DrawNameLine(text, layout, line, depth, ExpansionPrefix(leaf.IsExpanded()), label,
                             GetLineColour(layout.leaves, layout, highlighted), selectedLine));
    writer.Add(" ", layout.leaves);
    writer.Skip(leaf.DrawDetails(text, layout, writer.End(), y,
                                 GetLineColour(layout.details, layout, highlighted), details && highlighted));
    DrawLineBackground(text, layout, x, y, writer.End());
}

// Draws the elements below the header, one tab further in than the leaf's name. The caller checks
// that the leaf is expanded.
void DrawArrayElements(const CLeaf& leaf, ITextCanvas& text, const CEditorLayout& layout, int line, int depth,
                       int selectedLine)
{
    const float x = static_cast<float>(GetLineX(layout, depth) + layout.tabShift);
    const float lineHeight = GetLineHeight(text, layout);
    // Each element sits one line height below the previous line, in whole pixels.
    int y = GetLineY(text, layout, line, selectedLine);
    const CValueList& values = leaf.PeekValues();
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        // Moves on before the window test, so that skipped elements still take up their height.
        // Because each step is converted to whole pixels, y can drift from what GetLineY gives for
        // the same line when the line height has a fraction.
        y = SaturatingCast<int32_t>(static_cast<float>(y) + lineHeight);
        const int elementLine = line + 1 + i;
        if (!IsLineInWindow(layout, elementLine, selectedLine))
            continue;
        const bool highlighted = leaf.IsActive() && leaf.GetSelectedElement() == i;
        const D3DXCOLOR colour = GetLineColour(layout.leaves, layout, highlighted);
        LineWriter writer(text, layout, x, static_cast<float>(y));
        writer.Add("[", colour);
        char index[16];
        // Sixteen bytes hold any 32-bit index with its terminator. A negative result, which means
        // failure, becomes an empty piece below instead of a huge length.
        const int indexLength = std::snprintf(index, sizeof(index), "%i", i);
        writer.Add(std::string_view(index, static_cast<size_t>(std::max(indexLength, 0))), colour);
        writer.Add("] = ", colour);
        CValue::TNumberText number;
        writer.Add(values[static_cast<size_t>(i)].GetText(number),
                   GetLineColour(layout.values, layout, highlighted));
        DrawLineBackground(text, layout, x, static_cast<float>(y), writer.End());
    }
}

} // namespace

// Brightens the role's colour for the highlighted line by adding activeAdd to each channel, capped
// at 1: red 0.75 plus 0.5 gives 1.0, not 1.25. A highlighted colour is fully opaque, while a plain
// one keeps the alpha of its role.
D3DXCOLOR GetLineColour(const D3DXCOLOR& role, const CEditorLayout& layout, bool highlighted)
{
    if (!highlighted)
        return role;
    const D3DXCOLOR& add = layout.activeAdd;
    return D3DXCOLOR(std::min(role.r + add.r, 1.0f), std::min(role.g + add.g, 1.0f),
                     std::min(role.b + add.b, 1.0f), 1.0f);
}

float GetLineHeight(const ITextCanvas& text, const CEditorLayout& layout)
{
    return static_cast<float>(text.GetLineHeight()) * layout.fontScale;
}

bool IsLineInWindow(const CEditorLayout& layout, int line, int selectedLine)
{
    return std::abs(static_cast<long long>(line) - selectedLine) <= layout.showedParametersDispl;
}

int GetLineX(const CEditorLayout& layout, int depth)
{
    return SaturatingCast<int32_t>(layout.posX + static_cast<float>(layout.tabShift * depth));
}

int GetLineY(const ITextCanvas& text, const CEditorLayout& layout, int line, int selectedLine)
{
    const long long offset = (static_cast<long long>(line) - selectedLine) * text.GetLineHeight();
    return SaturatingCast<int32_t>(layout.posY + static_cast<float>(offset) * layout.fontScale);
}

void DrawLineBackground(ITextCanvas& text, const CEditorLayout& layout, float left, float top, float right)
{
    if (!layout.enableBackground)
        return;
    // One line high, then widened on all four sides by the background margins. The casts saturate,
    // so far-off positions stay within the range of an int.
    const float bottom = top + GetLineHeight(text, layout);
    text.DrawRect(SaturatingCast<int32_t>(left - layout.backgroundDisplX),
                  SaturatingCast<int32_t>(top - layout.backgroundDisplY),
                  SaturatingCast<int32_t>(right + layout.backgroundDisplX),
                  SaturatingCast<int32_t>(bottom + layout.backgroundDisplY), layout.background);
}

// Returns the width of prefix and name together, measured from the line's x, so that a caller can
// go on writing behind them. It does not test the window; the callers do that first.
int DrawNameLine(ITextCanvas& text, const CEditorLayout& layout, int line, int depth, std::string_view prefix,
                 std::string_view name, const D3DXCOLOR& colour, int selectedLine)
{
    const float x = static_cast<float>(GetLineX(layout, depth));
    const float y = static_cast<float>(GetLineY(text, layout, line, selectedLine));
    LineWriter writer(text, layout, x, y);
    // A leaf's name line has no prefix; an empty piece would add nothing to see.
    if (!prefix.empty())
        writer.Add(prefix, colour);
    writer.Add(name, colour);
    DrawLineBackground(text, layout, x, y, writer.End());
    return SaturatingCast<int32_t>(writer.End() - x);
}

// Draws the branch on the given line and its children on the lines after it, child branches before
// leaves. A hidden branch draws nothing, and a collapsed one only its own line.
void CBranch::Draw(ITextCanvas& text, const CEditorLayout& layout, int line, int depth,
                   const std::string& label, int selectedLine, bool details) const
{
    if (!IsVisible())
        return;
    // Only the branch's own line depends on this test. Its children may reach into the window even
    // when the branch has scrolled out above it.
    if (IsLineInWindow(layout, line, selectedLine)) {
        DrawNameLine(text, layout, line, depth, ExpansionPrefix(IsExpanded()), label,
                     GetLineColour(layout.branches, layout, m_active), selectedLine);
    }
    if (!IsExpanded())
        return;
    // Children wholly above the window are only counted; the walk stops below it.
    const long long lastDrawn = static_cast<long long>(selectedLine) + layout.showedParametersDispl;
    const long long firstDrawn = static_cast<long long>(selectedLine) - layout.showedParametersDispl;
    int childLine = line + 1;
    const auto drawChild = [&](const std::string& name, const CNode& child) {
        // False ends the whole walk: line numbers only grow, so all later children would lie below
        // the window too.
        if (childLine > lastDrawn)
            return false;
        const int count = child.GetVisibleLineCount();
        // A child's last line is childLine + count - 1: one that starts at 5 with 4 lines ends at
        // 8 and is drawn if the window starts at 8 or earlier. Lines of it outside the window are
        // left out by its own Draw.
        if (count > 0 && static_cast<long long>(childLine) + count - 1 >= firstDrawn)
            child.Draw(text, layout, childLine, depth + 1, name, selectedLine, details);
        // Skipped children advance the count as well. The count has to agree with the lines that
        // the child's Draw uses, or the siblings after it would land on wrong lines.
        childLine += count;
        return true;
    };
    for (const auto& [name, branch] : m_branches) {
        if (!drawChild(name, branch))
            return;
    }
    for (const auto& [name, leaf] : m_leaves) {
        if (!drawChild(name, leaf))
            return;
    }
}

void CLeaf::Draw(ITextCanvas& text, const CEditorLayout& layout, int line, int depth,
                 const std::string& label, int selectedLine, bool details) const
{
    if (!IsVisible())
        return;
    if (!m_info.isArray) {
        if (IsLineInWindow(layout, line, selectedLine))
            DrawPlainLeaf(*this, text, layout, line, depth, label, selectedLine, details);
        return;
    }
    // Header and elements are tested separately, so the elements of a long array still show when
    // its header is outside the window.
    if (IsLineInWindow(layout, line, selectedLine))
        DrawArrayHeader(*this, text, layout, line, depth, label, selectedLine, details);
    if (IsExpanded())
        DrawArrayElements(*this, text, layout, line, depth, selectedLine);
}

// Writes the step and, if there is one, the range, and returns the width used. An int leaf with
// step exponent 1, minimum 0 and no maximum reads "(10 [0 - ..])".
int CLeaf::DrawDetails(ITextCanvas& text, const CEditorLayout& layout, float x, float y,
                       const D3DXCOLOR& colour, bool full) const
{
    if (m_info.type == TYPE_BOOL)
        return 0;
    LineWriter writer(text, layout, x, y);
    writer.Add("(", colour);
    if (!full) {
        writer.Add("..", colour);
    } else {
        // One buffer serves all the numbers: each piece is handed to the canvas before the next
        // NumberText overwrites it.
        CValue::TNumberText number;
        writer.Add(NumberText(m_info, PowerOfTen(m_info.stepExponent), number), colour);
        if (m_info.hasMinimum || m_info.hasMaximum) {
            writer.Add(" [", colour);
            writer.Add(m_info.hasMinimum ? NumberText(m_info, m_info.minimum, number) : "..", colour);
            writer.Add(" - ", colour);
            writer.Add(m_info.hasMaximum ? NumberText(m_info, m_info.maximum, number) : "..", colour);
            writer.Add("]", colour);
        }
    }
    writer.Add(")", colour);
    return SaturatingCast<int32_t>(writer.End() - x);
}

} // namespace Tuning
