/*
 * Fills the editor's colours, position and other layout settings from the tuning parameters under
 * a prefix. Load copies the values, so a later change to a parameter shows only after another
 * Load. Missing parameters are created as they are read, so reordering the reads changes the order
 * of creation.
 */
#include "Engine/Utils/TuningControl/EditorLayout.h"

#include "Engine/Utils/System/SaturatingCast.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "ValueText.h"

namespace Tuning {

namespace {

float Read(TuningControl& tuning, const std::string& name)
{
    // GetValueAddress also marks the leaf as used, so CLeaf::WriteValues does not put a '#' before
    // it for being unused.
    return *tuning.GetLeaf(name).GetValueAddress();
}

// Blue first: missing components are created in the order blue, green, red.
D3DXCOLOR ReadColour(TuningControl& tuning, const std::string& name)
{
    // Separate statements fix the order; function arguments could be evaluated in any order.
    const float blue = Read(tuning, name + ".b");
    const float green = Read(tuning, name + ".g");
    const float red = Read(tuning, name + ".r");
    return D3DXCOLOR(red, green, blue, 1.0f);
}

} // namespace

void CEditorLayout::Load(TuningControl& tuning, const std::string& prefix)
{
    activeAdd = ReadColour(tuning, prefix + ".Colors.ActiveAdd");
    branches = ReadColour(tuning, prefix + ".Colors.Branches");
    leaves = ReadColour(tuning, prefix + ".Colors.Leaves");
    values = ReadColour(tuning, prefix + ".Colors.Values");
    details = ReadColour(tuning, prefix + ".Colors.Details");
    background = ReadColour(tuning, prefix + ".Colors.BackgroundColor");
    filter = ReadColour(tuning, prefix + ".Colors.Filter");
    path = ReadColour(tuning, prefix + ".Colors.Path");
    enableBackground = Read(tuning, prefix + ".EnableBackground") != 0.0f;
    backgroundDisplX = Read(tuning, prefix + ".BackgroundDispl.x");
    backgroundDisplY = Read(tuning, prefix + ".BackgroundDispl.y");
    tabShift = SaturatingCast<int32_t>(Read(tuning, prefix + ".TabShift"));
    fontScale = *tuning.GetValue(prefix + ".FontScale", 1.0f);
    posX = Read(tuning, prefix + ".Pos.x");
    posY = Read(tuning, prefix + ".Pos.y");
    showedParametersDispl = SaturatingCast<int32_t>(Read(tuning, prefix + ".ShowedParametersDispl"));
}

} // namespace Tuning
