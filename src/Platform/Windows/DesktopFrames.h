// Frames presented into windows on the desktop become part of its picture.
#pragma once

namespace Platform {

class ReferenceDevice;
class SwapChain;

// After the chain's Present: when its window lies in a desktop window of this
// process (DesktopShell.h), the frame it shows becomes that window's surface,
// stretched to its client area. Other windows cost a look at their ancestors.
void PutFrameOnDesktop(ReferenceDevice& device, const SwapChain& chain);

} // namespace Platform
