// The colours, offsets and font scale with which the on-screen tuning editor draws,
// read from the tuning parameters under one prefix ("Tuning" in the application).
#pragma once

#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <string>

class TuningControl;

namespace Tuning {

struct CEditorLayout {
    D3DXCOLOR activeAdd{0.0f, 0.0f, 0.0f, 1.0f}; // added to the colours of the selected line
    D3DXCOLOR branches{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXCOLOR leaves{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXCOLOR values{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXCOLOR details{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXCOLOR background{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXCOLOR filter{0.0f, 0.0f, 0.0f, 1.0f}; // the filter text in the header
    D3DXCOLOR path{0.0f, 0.0f, 0.0f, 1.0f};   // the selected path in the header
    bool enableBackground = false;
    float backgroundDisplX = 0.0f; // margins of the background rectangles
    float backgroundDisplY = 0.0f;
    int32_t tabShift = 0; // pixels of indentation per level
    float fontScale = 1.0f;
    float posX = 0.0f; // where the selected line is drawn
    float posY = 0.0f;
    int32_t showedParametersDispl = 0; // lines drawn above and below the selected line

    // Fills every field from prefix + ".Colors.ActiveAdd.r" and the like; missing
    // parameters are created (with 0, the font scale with 1) and all are marked read.
    void Load(TuningControl& tuning, const std::string& prefix);
};

} // namespace Tuning
