// The process-wide debug overlay. Any code drops coloured lines, triangles, wire
// shapes, screen texts, labels at world positions, console lines, timed messages and
// value graphs into it; Render draws everything collected in one pass and Reset
// empties the collections for the next frame. Texts added with the immediate flag
// are drawn at once. Main thread only.
#pragma once

#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/CachedText.h"
#include "Engine/Graphics/SimpleMesh.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CDeviceManager;
class CTimer;

class CDebugInfo {
public:
    static constexpr size_t kMessageLimit = 2046;

    struct TLabel {
        D3DXVECTOR3 position;
        std::string text; // may hold line feeds
        D3DXCOLOR color;
        float scale;
    };

    static CDebugInfo* GetInstance();

    // Loads "SmallFont.fnt", else "NewFont.fnt", from the working folder; the local
    // timer runs on the parent timer (the global frame timer by default).
    explicit CDebugInfo(CTimer* parentTimer = nullptr);
    CDebugInfo(const CDebugInfo&) = delete;
    CDebugInfo& operator=(const CDebugInfo&) = delete;

    void Render();
    void Reset();

    // --- texts -------------------------------------------------------------------------
    void DrawText(UINT x, UINT y, const char* text, const D3DXCOLOR& color, bool immediate = false);
    void DrawTextAligned(UINT x, UINT y, float alignX, float alignY, const char* text, const D3DXCOLOR& color,
                         bool immediate = false);
    int32_t GetTextWidth(const char* text) const;
    int32_t GetLineHeight() const { return m_Font.GetLineHeight(); }
    void DrawText3D(const D3DXVECTOR3& position, const char* text, const D3DXCOLOR& color, float scale);
    void SetConsole(int32_t x, int32_t y, int32_t lineHeight);
    [[gnu::format(printf, 2, 3)]] void AddMessage(const char* format, ...);
    [[gnu::format(printf, 3, 4)]] void AddTimedMessage(float seconds, const char* format, ...);
    void PrintConsoleLine(const char* text);
    void AddGraphValue(const char* name, float value);
    void DrawGraph(int x, int y, int width, int height, const char* name, float scale, const D3DXCOLOR& color,
                   const D3DXCOLOR& frameColor);

    // --- primitives (world positions unless 2-D) ---------------------------------------
    void DrawLine(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXCOLOR& color);
    void DrawLine2D(const D3DXVECTOR2& a, const D3DXVECTOR2& b, const D3DXCOLOR& color);
    void DrawTriangle(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c,
                      const D3DXCOLOR& color);
    void DrawCircle(float radius, const D3DXVECTOR3& centre, const D3DXVECTOR3& normal,
                    const D3DXCOLOR& color);
    void DrawSphere(float radius, const D3DXVECTOR3& centre, const D3DXCOLOR& color);
    void DrawOctahedron(float size, const D3DXVECTOR3& centre, const D3DXCOLOR& color);
    void DrawAlignedBox(const D3DXVECTOR3& centre, float width, float height, float depth,
                        const D3DXCOLOR& color);
    void DrawBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& size, const D3DXMATRIX& matrix,
                 const D3DXCOLOR& color);
    // corners: eight points, p0..p3 one face and p4..p7 the opposite one.
    void DrawHexahedron(const D3DXVECTOR3* corners, const D3DXCOLOR& color);
    void DrawGrid(const D3DXVECTOR3& centre, float width, float height, int columns, int rows,
                  const D3DXCOLOR& color);
    void DrawCone(const D3DXVECTOR3& point, const D3DXCOLOR& color);
    void DrawCylinder(const D3DXVECTOR3& baseCentre, const D3DXVECTOR3& axis, float length, float radius,
                      float startAngle, bool topFan, bool baseFan, const D3DXCOLOR& color);
    void DrawArrow(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXCOLOR& color);

    // The render states of the line collectors.
    void SetLineStates();

    // --- inspection ---------------------------------------------------------------------
    const SimpleMesh& GetLines() const { return m_Lines; }
    const SimpleMesh& GetScreenLines() const { return m_ScreenLines; }
    const SimpleMesh& GetTriangles() const { return m_Triangles; }
    const BinaryFont& GetFont() const { return m_Font; }
    const CachedText& GetMainText() const { return m_MainText; }
    const CachedText& GetImmediateText() const { return m_ImmediateText; }
    const CachedText& GetLabelText() const { return m_LabelText; }
    const std::vector<std::string>& GetMessages() const { return m_Messages; }
    const std::list<std::pair<float, std::string>>& GetTimedMessages() const { return m_TimedMessages; }
    int32_t GetConsoleWidth() const { return m_ConsoleWidth; }
    int32_t GetConsoleCursorY() const { return m_ConsoleCursorY; }

private:
    void DrawTimedMessages();
    void DrawLabels();
    void DrawConsoleBackground();
    void SetTriangleStates();
    // The two spanning vectors of the plane at right angles to the normal.
    static void CirclePlane(const D3DXVECTOR3& normal, D3DXVECTOR3& u, D3DXVECTOR3& v);

    CDeviceManager* m_pDeviceManager;
    IDirect3DDevice9* m_pDevice = nullptr;
    SimpleMesh m_Lines{SimpleMesh::EKind::Lines};
    SimpleMesh m_ScreenLines{SimpleMesh::EKind::ScreenLines};
    SimpleMesh m_Triangles{SimpleMesh::EKind::Triangles};
    BinaryFont m_Font;
    CachedText m_MainText;
    CachedText m_ImmediateText;
    CachedText m_LabelText;
    std::vector<TLabel> m_Labels;
    std::map<std::string, std::vector<float>> m_Graphs;
    int32_t m_ConsoleX = 0;
    int32_t m_ConsoleY = 0;
    int32_t m_ConsoleWidth = 0;
    int32_t m_ConsoleLineHeight = 0;
    int32_t m_ConsoleCursorY = 0;
    std::vector<std::string> m_Messages;
    std::list<std::pair<float, std::string>> m_TimedMessages;
    CLocalTimer m_Timer;
};
