// DirectSound 8 and the multimedia file I/O its users read sounds with.
#pragma once

#include "Platform/Sound/DirectSoundInterfaces.h"
#include "Platform/Sound/DirectSoundTypes.h"
#include "Platform/Sound/Mmio.h"
