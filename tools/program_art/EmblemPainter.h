// The emblem, drawn with cairo at any size: the scene is laid out in units of the
// picture's shorter side, so the icon sizes keep the figure whole.
#pragma once

#include "Image.h"

namespace ProgramArt {

Image PaintEmblem(int width, int height);

} // namespace ProgramArt
