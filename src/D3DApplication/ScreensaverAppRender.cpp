// The shell's frame: the clears (letterboxed under the widescreen emulation), the
// scene, then the overlays (tuning editor, frame-rate text, messages) collected in
// the font's one text list and drawn with one call; frame statistics and the
// one-time memory report after EndScene.
#include "Engine/D3DApplication/ScreensaverApp.h"

#include "Engine/D3DApplication/FrameworkTuning.h"
#include "Engine/D3DApplication/MessageList.h"
#include "Engine/Graphics/CachedTextCanvas.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/SaturatingCast.h"
#include "Engine/Utils/TuningControl/EditorSwitches.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

constexpr DWORD kAllChannels = 0xF;
constexpr DWORD kColourChannels = 0x7;
constexpr D3DCOLOR kNoColour = 0;
// One divided by 1048576, so 52428800 bytes come out as 50.0.
constexpr float kBytesToMiB = 9.536743e-07f;
constexpr float kFrameTextX = 8.0f;
constexpr float kFrameTextY = 8.0f;

// The editor's colours: tuning names of the red, green and blue parts, and the field.
struct TEditorColour {
    const char* parts[3]; // red, green, blue
    D3DXCOLOR Tuning::CEditorLayout::*field;
};
// A new colour needs just a row here: TEditorNames and DrawTuningEditor both take their size from
// this table. The member pointer tells which layout field receives the colour.
constexpr TEditorColour kEditorColours[] = {
    {{"Tuning.Colors.ActiveAdd.r", "Tuning.Colors.ActiveAdd.g", "Tuning.Colors.ActiveAdd.b"},
     &Tuning::CEditorLayout::activeAdd},
    {{"Tuning.Colors.Branches.r", "Tuning.Colors.Branches.g", "Tuning.Colors.Branches.b"},
     &Tuning::CEditorLayout::branches},
    {{"Tuning.Colors.Leaves.r", "Tuning.Colors.Leaves.g", "Tuning.Colors.Leaves.b"},
     &Tuning::CEditorLayout::leaves},
    {{"Tuning.Colors.Values.r", "Tuning.Colors.Values.g", "Tuning.Colors.Values.b"},
     &Tuning::CEditorLayout::values},
    {{"Tuning.Colors.Details.r", "Tuning.Colors.Details.g", "Tuning.Colors.Details.b"},
     &Tuning::CEditorLayout::details},
    {{"Tuning.Colors.BackgroundColor.r", "Tuning.Colors.BackgroundColor.g",
      "Tuning.Colors.BackgroundColor.b"},
     &Tuning::CEditorLayout::background},
    {{"Tuning.Colors.Filter.r", "Tuning.Colors.Filter.g", "Tuning.Colors.Filter.b"},
     &Tuning::CEditorLayout::filter},
    {{"Tuning.Colors.Path.r", "Tuning.Colors.Path.g", "Tuning.Colors.Path.b"}, &Tuning::CEditorLayout::path},
};

// A missing tuning value reads as 0, which means a switch that is off, a black channel or no
// shift.
float ValueOf(const float* value)
{
    return value != nullptr ? *value : 0.0f;
}

// The editor's tuning names as strings, made once: the lookups of every frame the
// editor shows then allocate nothing.
struct TEditorNames {
    // Indexed like kEditorColours, first by row and then by red, green and blue.
    std::array<std::array<std::string, 3>, std::size(kEditorColours)> colours;
    std::string enableBackground = "Tuning.EnableBackground";
    std::string backgroundDisplX = "Tuning.BackgroundDispl.x";
    std::string backgroundDisplY = "Tuning.BackgroundDispl.y";
    std::string tabShift = "Tuning.TabShift";
    std::string fontScale = "Tuning.FontScale";
    std::string posX = "Tuning.Pos.x";
    std::string posY = "Tuning.Pos.y";
    std::string showedParametersDispl = "Tuning.ShowedParametersDispl";

    TEditorNames()
    {
        for (size_t i = 0; i < std::size(kEditorColours); ++i)
            for (size_t part = 0; part < 3; ++part)
                colours[i][part] = kEditorColours[i].parts[part];
    }
};

const TEditorNames& EditorNames()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const TEditorNames names;
    return names;
}

} // namespace

