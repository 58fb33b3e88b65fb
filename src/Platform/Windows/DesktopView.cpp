#include "Platform/Windows/DesktopView.h"

#include "Platform/Windows/Desktop.h"
#include "Platform/Windows/X11Display.h"

namespace Platform::Windowing {

void ShowDesktopChange()
{
    // Taking the picture paints the icon view, which may tell of a change again.
    static thread_local bool drawing = false;
    if (drawing || !DesktopWindowShown())
        return;
    drawing = true;
    PresentDesktopPicture(CaptureDesktop());
    drawing = false;
}

} // namespace Platform::Windowing
