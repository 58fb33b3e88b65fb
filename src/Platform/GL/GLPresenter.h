// Showing presented frames in the device window's X11 window.
#pragma once

namespace Platform {

class ReferenceDevice;
class SwapChain;

// Shows the swap chain's front buffer in its window. Headless (GLIMM_DISPLAY=none,
// no display, or a window without a native X11 window) it does nothing: the frame
// stays in memory, where GetFrontBufferData finds it. The gamma ramp acts here only.
void PresentToWindow(ReferenceDevice& device, SwapChain& chain);

} // namespace Platform
