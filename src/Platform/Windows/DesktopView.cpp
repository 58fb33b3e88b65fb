#include "Platform/Windows/DesktopView.h"

namespace Platform::Windowing {

void ShowDesktopChange() {}

} // namespace Platform::Windowing
