/*
 * Holds one tunable number as a float, whatever the type of its leaf, and converts it to text and
 * back. Type, limits, precision and named values are read through the pointer to the leaf's info,
 * which must stay valid while the value is used. Set clamps to the limits, the constructor does
 * not. Text being typed takes precedence in GetText until ApplyTypedText reads the number from it,
 * clears it and leaves named mode.
 */
#include "Engine/Utils/TuningControl/Value.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/SaturatingCast.h"
#include "LineScanner.h"
#include "ValueText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tuning {

namespace {

constexpr float kBoolThreshold = 1e-10f;

bool IsTrue(float value)
{
    return std::fabs(value) > kBoolThreshold;
}

template <typename TNumber>
std::string_view PrintNumber(CValue::TNumberText& text, const char* format, TNumber number)
{
    const int length = std::snprintf(text.data(), text.size(), format, number);
    if (length < 0)
        return {};
    // snprintf returns the length of the full text even when it was cut, so the view is limited to
    // what was stored: 31 characters in a buffer of 32.
    return {text.data(), std::min(static_cast<size_t>(length), text.size() - 1)};
}

} // namespace

CValue::CValue(float value, const CLeafInfo* info, bool namedAllowed)
    : m_savedValue(value), m_value(value), m_info(info), m_namedAllowed(namedAllowed)
{
    m_namedMode = namedAllowed && FindNamedIndex() >= 0;
}

void CValue::Set(float x)
{
    m_value = x;
    Clamp();
}

void CValue::Clamp()
{
    if (m_info->hasMinimum)
        m_value = std::max(m_info->minimum, m_value);
    if (m_info->hasMaximum)
        m_value = std::min(m_info->maximum, m_value);
    // Comes after the limits, so a bool always ends as exactly 0 or 1; 0.3 becomes 1.
    if (m_info->type == TYPE_BOOL)
        m_value = IsTrue(m_value) ? 1.0f : 0.0f;
}

int32_t CValue::AsInt() const
{
    return SaturatingCast<int32_t>(m_value);
}

bool CValue::AsBool() const
{
    return IsTrue(m_value);
}

float* CValue::GetValueAddress()
{
    // Reads through the pointer cannot be noticed later, so handing it out already counts as a
    // read. Writes through it bypass Clamp.
    m_wasRead = true;
    return &m_value;
}

bool CValue::HasChanged() const
{
    return std::fabs(m_value - m_savedValue) > kChangeEpsilon;
}

float CValue::HalfPrecision() const
{
    return 0.5f * PowerOfTen(m_info->precisionExponent);
}

bool CValue::IsNear(float x) const
{
    // With precision exponent -1 the tolerance is 0.05: 1.04 is near 1, 1.06 is not.
    return std::fabs(m_value - x) < HalfPrecision();
}

int CValue::FindNamedIndex() const
{
    const auto& named = m_info->namedValues;
    for (size_t i = 0; i < named.size(); ++i) {
        if (IsNear(named[i].value))
            return static_cast<int>(i);
    }
    return -1;
}

bool CValue::SetNamedMode(bool on)
{
    m_namedMode = on && !m_info->namedValues.empty();
    return m_namedMode;
}

bool CValue::ApplyTypedText()
{
    if (m_typedText.empty())
        return false;
    std::string_view text = m_typedText;
    size_t begin = 0;
    while (begin < text.size() && IsWhiteSpace(text[begin]))
        ++begin;
    double number = 0.0;
    size_t end = begin + ScanReal(text.substr(begin), number);
    const bool recognized = end > begin;
    // A leading number is applied even if other text follows it; the result is then false.
    if (recognized)
        Set(static_cast<float>(number));
    while (end < text.size() && IsWhiteSpace(text[end]))
        ++end;
    const bool whole = recognized && end == text.size();
    // The local view points into this string, so it is cleared only after the last use of the
    // view.
    m_typedText.clear();
    m_namedMode = false;
    return whole;
}

std::string CValue::GetText() const
{
    TNumberText number;
    return std::string(GetText(number));
}

std::string_view CValue::GetText(TNumberText& number) const
{
    if (!m_typedText.empty())
        return m_typedText;
    if (m_namedMode) {
        // The number can change while named mode stays on, so there may be no matching name.
        const int index = FindNamedIndex();
        return index >= 0 ? std::string_view(m_info->namedValues[static_cast<size_t>(index)].name)
                          : "--Undefined--";
    }
    switch (m_info->type) {
    case TYPE_FLOAT:
        return GetPlainText(number);
    case TYPE_INT:
        return PrintNumber(number, "%i", AsInt());
    case TYPE_BOOL:
        return IsTrue(m_value) ? "true" : "false";
    }
    LogPrintf("Error in %s, line %u\n", "src\\Utils\\TuningControl", 501u);
    return {};
}

std::string CValue::GetPlainText() const
{
    TNumberText number;
    return std::string(GetPlainText(number));
}

std::string_view CValue::GetPlainText(TNumberText& number) const
{
    return PrintNumber(number, "%.10f", static_cast<double>(m_value));
}

} // namespace Tuning
