/*
 * Implements one parameter of the tuning tree: a single value or an array, whose values share one
 * m_info with the step, range, type and named values. The values are given the address of m_info,
 * so it is normalized before they are assigned. SetDefinition and RemoveValue keep at least one
 * value in m_values, on which the calls to front() rely. Getters that hand out values clear the
 * unused flag, and WriteValues produces a line in the form that CLineGrammar reads.
 */
#include "Engine/Utils/TuningControl/Leaf.h"

#include "Engine/Utils/TuningControl/FileWriter.h"
#include "ValueText.h"

namespace Tuning {

int CLeaf::GetVisibleLineCount() const
{
    if (!IsVisible())
        return 0;
    if (m_info.isArray && IsExpanded())
        return 1 + static_cast<int>(m_values.size());
    return 1;
}

CLineRef CLeaf::GetLine(int index, const std::string& path)
{
    return CLineRef{this, m_info.isArray ? index - 1 : 0, path};
}

void CLeaf::SetDefinition(const CLeafInfo& info, const std::vector<float>& values)
{
    m_info = info;
    m_info.Normalize();
    // A leaf always has a value: its address is what readers keep.
    m_values.Assign(values.empty() ? std::vector<float>{0.0f} : values, &m_info);
}

void CLeaf::SetInfo(const CLeafInfo& info)
{
    m_info = info;
    m_info.Normalize();
    m_values.SetInfo(&m_info);
}

float* CLeaf::GetValueAddress()
{
    m_info.unused = false;
    return m_values.front().GetValueAddress();
}

CValue& CLeaf::GetFirstValue()
{
    m_info.unused = false;
    return m_values.front();
}

CValueList& CLeaf::GetValues()
{
    m_info.unused = false;
    return m_values;
}

std::vector<float> CLeaf::GetValueList()
{
    m_info.unused = false;
    std::vector<float> list;
    list.reserve(m_values.size());
    for (CValue& value : m_values)
        list.push_back(*value.GetValueAddress());
    return list;
}

void CLeaf::StepValue(int element, int n)
{
    CValue& value = m_values[static_cast<size_t>(element)];
    const auto& named = m_info.namedValues;
    // Without named values (SetInfo may have taken them away) the value steps as a number.
    if (value.IsNamedMode() && !named.empty()) {
        const int count = static_cast<int>(named.size());
        // The second remainder keeps the index in range for negative steps: with 3 names, index 0
        // and n = -1 give (-1 + 3) % 3 = 2, the last name.
        const int next = ((value.FindNamedIndex() + n) % count + count) % count;
        value.Set(named[static_cast<size_t>(next)].value);
        return;
    }
    value.Set(value.GetValue() + static_cast<float>(n) * PowerOfTen(m_info.stepExponent));
}

void CLeaf::ChangeStepExponent(int n)
{
    m_info.stepExponent += n;
    // An int cannot step below exponent 0, and a bool stays at 0.
    m_info.Normalize();
}

bool CLeaf::SetNamedMode(int element, bool on)
{
    return m_values[static_cast<size_t>(element)].SetNamedMode(on);
}

bool CLeaf::IsNamedMode(int element) const
{
    return m_values[static_cast<size_t>(element)].IsNamedMode();
}

void CLeaf::InsertValueAfter(int element)
{
    // Element -1, the header line, inserts at the front.
    m_values.InsertAt(static_cast<size_t>(element + 1), CValue(0.0f, &m_info, true));
}

void CLeaf::RemoveValue(int element)
{
    if (m_values.size() >= 2)
        m_values.RemoveAt(static_cast<size_t>(element));
}

bool CLeaf::HasChanges() const
{
    if (!m_visible)
        return false;
    for (const CValue& value : m_values) {
        if (value.HasChanged())
            return true;
    }
    return false;
}

void CLeaf::WriteValues(CTuningFileWriter& file, const std::string& path) const
{
    const CValue& first = m_values.front();
    std::string line;
    // An unused leaf, or one whose first value was not read, is marked with '#', which the grammar
    // turns into SetUnused.
    if (m_info.unused || !first.WasRead())
        line += '#';
    line += path;
    if (m_info.isArray)
        line += "[]";
    // The parts follow the order in which CLineGrammar::ParameterLine expects them. A float array
    // of 1 and 2 with step exponent 1 and minimum 0 becomes "A.B[] 1.0000000000; 2.0000000000
    // 10.0000000000 <0.0000000000, >".
    line += Format(" %.10f", static_cast<double>(first.GetValue()));
    for (size_t i = 1; i < m_values.size(); ++i)
        line += Format("; %.10f", static_cast<double>(m_values[i].GetValue()));
    // Exponent 0, a step of 1, is left out.
    if (m_info.stepExponent != 0)
        line += Format(" %.10f", static_cast<double>(PowerOfTen(m_info.stepExponent)));
    if (m_info.hasMinimum || m_info.hasMaximum) {
        line += " <";
        if (m_info.hasMinimum)
            line += Format("%.10f", static_cast<double>(m_info.minimum));
        line += ", ";
        if (m_info.hasMaximum)
            line += Format("%.10f", static_cast<double>(m_info.maximum));
        line += ">";
    }
    // Type and precision share one pair of brackets in the grammar, so an int or bool line carries
    // no precision.
    if (m_info.type == TYPE_FLOAT && m_info.precisionExponent != CLeafInfo::kDefaultPrecisionExponent)
        line += Format(" (%i)", m_info.precisionExponent);
    else if (m_info.type == TYPE_INT)
        line += " (int)";
    else if (m_info.type == TYPE_BOOL)
        line += " (bool)";
    for (const CNamedValue& named : m_info.namedValues)
        line += Format(" {%s = %f}", named.name.c_str(), static_cast<double>(named.value));
    line += '\n';
    file.Write(line);
}

void CLeaf::WriteExpanded(CTuningFileWriter& file, const std::string& path) const
{
    if (m_info.isArray && m_expanded)
        file.Printf("%%%s[] \n", path.c_str());
}

} // namespace Tuning
