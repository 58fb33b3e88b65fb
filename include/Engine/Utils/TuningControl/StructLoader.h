// The tuning file's line parser: recognizes one line and turns it into changes of the
// tree through its actions.
#pragma once

#include "Engine/Utils/TuningControl/LeafInfo.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tuning {

class CBranch;

// What a loader does with parameter lines marked "#".
enum ELoadMode : int32_t {
    LOAD_SKIP_UNUSED = 0,   // parsed, not added
    LOAD_IGNORE_UNUSED = 1, // added as used parameters
    LOAD_MARK_UNUSED = 2,   // added as unused parameters
};

class CStructLoader {
public:
    explicit CStructLoader(CBranch* root);

    // true when the line is empty or is one of the kinds of lines.
    bool ParseLine(std::string_view text, int mode);
    void Reset();
    // The name parts of the last selection line read; kept across lines and loads.
    const std::vector<std::string>& GetSelection() const { return m_selection; }

    // Actions of the grammar, called in text order while a line is parsed.
    void AddNamePart(std::string_view part);
    void SetArray();
    void SetUnused();
    void AddValue(double x);
    void SetStep(double x);
    void SetMin(double x);
    void SetMax(double x);
    void SetType(std::string_view name);
    void SetPrecision(int32_t exponent);
    void SetNamedValueName(std::string_view name);
    void AddNamedValue(double x);
    void CommitLine();
    void BeginName();
    void ExpandLine();
    void SetSelection();

private:
    void ClearLineState();

    CBranch* m_root;
    int32_t m_mode = LOAD_MARK_UNUSED;
    CLeafInfo m_info;
    std::vector<float> m_values;
    std::vector<std::string> m_nameParts;
    std::string m_namedValueName;
    std::vector<std::string> m_selection;
};

// The exponent of a step as the file gives it: 0 below 1e-10, else the base-10
// logarithm truncated toward zero.
int32_t StepExponentOf(double step);

} // namespace Tuning
