// A tuning parameter: its description and its values (several for an array).
#pragma once

#include "Engine/Utils/TuningControl/LeafInfo.h"
#include "Engine/Utils/TuningControl/Node.h"
#include "Engine/Utils/TuningControl/ValueList.h"
#include "Platform/D3DX9Math.h"

#include <vector>

namespace Tuning {

class CLeaf : public CNode {
public:
    CLeaf() = default;

    bool IsLeaf() const override { return true; }
    int GetVisibleLineCount() const override;
    CLineRef GetLine(int index, const std::string& path) override;
    void Draw(ITextCanvas& text, const CEditorLayout& layout, int line, int depth, const std::string& label,
              int selectedLine, bool details) const override;
    // The step and range field "(...)" from (x, y); returns its width (0 for booleans,
    // which have none). full shows the step and range instead of "..".
    int DrawDetails(ITextCanvas& text, const CEditorLayout& layout, float x, float y, const D3DXCOLOR& colour,
                    bool full) const;
    void WriteValues(CTuningFileWriter& file, const std::string& path) const override;
    void WriteExpanded(CTuningFileWriter& file, const std::string& path) const override;
    bool IsUnused() const override { return m_info.unused; }
    bool IsVisible() const override { return m_visible && !m_info.unused; }
    void SetUnused() override { m_info.unused = true; }
    void SetVisible(bool visible) override { m_visible = visible; }

    // Takes info and values as the leaf's definition. The values are written into the
    // existing slots, so addresses handed out before keep pointing at the first value.
    void SetDefinition(const CLeafInfo& info, const std::vector<float>& values);
    // Takes info and keeps the values.
    void SetInfo(const CLeafInfo& info);
    const CLeafInfo& GetInfo() const { return m_info; }
    bool IsArray() const { return m_info.isArray; }
    int32_t GetSelectedElement() const { return m_selectedElement; }
    void SetSelectedElement(int32_t element) { m_selectedElement = element; }

    // Reading marks the leaf used. The address of the first current value stays valid
    // for the life of the leaf.
    float* GetValueAddress();
    CValue& GetFirstValue();
    CValueList& GetValues();
    // The current values in order, each marked read.
    std::vector<float> GetValueList();
    // The values without marking anything read.
    const CValueList& PeekValues() const { return m_values; }
    void ClearUnused() { m_info.unused = false; }

    // Editing; element indexes are the caller's to keep valid.
    void StepValue(int element, int n);
    void ChangeStepExponent(int n);
    bool SetNamedMode(int element, bool on);
    bool IsNamedMode(int element) const;
    void InsertValueAfter(int element);
    void RemoveValue(int element);

    bool HasChanges() const;

private:
    bool m_visible = true;
    CLeafInfo m_info;
    CValueList m_values;
    int32_t m_selectedElement = 0;
};

} // namespace Tuning
