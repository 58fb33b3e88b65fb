// The Preview mode of the entry program: the picture in the window Windows names,
// until that window goes.
#pragma once

#include "Platform/Types.h"

// Runs after SetUpWindowModes; returns when the preview window is destroyed, or at
// once when `windowNumber` names no window.
void RunPreview(int windowNumber);
