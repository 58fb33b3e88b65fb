// The on-screen tuning editor's own switches, read by the editor and the shell: key
// presses reach the editor while "EnableControl" is above 0 (TuningControl::IsEditorEnabled),
// and it is drawn while "Tuning.EnableDraw" is.
#pragma once

namespace Tuning {

inline constexpr const char* kEnableControlName = "EnableControl";
inline constexpr const char* kEnableDrawName = "Tuning.EnableDraw";

} // namespace Tuning
