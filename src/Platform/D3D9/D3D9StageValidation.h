// What ValidateDevice answers for the fixed-function texture stages: the stages a
// draw would run must fit the device's stage and texture counts, and every operation
// they use must be one the device reports.
#pragma once

#include "Platform/D3D9/D3D9DeviceState.h"
#include "Platform/D3D9Caps.h"

#include <array>

namespace Platform {

// The textures bound to the eight stages, null where none is.
using StageTextures = std::array<const void*, D3D9DeviceState::kTextureStages>;

// D3D_OK, D3DERR_TOOMANYOPERATIONS (more active stages than MaxTextureBlendStages or
// more bound textures than MaxSimultaneousTextures), D3DERR_UNSUPPORTEDCOLOROPERATION
// or D3DERR_UNSUPPORTEDALPHAOPERATION (an operation of an active stage missing from
// TextureOpCaps). Active stages are those before the first whose colour operation is
// D3DTOP_DISABLE.
HRESULT ValidateTextureStages(const D3DCAPS9& caps, const D3D9DeviceState& state,
                              const StageTextures& textures);

} // namespace Platform
