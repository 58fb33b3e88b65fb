// The process-wide on-screen object-information display, reached through
// BinaryFont::GetInstance: its font ("NewFont.fnt" from the working folder), the text
// list drawn with it, and the list of registered scene objects with the picking state.
// Main thread only.
#pragma once

#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/CachedText.h"
#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <vector>

class CObjectInformation;
class IViewSource;

class CObjectInformationDisplay : public BinaryFont {
public:
    static constexpr const char* kFontFile = "NewFont.fnt";

    // Loads the font file (a failure leaves the font empty) and binds the text to it.
    CObjectInformationDisplay();

    // Appends the object / erases its first occurrence.
    void RegisterObjectInformation(CObjectInformation* object);
    void UnregisterObjectInformation(CObjectInformation* object);
    // Commands of HandleClick.
    static constexpr int kCommandPick = 0;
    static constexpr int kCommandToggleVisibility = 1;

    // A null camera is ignored; otherwise the view (and the projection when given) is copied.
    void SetPickCamera(IViewSource* camera, const D3DXMATRIX* projection = nullptr);
    // Pick at (x, y): the objects under it, nearest first; repeated clicks at one
    // position step to the next farther one. Toggle: the selected object's visibility.
    void HandleClick(int command, int x, int y);
    // The previous selection's debug drawing goes off, the new one's on.
    void SetSelectedObject(CObjectInformation* object);
    // Back to the start state of the picking: no camera, nothing selected, last pick (0, 0).
    void ResetPicking();
    // Clears the text and writes the selected object's description to the console.
    void ShowSelectedObject();
    const D3DXMATRIX& GetPickView() const { return m_View; }
    const D3DXMATRIX& GetPickProjection() const { return m_Projection; }

    // Loads the font file again and binds the text to the font anew.
    void ReloadDebugFont();

    CachedText& GetText() { return m_Text; }
    const std::vector<CObjectInformation*>& GetObjects() const { return m_Objects; }
    IViewSource* GetPickCamera() const { return m_pCamera; }
    int32_t GetSelectedIndex() const { return m_SelectedIndex; }
    int32_t GetLastPickX() const { return m_LastPickX; }
    int32_t GetLastPickY() const { return m_LastPickY; }
    CObjectInformation* GetSelectedObject() const { return m_pSelected; }

private:
    CachedText m_Text;
    IViewSource* m_pCamera = nullptr;
    std::vector<CObjectInformation*> m_Objects; // in registration order; not owned
    int32_t m_SelectedIndex = -1;
    D3DXMATRIX m_View;       // copied from the pick camera
    D3DXMATRIX m_Projection; // copied from the pick camera
    int32_t m_LastPickX = 0;
    int32_t m_LastPickY = 0;
    CObjectInformation* m_pSelected = nullptr; // one of the registered objects
};
