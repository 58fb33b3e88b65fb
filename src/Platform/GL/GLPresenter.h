// Showing presented frames in the device window's X11 window.
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <optional>

namespace Platform {

class ReferenceDevice;
class SwapChain;

// Shows the swap chain's front buffer in its window (the chain's device window, else
// the device's focus window), stretched to the window and through the gamma ramp,
// which acts on the window only, never on captured frames. Headless (GLIMM_DISPLAY
// "none", no display, or no X11 window behind the window) it does nothing: the frame
// stays in memory, where GetFrontBufferData finds it.
//
// It draws through EGL's X11 platform with a context of its own on the display the
// windows layer is connected to; that connection must stay open while presenting.
void PresentToWindow(ReferenceDevice& device, SwapChain& chain);

namespace GLPresentTest {
// The colour (0xRRGGBB) the X server shows at a point of the window's X window.
std::optional<uint32_t> WindowPixel(HWND window, int x, int y);
} // namespace GLPresentTest

} // namespace Platform
