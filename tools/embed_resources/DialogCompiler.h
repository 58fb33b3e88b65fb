// Compiles the text of one dialog resource into the binary template the system's
// dialog calls read: a DIALOG statement into the DLGTEMPLATE layout, a DIALOGEX
// statement into the DLGTEMPLATEEX layout (controls with their extended styles).
//
//   DIALOGEX 0, 0, 211, 86
//   STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION
//   CAPTION "Error"
//   FONT 8, "MS Shell Dlg"
//   BEGIN
//       DEFPUSHBUTTON "OK", IDOK, 137, 65, 67, 14
//       LTEXT "First line\nsecond line", 201, 7, 7, 197, 24
//       CONTROL "", 1043, "msctls_trackbar32", TBS_NOTICKS | WS_TABSTOP, 216, 56, 131, 12
//   END
//
// The file is UTF-8; texts are stored as UTF-16. Statement words are those of the
// resource-script language: CONTROL, PUSHBUTTON, DEFPUSHBUTTON, AUTOCHECKBOX,
// GROUPBOX, LTEXT, CTEXT, RTEXT, COMBOBOX; a style list may remove a default with NOT.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace EmbedResources {

// Throws std::runtime_error with "line <n>: <reason>" for text it does not take.
std::vector<uint8_t> CompileDialog(const std::string& text);

} // namespace EmbedResources
