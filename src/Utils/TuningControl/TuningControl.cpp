// Construction, lookups by name and the editor's selection.
#include "Engine/Utils/TuningControl/TuningControl.h"

// The loader and the resolver get the address of the same m_root, so parameters read from text and
// those created by lookups share one tree.
TuningControl::TuningControl()
    : m_loader(std::make_unique<CStructLoader>(&m_root)),
      m_resolver(std::make_unique<CPathResolver>(&m_root)), m_fileSystem(&Tuning::GetRuntimeFileSystem())
{
    m_root.SetRoot();
}

TuningControl::~TuningControl() = default;

// A missing parameter is created with the single value 0, so the methods built on this one change
// the tree even when they only read.
TuningControl::CLeaf& TuningControl::GetLeaf(const std::string& name, bool isArray)
{
    return m_resolver->GetLeaf(name, isArray);
}

bool TuningControl::HasParameter(const std::string& name)
{
    // Looks without creating, which lets GetValue tell a missing parameter from one that holds 0.
    return m_resolver->FindLeaf(name) != nullptr;
}

float* TuningControl::GetValuePtr(const std::string& name)
{
    return GetLeaf(name).GetValueAddress();
}

float* TuningControl::GetValue(const std::string& name, float defaultValue)
{
    // The default is stored only when the parameter is missing; a value already loaded wins.
    if (!HasParameter(name))
        *GetLeaf(name).GetValueAddress() = defaultValue;
    return GetLeaf(name).GetValueAddress();
}

TuningControl::CValue* TuningControl::GetValueEntry(const std::string& name, float defaultValue)
{
    if (!HasParameter(name))
        *GetLeaf(name).GetValueAddress() = defaultValue;
    return &GetLeaf(name).GetFirstValue();
}

void TuningControl::GetValues(const std::string& name, std::vector<float>& values)
{
    values = GetLeaf(name, true).GetValueList();
}

float TuningControl::ReadValue(const std::string& name)
{
    return *GetLeaf(name).GetValueAddress();
}

void TuningControl::SelectLine(int delta)
{
    m_root.ClearActive();
    const long long last = m_root.GetVisibleLineCount() - 1;
    long long line = static_cast<long long>(m_selectedLine) + delta;
    if (line >= last)
        line = last;
    if (line < 0)
        line = 0;
    m_selectedLine = static_cast<int>(line);
    CLineRef ref = m_root.GetLine(m_selectedLine, std::string());
    m_selectedNode = ref.node;
    m_selectedElement = ref.element;
    m_selectedPath = std::move(ref.path);
    if (m_selectedNode == nullptr)
        return;
    m_selectedNode->SetActive(true);
    if (m_selectedNode->IsLeaf())
        static_cast<CLeaf*>(m_selectedNode)->SetSelectedElement(m_selectedElement);
}

void TuningControl::SelectByPath(const std::vector<std::string>& parts, int element)
{
    if (!parts.empty()) {
        const CBranch::Names names(parts);
        // The branches above the node are opened first, as its line number depends on what is
        // visible. The test for an empty path also keeps size() - 1 from wrapping around.
        m_root.ExpandPath(names.first(names.size() - 1));
        m_selectedLine = m_root.GetLineOfPath(names, element);
    }
    SelectLine(0);
}
