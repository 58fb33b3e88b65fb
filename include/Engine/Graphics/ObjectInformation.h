// What a scene object tells the on-screen object-information display about itself.
// Every instance registers in the display's list while it exists (see
// CObjectInformationDisplay).
#pragma once

#include "Platform/D3DX9Math.h"

#include <string>

class CObjectInformation {
public:
    CObjectInformation();
    CObjectInformation(const CObjectInformation&) = delete;
    CObjectInformation& operator=(const CObjectInformation&) = delete;
    virtual ~CObjectInformation();

    virtual std::string GetName() = 0;
    virtual int GetVertexCount() = 0;
    virtual int GetFaceCount() = 0;
    // The world position.
    virtual D3DXVECTOR3 GetPosition() = 0;
    // True when the screen position hits the object, with the distance of the hit.
    virtual bool HitTest(int x, int y, float* distance) = 0;
    virtual bool IsVisible() = 0;

    // Hooks of the display's selection. An object that cannot be selected is never the
    // selection; a selectable one switches its debug drawing on while selected.
    virtual bool CanBeSelected() { return false; }
    virtual void SetSelectionMarked(bool /*marked*/) {}
    // Inverts the visibility (with the object's geometry children).
    virtual void ToggleVisibility() {}
    // Writes the description lines to the debug overlay console; cameraPosition is null
    // without a pick camera.
    virtual void Describe(const float* /*cameraPosition*/) {}

    // Only pickable objects are considered by a pick.
    bool m_bPickable = true;
};
