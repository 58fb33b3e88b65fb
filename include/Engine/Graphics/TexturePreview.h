// An on-screen view of a texture for inspection, placed and enabled from the tuning
// tree, so a renderer's intermediate textures can be looked at while it runs.
#pragma once

#include "Platform/D3D9.h"

#include <string>

class TuningControl;

// Reads prefix + ".Enable" (created as 0 when missing) and, when it is nonzero, draws the
// texture over the rectangle prefix + ".X", ".Y", ".Width", ".Height" (created as 200,
// 10, 300, 300 when missing) with alpha prefix + ".Alpha" (created as 255), blended by
// the texture's alpha. A prefix that already ends in "." gets no second one.
void DrawTexturePreview(TuningControl& control, IDirect3DBaseTexture9* texture, const std::string& prefix);
