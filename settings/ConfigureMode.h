// The Configure mode of the entry program: the settings dialog, owned by the window
// Windows names (none for 0).
#pragma once

// Runs after SetUpWindowModes; returns when the dialog has ended.
void RunConfigure(int windowNumber);
