// How the tuning tree's lines are placed and coloured in the on-screen editor. The
// selected line sits at the layout's position and the list scrolls around it; only
// the lines within the layout's window around it are drawn.
#pragma once

#include "Engine/Utils/TuningControl/EditorLayout.h"
#include "Engine/Utils/TuningControl/TextCanvas.h"

#include <string_view>

namespace Tuning {

// The role colour, or for the selected line the role colour plus activeAdd (each
// channel at most 1) at full alpha.
D3DXCOLOR GetLineColour(const D3DXCOLOR& role, const CEditorLayout& layout, bool highlighted);

// The height of one line: the font's line height times the font scale.
float GetLineHeight(const ITextCanvas& text, const CEditorLayout& layout);

// Whether the line lies within the window drawn around the selected line.
bool IsLineInWindow(const CEditorLayout& layout, int line, int selectedLine);

// The top-left corner of a line at that depth, in whole pixels.
int GetLineX(const CEditorLayout& layout, int depth);
int GetLineY(const ITextCanvas& text, const CEditorLayout& layout, int line, int selectedLine);

// A background rectangle around the span, widened by the layout's margins; nothing
// when backgrounds are off.
void DrawLineBackground(ITextCanvas& text, const CEditorLayout& layout, float left, float top, float right);

// Draws prefix and name at the line's place (with their background) and returns their width.
int DrawNameLine(ITextCanvas& text, const CEditorLayout& layout, int line, int depth, std::string_view prefix,
                 std::string_view name, const D3DXCOLOR& colour, int selectedLine);

} // namespace Tuning
