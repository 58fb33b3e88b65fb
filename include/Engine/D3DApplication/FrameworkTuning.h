// The tuning handlers of the engine's debugging aids, which the screensaver shell
// binds in its device-object start: the debug console's place, the length of the
// mesh debug vectors, the depth bias of later material passes and the frame
// timer's speed. Each runs once when bound and again on every change.
#pragma once

#include "Engine/Utils/TuningControl/Handlers.h"

class CDebugInfo;
class CTimer;
class TuningControl;

// What "MultipassDepthBias" starts at when the tuning file does not give it.
inline constexpr float kDefaultMultipassDepthBias = -0.00001f;

// "Debug.Console.x", "Debug.Console.y", "Debug.Console.LineHeight": each value
// truncated, handed to the overlay's console, whose line position goes back to y.
Tuning::Handler3 MakeDebugConsoleHandler(CDebugInfo& debugInfo);

// "Debug.TimerSpeed": the frame timer runs at the value only while debugControls
// (the shell's debug-controls flag, read at each change) is set.
Tuning::Handler1 MakeTimerSpeedHandler(CTimer& frameTimer, const bool& debugControls);

// Binds all four: the console, "Debug.VectorsLength" to the mesh debug drawing,
// "Debug.TimerSpeed", and "MultipassDepthBias" (created with its default first)
// to the materials' process-wide depth bias.
void BindDebugTuningHandlers(TuningControl& tuning, CDebugInfo& debugInfo, CTimer& frameTimer,
                             const bool& debugControls);
