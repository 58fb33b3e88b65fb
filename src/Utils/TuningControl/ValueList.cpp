/*
 * Keeps values in slots that are reused: m_count says how many are in use, and Append overwrites a
 * spare slot before the vector grows.
 */
#include "Engine/Utils/TuningControl/ValueList.h"

namespace Tuning {

void CValueList::Append(const CValue& value)
{
    if (m_count < m_slots.size())
        m_slots[m_count] = value;
    else
        m_slots.push_back(value);
    ++m_count;
}

void CValueList::Assign(const std::vector<float>& values, const CLeafInfo* info)
{
    m_count = 0;
    for (float value : values)
        Append(CValue(value, info, true));
}

void CValueList::InsertAt(size_t index, const CValue& value)
{
    Append(value);
    // Shifts from the end, so nothing is overwritten before it is copied: inserting v at 1 turns a
    // b c into a v b c.
    for (size_t i = m_count - 1; i > index; --i)
        m_slots[i] = m_slots[i - 1];
    m_slots[index] = value;
}

void CValueList::RemoveAt(size_t index)
{
    for (size_t i = index; i + 1 < m_count; ++i)
        m_slots[i] = m_slots[i + 1];
    --m_count;
}

void CValueList::SetInfo(const CLeafInfo* info)
{
    for (CValue& value : m_slots)
        value.SetInfo(info);
}

} // namespace Tuning