// Returns 0 even when BeginScene fails; such a frame is skipped without an error.
HRESULT CScreensaverApp::Render()
{
    // The flag is cleared at the end of the first call, so the time is stored once, before any
    // drawing adds to it.
    if (m_FrameOnce.memoryReportPending)
        m_fFirstFrameTime = static_cast<float>(m_RunTimer.GetTime());
    ReadFrameOnce();
    if (SUCCEEDED(m_pd3dDevice->BeginScene())) {
        ClearFrame();
        // From here on input can end the screensaver; OnInputKey and OnMouseMove hold back until
        // this is set.
        m_bSceneShown = TRUE;
        const bool emulated = m_bWidescreenEmulation || m_bUltraWide;
        // Set after ClearFrame, which leaves the full viewport behind when it clears the bars
        // separately.
        if (emulated)
            m_pd3dDevice->SetViewport(&m_EmulationViewport);
        RenderScene();
        // An ultra-wide screen keeps the emulation viewport for the overlays.
        if (m_bWidescreenEmulation)
            m_pd3dDevice->SetViewport(&m_FullViewport);
        // Follows the scene, so the listener is updated after the scene's work for this frame.
        if (m_bSoundReady)
            UpdateSoundListener();
        AddOverlayTexts();
        m_Text.Draw();
        // Without this the texts would pile up and be drawn again with the next frame.
        m_Text.Clear();
        m_pd3dDevice->EndScene();
        CountFrameRate();
    }
    ReportMemoryOnce();
    return 0;
}

// Copies tuning values into m_FrameOnce so that the overlays need no further lookups. While read
// is set a repeated call returns at once, which lets both Render and AddOverlayTexts call it.
void CScreensaverApp::ReadFrameOnce()
{
    if (m_FrameOnce.read)
        return;
    m_FrameOnce.read = true;
    m_FrameOnce.editorShown = ValueOf(m_Tuning.GetValuePtr(Tuning::kEnableDrawName)) > 0.5f;
    // The keys' rule: the editor is drawn exactly when it takes keys.
    m_FrameOnce.editorEnabled = m_Tuning.IsEditorEnabled();
    m_FrameOnce.shadowShiftX = ValueOf(m_Tuning.GetValuePtr("NamesTextShadowShiftX"));
    m_FrameOnce.shadowShiftY = ValueOf(m_Tuning.GetValuePtr("NamesTextShadowShiftY"));
}

// The order of the calls is the order in the text list: editor, frame rate, messages.
void CScreensaverApp::AddOverlayTexts()
{
    ReadFrameOnce();
    if (m_FrameOnce.editorShown && m_FrameOnce.editorEnabled)
        DrawTuningEditor();
    if (m_nShowFPS != 0)
        DrawFrameRate();
    CMessageList& messages = CMessageList::GetInstance();
    // The shift is tuned in layout units and must be scaled to the screen, as in DrawFrameRate, so
    // that the shadows match.
    messages.m_fShadowX = m_FrameOnce.shadowShiftX * m_fWidthScale;
    messages.m_fShadowY = m_FrameOnce.shadowShiftY * m_fHeightScale;
    messages.Draw(m_Text);
}

void CScreensaverApp::ClearFrame()
{
    CDeviceManager* states = CDeviceManager::GetInstance();
    // Alpha is writable just for the clear; the last line of the method turns it off again, so the
    // scene cannot change the alpha left here.
    states->SetRenderState(D3DRS_COLORWRITEENABLE, kAllChannels);
    DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    // Direct3D rejects a clear that names a stencil buffer when there is none, and then nothing
    // would be cleared.
    if (m_dwMinStencilBits != 0)
        flags |= D3DCLEAR_STENCIL;
    // If the clear colour is 0 the bars and the picture look the same, so the single clear below
    // is enough.
    if ((m_bWidescreenEmulation || m_bUltraWide) && m_ClearColor != kNoColour) {
        // The bars stay black; only the emulated picture takes the colour.
        m_pd3dDevice->Clear(0, nullptr, flags, kNoColour, 1.0f, 0);
        // Clear is confined to the viewport, so the second call colours the picture and spares the
        // bars. The full viewport is put back afterwards.
        m_pd3dDevice->SetViewport(&m_EmulationViewport);
        m_pd3dDevice->Clear(0, nullptr, flags, m_ClearColor, 1.0f, 0);
        m_pd3dDevice->SetViewport(&m_FullViewport);
    } else {
        m_pd3dDevice->Clear(0, nullptr, flags, m_ClearColor, 1.0f, 0);
    }
    states->SetRenderState(D3DRS_COLORWRITEENABLE, kColourChannels);
}

