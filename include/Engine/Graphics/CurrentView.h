// Which views are current, as the layers below the scene see them.
//
// The scene's cameras implement IViewSource; the scene publishes its current camera here,
// a camera records itself when applied, and a camera that goes away is forgotten. Maps
// and materials read the views from here, never from the scene. Main thread only.
#pragma once

#include "Platform/D3DX9Math.h"

// A view that can be brought up to date, with its matrix, eye position and direction.
class IViewSource {
public:
    virtual void UpdateView() = 0;
    virtual const D3DXMATRIX& GetViewMatrix() const = 0;
    // x, y, z of the eye.
    virtual const float* GetPosition() = 0;
    virtual D3DXVECTOR3 GetDirection() = 0;

protected:
    ~IViewSource() = default;
};

// The one current-view record of the process.
struct CurrentView {
    // The scene's current camera: billboards face it; environment and projection maps
    // follow its view.
    IViewSource* camera = nullptr;
    // The camera applied last: materials take the eye position and view direction from it.
    IViewSource* applied = nullptr;
    // What projection maps project from.
    IViewSource* projector = nullptr;

    // Clears every field that holds the view (a view that goes away calls it).
    void Forget(const IViewSource* view);
};

CurrentView& GetCurrentView();
