/*
 * Turns lines of tuning text into leaves of the tree. ParseLine clears the line's state and runs
 * CLineGrammar with this loader as the receiver of what it finds; the name, values and limits
 * gather in members until CommitLine adds them to the tree as one leaf. Lines about opened nodes
 * and the selection use the same gathered name parts but add no leaf. The selection outlives its
 * line, so it can be fetched after loading.
 */
#include "Engine/Utils/TuningControl/StructLoader.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/TuningControl/Branch.h"
#include "LineGrammar.h"

#include <cmath>

namespace Tuning {

namespace {

constexpr double kSmallestStep = 1e-10;
// A logarithm this close to a whole number is that number. Steps are written as float
// powers of ten, so 0.1 comes back as 0.1000000015, whose logarithm is just above -1.
constexpr double kExponentTolerance = 1e-6;

std::string JoinNames(const std::vector<std::string>& parts)
{
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined += '.';
        joined += parts[i];
    }
    return joined;
}

} // namespace

// Gives the power of ten of a step, cut towards zero: 0.05 has the logarithm -1.30 and gives -1.
// The float 0.1 has a logarithm just above -1, which would be cut to 0 without the rounding to the
// near whole number. Steps below kSmallestStep, negative ones and NaN give 0; the negated
// comparison is what catches NaN.
int32_t StepExponentOf(double step)
{
    // An infinite step (a number beyond double range) has no exponent either.
    if (!(step >= kSmallestStep) || !std::isfinite(step))
        return 0;
    double exponent = std::log10(step);
    const double nearest = std::round(exponent);
    if (std::fabs(exponent - nearest) < kExponentTolerance)
        exponent = nearest;
    return static_cast<int32_t>(std::trunc(exponent));
}

CStructLoader::CStructLoader(CBranch* root) : m_root(root) {}

bool CStructLoader::ParseLine(std::string_view text, int mode)
{
    // A blank line succeeds and leaves the mode and the gathered state untouched.
    if (text.empty() || text.front() == '\n' || text.front() == '\r')
        return true;
    m_mode = mode;
    Reset();
    return CLineGrammar(text, *this).ParseLine();
}

void CStructLoader::Reset()
{
    ClearLineState();
}

void CStructLoader::ClearLineState()
{
    m_info.Reset();
    m_values.clear();
    m_nameParts.clear();
    m_info.isArray = false;
}

void CStructLoader::AddNamePart(std::string_view part)
{
    m_nameParts.emplace_back(part);
}

void CStructLoader::SetArray()
{
    m_info.isArray = true;
}

void CStructLoader::SetUnused()
{
    // In LOAD_IGNORE_UNUSED mode the mark is dropped and the parameter loads like one in use.
    if (m_mode != LOAD_IGNORE_UNUSED)
        m_info.unused = true;
}

void CStructLoader::AddValue(double x)
{
    // SetArray has to come before the second value. Without it the earlier value is dropped, so
    // "1" then "2" leaves only 2.
    if (!m_values.empty() && !m_info.isArray) {
        LogPrintf("Ошибка файла настроек: невекторный параметр содержит более одного значения.\n");
        m_values.clear();
    }
    m_values.push_back(static_cast<float>(x));
}

void CStructLoader::SetStep(double x)
{
    m_info.stepExponent = StepExponentOf(x);
}

void CStructLoader::SetMin(double x)
{
    m_info.minimum = static_cast<float>(x);
    m_info.hasMinimum = true;
}

void CStructLoader::SetMax(double x)
{
    m_info.maximum = static_cast<float>(x);
    m_info.hasMaximum = true;
}

void CStructLoader::SetType(std::string_view name)
{
    if (name == "bool") {
        m_info.type = TYPE_BOOL;
    } else if (name == "int") {
        m_info.type = TYPE_INT;
    } else if (name == "float") {
        m_info.type = TYPE_FLOAT;
    } else {
        const std::string text(name);
        LogPrintf("Ошибка файла настроек: неизвестный тип параметра: %s \n", text.c_str());
        // An unknown type is logged and treated as float, so the line can still be committed.
        m_info.type = TYPE_FLOAT;
    }
}

void CStructLoader::SetPrecision(int32_t exponent)
{
    m_info.precisionExponent = exponent;
}

void CStructLoader::SetNamedValueName(std::string_view name)
{
    // Kept until AddNamedValue pairs it with its number.
    m_namedValueName = name;
}

void CStructLoader::AddNamedValue(double x)
{
    m_info.namedValues.push_back(CNamedValue{m_namedValueName, static_cast<float>(x)});
}

void CStructLoader::CommitLine()
{
    // LOAD_SKIP_UNUSED drops lines marked unused before they reach the tree. A name that is
    // already there is only logged; its line still goes to AddLeaf.
    if (m_mode != LOAD_SKIP_UNUSED || !m_info.unused) {
        if (m_root->FindLeafByPath(m_nameParts) != nullptr)
            LogPrintf("ошибка файла настроек: неуникальное имя параметра ...%s\n",
                      JoinNames(m_nameParts).c_str());
        m_root->AddLeaf(m_nameParts, m_info, m_values);
    }
    ClearLineState();
}

void CStructLoader::BeginName()
{
    m_nameParts.clear();
    m_info.isArray = false;
}

void CStructLoader::ExpandLine()
{
    // With the array mark the path is looked up as a leaf, otherwise as a branch. A path that is
    // not in the tree is ignored.
    if (m_info.isArray) {
        if (CLeaf* leaf = m_root->FindLeafByPath(m_nameParts))
            leaf->SetExpanded(true);
        return;
    }
    if (m_nameParts.empty())
        return;
    if (CBranch* branch = m_root->FindBranchByPath(m_nameParts))
        branch->SetExpanded(true);
}

void CStructLoader::SetSelection()
{
    m_selection = m_nameParts;
}

} // namespace Tuning
