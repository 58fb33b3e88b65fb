#include "Platform/GL/GLPresenter.h"

namespace Platform {

// The X11 path needs the native window of the device window, which the windows
// layer does not give yet; until it does, every present is headless.
void PresentToWindow(ReferenceDevice&, SwapChain&) {}

} // namespace Platform
