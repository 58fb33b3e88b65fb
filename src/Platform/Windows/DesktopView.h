// Where the desktop's picture is shown besides CaptureDesktop.
#pragma once

namespace Platform::Windowing {

// The picture changed (colour, wallpaper, shell windows, a frame, the overlay):
// the views show the new picture.
void ShowDesktopChange();

} // namespace Platform::Windowing
