// The process-wide frame timer and the debug-timer mode.
#pragma once

#include "Engine/Utils/Timers/Timer.h"

inline constexpr int kTimerModeNormal = 0;
inline constexpr int kTimerModeDebug = 1;

// The frame timer of the current mode, created on first use: on the performance
// counter (the multimedia clock when there is none) normally, a CGlobalDebugTimer in
// debug-timer mode. The frame timers live until the process ends.
CTimer* GetGlobalTimer();

// Switches to debug-timer mode for good; set it before anything asks for the frame
// timer that should run in that mode.
void SetDebugTimerMode();
int IsDebugTimerMode();

// Test hook: back to normal mode, with the debug frame timer at time 0 and its first
// step again. A program never leaves debug-timer mode; a test process runs many
// tests, and those that switch the mode on call this when they end.
void ResetTimerModeForTests();
