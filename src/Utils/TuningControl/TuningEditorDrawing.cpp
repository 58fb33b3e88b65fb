// The on-screen editor's panel: the header line with the selected path and the
// filter, then the tree's lines around the selection.
#include "Engine/Utils/TuningControl/TuningControl.h"

#include "Engine/Utils/System/SaturatingCast.h"
#include "Engine/Utils/TuningControl/TuningTreeDrawing.h"
#include "ValueText.h"

// Two lines above the topmost line the tree can draw.
void TuningControl::DrawHeader(Tuning::ITextCanvas& text, const CEditorLayout& layout)
{
    const int32_t lineHeight = text.GetLineHeight();
    const float x = static_cast<float>(SaturatingCast<int32_t>(layout.posX));
    // With a line height of 16, a showedParametersDispl of 10 gives (-2 - 10) * 16 = -192; at
    // scale 1 and posY 400 the header is drawn at y 208.
    const long long offset = static_cast<long long>(-2 - layout.showedParametersDispl) * lineHeight;
    const float y = static_cast<float>(
        SaturatingCast<int32_t>(static_cast<float>(offset) * layout.fontScale + layout.posY));
    // The returned width places the filter directly after the path and later sizes the background.
    const int32_t pathWidth = text.AddText(m_selectedPath, x, y, layout.path, layout.fontScale);
    int32_t filterWidth = 0;
    if (!m_filter.GetText().empty()) {
        // A member is used so that the string's capacity carries over from one drawing to the
        // next.
        m_filterPiece.assign(" (").append(m_filter.GetText()).append(")");
        filterWidth = text.AddText(m_filterPiece, x + static_cast<float>(pathWidth), y, layout.filter,
                                   layout.fontScale);
    }
    // Comes after both texts because their widths are needed for the right edge; with no filter
    // its width stays 0.
    if (layout.enableBackground) {
        const float bottom = y + static_cast<float>(lineHeight) * layout.fontScale;
        text.DrawRect(SaturatingCast<int32_t>(x - layout.backgroundDisplX),
                      SaturatingCast<int32_t>(y - layout.backgroundDisplY),
                      SaturatingCast<int32_t>(x + static_cast<float>(pathWidth + filterWidth) +
                                              layout.backgroundDisplX),
                      SaturatingCast<int32_t>(bottom + layout.backgroundDisplY), layout.background);
    }
}

// Path and line number come from the last SelectLine, so that must run after the tree changes for
// the header and the marked line to agree.
void TuningControl::Draw(Tuning::ITextCanvas& text, const CEditorLayout& layout)
{
    DrawHeader(text, layout);
    m_root.Draw(text, layout, 0, 0, kRootLabel, m_selectedLine, m_showDetails);
}
