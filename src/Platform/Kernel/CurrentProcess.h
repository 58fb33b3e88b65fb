// The pseudo-handle that stands for this process where a call takes a process handle
// (the minidump writer). It needs no closing.
#pragma once

#include "Platform/Types.h"

HANDLE GetCurrentProcess();