void CScreensaverApp::DrawTuningEditor()
{
    CDeviceManager::GetInstance()->SetPixelShader(nullptr);
    Tuning::CEditorLayout& layout = m_EditorLayout;
    const TEditorNames& names = EditorNames();
    // Read every frame, so edits of the editor's own look show at once.
    for (size_t i = 0; i < std::size(kEditorColours); ++i)
        layout.*kEditorColours[i].field = D3DXCOLOR(ValueOf(m_Tuning.GetValuePtr(names.colours[i][0])),
                                                    ValueOf(m_Tuning.GetValuePtr(names.colours[i][1])),
                                                    ValueOf(m_Tuning.GetValuePtr(names.colours[i][2])), 1.0f);
    layout.enableBackground = ValueOf(m_Tuning.GetValuePtr(names.enableBackground)) > 0.5f;
    layout.backgroundDisplX = ValueOf(m_Tuning.GetValuePtr(names.backgroundDisplX));
    layout.backgroundDisplY = ValueOf(m_Tuning.GetValuePtr(names.backgroundDisplY));
    layout.tabShift = SaturatingCast<int32_t>(ValueOf(m_Tuning.GetValuePtr(names.tabShift)));
    // A default of 1 is given here because a missing value read as 0 would shrink the editor's
    // text to nothing.
    layout.fontScale = m_fDefaultTextScale * ValueOf(m_Tuning.GetValue(names.fontScale, 1.0f));
    layout.posX = ValueOf(m_Tuning.GetValuePtr(names.posX));
    layout.posY = ValueOf(m_Tuning.GetValuePtr(names.posY));
    layout.showedParametersDispl =
        SaturatingCast<int32_t>(ValueOf(m_Tuning.GetValuePtr(names.showedParametersDispl)));
    // The canvas is a short-lived wrapper around m_Text, so the editor's text must wait for the
    // Draw call in Render.
    Tuning::CCachedTextCanvas canvas(m_Text);
    m_Tuning.Draw(canvas, layout);
}

void CScreensaverApp::DrawFrameRate()
{
    // The colour is looked up once and then kept, unlike the editor's colours, so later edits of
    // it do not show here.
    if (!m_FrameOnce.logoColorRead) {
        m_FrameOnce.logoColorRead = true;
        const char* names[3] = {"LogoColorR", "LogoColorG", "LogoColorB"};
        for (int i = 0; i < 3; ++i)
            m_FrameOnce.logoColor[i] = SaturatingCast<int32_t>(ValueOf(m_Tuning.GetValuePtr(names[i])));
    }
    const float shiftX = m_FrameOnce.shadowShiftX * m_fWidthScale;
    const float shiftY = m_FrameOnce.shadowShiftY * m_fHeightScale;
    char text[64];
    std::snprintf(text, sizeof(text), "FPS: %4.1f", static_cast<double>(m_fFPS));
    // Masking wraps instead of clamping: 255 gives 1.0, 256 gives 0 and -1 gives 1.0.
    const D3DXCOLOR colour(static_cast<float>(m_FrameOnce.logoColor[0] & 255) / 255.0f,
                           static_cast<float>(m_FrameOnce.logoColor[1] & 255) / 255.0f,
                           static_cast<float>(m_FrameOnce.logoColor[2] & 255) / 255.0f, 1.0f);
    const float x = kFrameTextX * m_fWidthScale;
    const float y = kFrameTextY * m_fHeightScale;
    // The black copy goes in first so that the coloured one lies over it. With scales of 1 and a
    // shift of 1, the shadow stays at (8, 8) and the text moves to (7, 7).
    m_Text.AddText(text, x, y, D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f), m_fDefaultTextScale);
    m_Text.AddText(text, x - shiftX, y - shiftY, colour, m_fDefaultTextScale);
}

void CScreensaverApp::CountFrameRate()
{
    // Counts all drawn frames, including those whose rate is ignored below.
    ++m_nFrameCount;
    const float rate = m_fFPS;
    // A rate of 1 or less is left out, so a value not measured yet cannot become the lowest rate.
    if (rate <= 1.0f)
        return;
    // The first usable rate sets both ends of the range. Rates of 60, 45 and 72 then leave 45 and
    // 72.
    if (m_FrameOnce.firstRateSample) {
        m_FrameOnce.firstRateSample = false;
        m_fLowestFPS = rate;
        m_fHighestFPS = rate;
        return;
    }
    if (rate < m_fLowestFPS)
        m_fLowestFPS = rate;
    if (rate > m_fHighestFPS)
        m_fHighestFPS = rate;
}

// Runs after the first frame, when resources created during loading and by that frame are in the
// counters. The flag falls even if that frame could not be drawn.
void CScreensaverApp::ReportMemoryOnce()
{
    if (!m_FrameOnce.memoryReportPending)
        return;
    m_FrameOnce.memoryReportPending = false;
    const CDeviceManager* counters = CDeviceManager::GetInstance();
    const auto mib = [](DWORD bytes) { return static_cast<double>(static_cast<float>(bytes) * kBytesToMiB); };
    LogPrintf("Total video memory used: %.1f\n", mib(counters->GetTotalMemory()));
    LogPrintf(" vertex buffers: %.1f\n", mib(counters->GetVertexBufferMemory()));
    LogPrintf(" index buffers: %.1f\n", mib(counters->GetIndexBufferMemory()));
    LogPrintf(" created textures: %.1f\n", mib(counters->GetCreatedTextureMemory()));
    LogPrintf(" loaded textures: %.1f\n", mib(counters->GetLoadedTextureMemory()));
}
