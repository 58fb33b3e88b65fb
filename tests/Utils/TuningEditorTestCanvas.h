// A canvas for the tuning editor's drawing tests: it records every text piece and
// rectangle, measuring each character as kCharWidth pixels at scale 1.
#pragma once

#include "Engine/Utils/TuningControl/EditorLayout.h"
#include "Engine/Utils/TuningControl/TextCanvas.h"

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace TuningTest {

struct DrawnPiece {
    std::string text;
    float x;
    float y;
    D3DXCOLOR colour;
    float scale;
};

struct DrawnRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    D3DXCOLOR colour;

    bool operator==(const DrawnRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom &&
               colour == other.colour;
    }
};

class RecordingCanvas : public Tuning::ITextCanvas {
public:
    static constexpr int32_t kCharWidth = 8;

    explicit RecordingCanvas(int32_t lineHeight = 16) : m_lineHeight(lineHeight) {}

    int32_t AddText(std::string_view text, float x, float y, const D3DXCOLOR& colour, float scale) override
    {
        pieces.push_back({std::string(text), x, y, colour, scale});
        return static_cast<int32_t>(std::trunc(static_cast<float>(text.size() * kCharWidth) * scale));
    }
    int32_t GetLineHeight() const override { return m_lineHeight; }
    void DrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, const D3DXCOLOR& colour) override
    {
        rects.push_back({left, top, right, bottom, colour});
    }

    // The texts of the pieces drawn at each y, in drawing order, top line first.
    std::map<float, std::vector<std::string>> Lines() const
    {
        std::map<float, std::vector<std::string>> lines;
        for (const DrawnPiece& piece : pieces)
            lines[piece.y].push_back(piece.text);
        return lines;
    }
    // The first piece with that text; null when there is none.
    const DrawnPiece* Find(const std::string& text) const
    {
        for (const DrawnPiece& piece : pieces) {
            if (piece.text == text)
                return &piece;
        }
        return nullptr;
    }
    void Clear()
    {
        pieces.clear();
        rects.clear();
    }

    std::vector<DrawnPiece> pieces;
    std::vector<DrawnRect> rects;

private:
    int32_t m_lineHeight;
};

// A layout with the built-in defaults' places: the selected line at (30, 260), 15
// pixels of indent per level, seven lines drawn above and below the selection;
// backgrounds off, every colour told apart.
inline Tuning::CEditorLayout MakeTestLayout()
{
    Tuning::CEditorLayout layout;
    layout.activeAdd = D3DXCOLOR(0.5f, 0.5f, 0.5f, 1.0f);
    layout.branches = D3DXCOLOR(1.0f, 0.4f, 0.0f, 0.25f);
    layout.leaves = D3DXCOLOR(0.2f, 0.6f, 0.0f, 0.5f);
    layout.values = D3DXCOLOR(0.0f, 0.2f, 0.5f, 0.75f);
    layout.details = D3DXCOLOR(0.1f, 0.2f, 0.4f, 0.5f);
    layout.background = D3DXCOLOR(0.0f, 0.0f, 0.1f, 0.5f);
    layout.filter = D3DXCOLOR(0.8f, 0.7f, 0.5f, 1.0f);
    layout.path = D3DXCOLOR(0.7f, 0.2f, 0.0f, 1.0f);
    layout.enableBackground = false;
    layout.backgroundDisplX = 2.0f;
    layout.backgroundDisplY = 1.0f;
    layout.tabShift = 15;
    layout.fontScale = 1.0f;
    layout.posX = 30.0f;
    layout.posY = 260.0f;
    layout.showedParametersDispl = 7;
    return layout;
}

} // namespace TuningTest

// gtest prints colours and rectangles by their values.
inline void PrintTo(const D3DXCOLOR& c, std::ostream* out)
{
    *out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace TuningTest {

inline void PrintTo(const DrawnRect& r, std::ostream* out)
{
    *out << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "] ";
    ::PrintTo(r.colour, out);
}

} // namespace TuningTest
