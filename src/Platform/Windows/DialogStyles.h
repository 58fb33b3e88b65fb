// Styles of dialogs and of the controls a dialog template holds, with their
// documented values, and the table of their names that the template compiler of
// the build reads. Header-only, so the build-time tools share it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace Platform::DialogStyles {

// Window styles a template names (the same values as Window.h's).
inline constexpr uint32_t kPopup = 0x80000000;
inline constexpr uint32_t kChild = 0x40000000;
inline constexpr uint32_t kVisible = 0x10000000;
inline constexpr uint32_t kDisabled = 0x08000000;
inline constexpr uint32_t kCaption = 0x00C00000;
inline constexpr uint32_t kBorder = 0x00800000;
inline constexpr uint32_t kVScroll = 0x00200000;
inline constexpr uint32_t kHScroll = 0x00100000;
inline constexpr uint32_t kSysMenu = 0x00080000;
inline constexpr uint32_t kGroup = 0x00020000;
inline constexpr uint32_t kTabStop = 0x00010000;
inline constexpr uint32_t kToolWindow = 0x00000080;

} // namespace Platform::DialogStyles

// Dialog styles.
inline constexpr uint32_t DS_SETFONT = 0x0040;
inline constexpr uint32_t DS_MODALFRAME = 0x0080;
inline constexpr uint32_t DS_SETFOREGROUND = 0x0200;
inline constexpr uint32_t DS_3DLOOK = 0x0004;
inline constexpr uint32_t DS_FIXEDSYS = 0x0008;
inline constexpr uint32_t DS_CENTER = 0x0800;
inline constexpr uint32_t DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// The control-group styles of dialog controls.
inline constexpr uint32_t WS_GROUP = Platform::DialogStyles::kGroup;
inline constexpr uint32_t WS_TABSTOP = Platform::DialogStyles::kTabStop;

// Button styles.
inline constexpr uint32_t BS_PUSHBUTTON = 0x0000;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x0001;
inline constexpr uint32_t BS_CHECKBOX = 0x0002;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x0003;
inline constexpr uint32_t BS_RADIOBUTTON = 0x0004;
inline constexpr uint32_t BS_GROUPBOX = 0x0007;
inline constexpr uint32_t BS_TYPEMASK = 0x000F;

// Static styles.
inline constexpr uint32_t SS_LEFT = 0x0000;
inline constexpr uint32_t SS_CENTER = 0x0001;
inline constexpr uint32_t SS_RIGHT = 0x0002;
inline constexpr uint32_t SS_ICON = 0x0003;
inline constexpr uint32_t SS_NOTIFY = 0x0100;

// Combo box styles.
inline constexpr uint32_t CBS_SIMPLE = 0x0001;
inline constexpr uint32_t CBS_DROPDOWN = 0x0002;
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
inline constexpr uint32_t CBS_SORT = 0x0100;
inline constexpr uint32_t CBS_HASSTRINGS = 0x0200;

// Trackbar styles.
inline constexpr uint32_t TBS_AUTOTICKS = 0x0001;
inline constexpr uint32_t TBS_VERT = 0x0002;
inline constexpr uint32_t TBS_HORZ = 0x0000;
inline constexpr uint32_t TBS_TOP = 0x0004;
inline constexpr uint32_t TBS_BOTH = 0x0008;
inline constexpr uint32_t TBS_NOTICKS = 0x0010;

// List view styles.
inline constexpr uint32_t LVS_REPORT = 0x0001;
inline constexpr uint32_t LVS_SINGLESEL = 0x0004;
inline constexpr uint32_t LVS_SHOWSELALWAYS = 0x0008;
inline constexpr uint32_t LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr uint32_t LVS_NOSORTHEADER = 0x8000;

// Extended styles of controls and dialogs.
inline constexpr uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr uint32_t WS_EX_STATICEDGE = 0x00020000;

// The classes of dialog controls: the predefined ones a template names by atom, and
// the common controls it names by text.
inline constexpr const char* kDialogClassName = "#32770";
inline constexpr const char* WC_BUTTONA = "Button";
inline constexpr const char* WC_STATICA = "Static";
inline constexpr const char* WC_COMBOBOXA = "ComboBox";
inline constexpr const char* TRACKBAR_CLASSA = "msctls_trackbar32";
inline constexpr const char* WC_LISTVIEWA = "SysListView32";

namespace Platform::DialogStyles {

// The atoms by which a template names a predefined control class.
struct ClassAtom {
    std::string_view name;
    uint16_t atom;
};
inline constexpr std::array<ClassAtom, 3> kClassAtoms{{
    {WC_BUTTONA, 0x0080},
    {WC_STATICA, 0x0082},
    {WC_COMBOBOXA, 0x0085},
}};

struct StyleName {
    std::string_view name;
    uint32_t value;
};

// Every style a dialog text may name.
inline constexpr std::array<StyleName, 45> kStyleNames{{
    {"WS_POPUP", kPopup},
    {"WS_CHILD", kChild},
    {"WS_VISIBLE", kVisible},
    {"WS_DISABLED", kDisabled},
    {"WS_CAPTION", kCaption},
    {"WS_BORDER", kBorder},
    {"WS_VSCROLL", kVScroll},
    {"WS_HSCROLL", kHScroll},
    {"WS_SYSMENU", kSysMenu},
    {"WS_GROUP", WS_GROUP},
    {"WS_TABSTOP", WS_TABSTOP},
    {"DS_SETFONT", DS_SETFONT},
    {"DS_MODALFRAME", DS_MODALFRAME},
    {"DS_SETFOREGROUND", DS_SETFOREGROUND},
    {"DS_3DLOOK", DS_3DLOOK},
    {"DS_FIXEDSYS", DS_FIXEDSYS},
    {"DS_CENTER", DS_CENTER},
    {"DS_SHELLFONT", DS_SHELLFONT},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON},
    {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
    {"BS_GROUPBOX", BS_GROUPBOX},
    {"SS_LEFT", SS_LEFT},
    {"SS_CENTER", SS_CENTER},
    {"SS_RIGHT", SS_RIGHT},
    {"SS_NOTIFY", SS_NOTIFY},
    {"CBS_DROPDOWN", CBS_DROPDOWN},
    {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    {"CBS_SORT", CBS_SORT},
    {"CBS_HASSTRINGS", CBS_HASSTRINGS},
    {"TBS_AUTOTICKS", TBS_AUTOTICKS},
    {"TBS_HORZ", TBS_HORZ},
    {"TBS_TOP", TBS_TOP},
    {"TBS_BOTH", TBS_BOTH},
    {"TBS_NOTICKS", TBS_NOTICKS},
    {"LVS_REPORT", LVS_REPORT},
    {"LVS_SINGLESEL", LVS_SINGLESEL},
    {"LVS_SHOWSELALWAYS", LVS_SHOWSELALWAYS},
    {"LVS_NOCOLUMNHEADER", LVS_NOCOLUMNHEADER},
    {"LVS_NOSORTHEADER", LVS_NOSORTHEADER},
    {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME},
    {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
    {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
    {"WS_EX_TOOLWINDOW", kToolWindow},
}};

// The ids a template may name by word.
inline constexpr std::array<StyleName, 3> kIdNames{{{"IDOK", 1}, {"IDCANCEL", 2}, {"IDC_STATIC", 0xFFFF}}};

} // namespace Platform::DialogStyles
