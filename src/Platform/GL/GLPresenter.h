// Showing presented frames in the device window's X11 window.
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <optional>

namespace Platform {

class GLResources;
class ReferenceDevice;
class SwapChain;

// Shows the swap chain's front buffer in its window (the chain's device window, else
// the device's focus window), stretched to the window and through the gamma ramp,
// which acts on the window only, never on captured frames. Headless (GLIMM_DISPLAY
// "none", no display, or no X11 window behind the window) it does nothing: the frame
// stays in memory, where GetFrontBufferData finds it.
//
// When the device context was made on the window's X display, a context sharing its
// textures draws the front buffer's GL copy into the window: the frame is not read
// back. Otherwise a context of its own on the windows layer's connection (which must
// stay open while presenting) is given the front buffer's pixels.
void PresentToWindow(ReferenceDevice& device, SwapChain& chain, GLResources& resources);

namespace GLPresentTest {
// The colour (0xRRGGBB) the X server shows at a point of the window's X window.
std::optional<uint32_t> WindowPixel(HWND window, int x, int y);
} // namespace GLPresentTest

} // namespace Platform
