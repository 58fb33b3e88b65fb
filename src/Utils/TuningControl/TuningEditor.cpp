// The on-screen editor's keys: moving the selection, opening branches, stepping and
// typing values, named values, array elements, the name filter and hiding parameters.
#include "Engine/Utils/TuningControl/TuningControl.h"

#include "Engine/Utils/TuningControl/EditorSwitches.h"
#include "Platform/Windows/Keyboard.h"

namespace {

constexpr const char* kEnableBackgroundName = "Tuning.EnableBackground";

bool IsAsciiLetterOrDigit(uint32_t key)
{
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

bool IsHeld(int virtualKey)
{
    // GetKeyState sets the top bit of its signed 16-bit result while the key is down, which makes
    // it negative.
    return GetKeyState(virtualKey) < 0;
}

} // namespace

void TuningControl::OnKeyDown(uint32_t virtualKey)
{
    // While the editor is not drawn, only X gets through, since it is the key that turns the
    // drawing back on.
    if (*GetLeaf(Tuning::kEnableDrawName).GetValueAddress() == 0.0f && virtualKey != 'X')
        return;
    // Control is tested before Shift, so with both held the key goes to the filter.
    if (IsHeld(VK_CONTROL))
        OnFilterKey(virtualKey);
    else if (IsHeld(VK_SHIFT))
        OnShiftKey(virtualKey);
    else
        OnEditKey(virtualKey);
}

// With Control the key types into the filter: letters and digits as their codes, "."
// and "_" from the period and minus keys.
void TuningControl::OnFilterKey(uint32_t virtualKey)
{
    char c;
    if (IsAsciiLetterOrDigit(virtualKey))
        c = static_cast<char>(virtualKey);
    else if (virtualKey == VK_OEM_PERIOD)
        c = '.';
    else if (virtualKey == VK_OEM_MINUS)
        c = '_';
    else
        return;
    m_filter.AppendChar(c);
    // Typing keeps the line number and only fits it to the lines now visible, whereas Backspace
    // and Delete go back to the same path.
    SelectLine(0);
}

// Shift+Delete removes the selected array element, or hides the selected line's
// parameters until the program reads them again.
void TuningControl::OnShiftKey(uint32_t virtualKey)
{
    if (virtualKey != VK_DELETE || m_selectedNode == nullptr)
        return;
    // On an array's own line no element is selected, so this is null and the whole array is hidden
    // instead of losing a value.
    CLeaf* leaf = GetSelectedValueLeaf();
    if (leaf != nullptr && leaf->IsArray()) {
        leaf->RemoveValue(m_selectedElement);
        ReportChange();
    } else {
        m_selectedNode->SetUnused();
    }
    SelectLine(0);
}

// leaf is set for any selected leaf, valueLeaf only when one of its values is selected. On an
// array's own line, where the element is -1, leaf alone is set, so keys that change a value do
// nothing there.
void TuningControl::OnEditKey(uint32_t virtualKey)
{
    CLeaf* leaf = GetSelectedLeaf();
    CLeaf* valueLeaf = GetSelectedValueLeaf();
    switch (virtualKey) {
    case 'A':
        SelectLine(1);
        break;
    case 'Q':
        SelectLine(-1);
        break;
    case VK_TAB:
        // Tab works on lines that can open: branches and an array's own line. Single values and
        // array elements are left alone.
        if (m_selectedNode != nullptr && (leaf == nullptr || (leaf->IsArray() && m_selectedElement == -1))) {
            m_selectedNode->SetExpanded(!m_selectedNode->IsExpanded());
            SelectLine(0);
        }
        break;
    case VK_F5:
        ExpandAll(true);
        break;
    case VK_F6:
        ExpandAll(false);
        break;
    case 'I':
        m_showDetails = !m_showDetails;
        break;
    case 'W':
    case 'S':
        if (valueLeaf != nullptr) {
            valueLeaf->StepValue(m_selectedElement, virtualKey == 'W' ? 1 : -1);
            ReportChange();
        }
        break;
    case 'E':
    case 'D':
        // The step belongs to the whole leaf, so this also works on an array's own line.
        if (leaf != nullptr)
            leaf->ChangeStepExponent(virtualKey == 'E' ? 1 : -1);
        break;
    case 'N':
        if (valueLeaf != nullptr) {
            valueLeaf->SetNamedMode(m_selectedElement, !valueLeaf->IsNamedMode(m_selectedElement));
            ReportChange();
        }
        break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        TypeChar('-');
        break;
    case VK_OEM_PERIOD:
        TypeChar('.');
        break;
    case VK_RETURN:
        if (valueLeaf != nullptr) {
            valueLeaf->ClearUnused();
            // The cast is valid because valueLeaf is null for a negative element.
            valueLeaf->GetValues()[static_cast<size_t>(m_selectedElement)].ApplyTypedText();
            ReportChange();
        }
        break;
    case VK_ADD:
        // Only an open array takes a new element; afterwards the selection moves one line down.
        if (leaf != nullptr && leaf->IsArray() && leaf->IsExpanded()) {
            leaf->InsertValueAfter(m_selectedElement);
            ReportChange();
            SelectLine(1);
        }
        break;
    case VK_DELETE:
        m_filter.Clear();
        ReselectCurrentPath();
        break;
    case VK_BACK:
        m_filter.Backspace();
        ReselectCurrentPath();
        break;
    case 'X':
        // X reports the change to the handlers, while Z below only stores the new value.
        ToggleParameter(Tuning::kEnableDrawName, true);
        break;
    case 'Z':
        ToggleParameter(kEnableBackgroundName, false);
        break;
    default:
        if (virtualKey >= '0' && virtualKey <= '9')
            TypeChar(static_cast<char>(virtualKey));
        break;
    }
}

TuningControl::CLeaf* TuningControl::GetSelectedLeaf() const
{
    if (m_selectedNode == nullptr || !m_selectedNode->IsLeaf())
        return nullptr;
    return static_cast<CLeaf*>(m_selectedNode);
}

TuningControl::CLeaf* TuningControl::GetSelectedValueLeaf() const
{
    // A result other than null guarantees an element of 0 or more, which callers rely on when they
    // use m_selectedElement as an index.
    return m_selectedElement >= 0 ? GetSelectedLeaf() : nullptr;
}

// Typed characters wait in the value's text until Enter applies them.
void TuningControl::TypeChar(char c)
{
    CLeaf* leaf = GetSelectedValueLeaf();
    if (leaf == nullptr)
        return;
    // Typing into a parameter marked unused brings it back into use, even before Enter applies the
    // text.
    leaf->ClearUnused();
    leaf->GetValues()[static_cast<size_t>(m_selectedElement)].AppendChar(c);
}

// An array reports its first value, whichever element changed.
void TuningControl::ReportChange()
{
    CLeaf* leaf = GetSelectedLeaf();
    if (leaf == nullptr)
        return;
    // Runs before the handlers, so they already find the edited parameter marked as used.
    leaf->ClearUnused();
    NotifyChange(m_selectedPath, leaf->PeekValues().front().GetValue());
}

// After the filter changed: the same node again, with the branches on its way open.
void TuningControl::ReselectCurrentPath()
{
    // Split returns a buffer that the resolver reuses for its next lookup, so the parts are copied
    // here and not held by reference.
    const std::vector<std::string> parts = m_resolver->Split(m_selectedPath);
    SelectByPath(parts, m_selectedElement);
}

// Any value other than 0 counts as on: 0.5 becomes 0, and the next call makes it 1.
void TuningControl::ToggleParameter(const std::string& name, bool report)
{
    float* value = GetValuePtr(name);
    *value = *value == 0.0f ? 1.0f : 0.0f;
    if (report)
        NotifyChange(name, *value);
}

void TuningControl::ExpandAll(bool expand)
{
    m_root.SetExpandedAll(expand);
    // Opening or closing everything renumbers the lines, so the old number would point at an
    // unrelated one; the selection restarts at the top.
    m_selectedLine = 0;
    SelectLine(0);
}

bool TuningControl::IsEditorEnabled()
{
    // The lookup creates a missing switch with 0, so the editor is off until something sets a
    // positive value.
    return *GetValuePtr(Tuning::kEnableControlName) > 0.0f;
}

// False can mean that the editor is off, that nothing changed or that saving failed; the caller
// cannot tell these apart.
bool TuningControl::SaveOnEscape(const std::string& path)
{
    if (!IsEditorEnabled() || !m_root.HasChanges())
        return false;
    return Save(path);
}
