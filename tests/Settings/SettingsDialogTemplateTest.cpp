// The settings dialog's template as the program carries it: the dialog's frame and
// font, and the 32 controls in tab order with their numbers, classes, styles and
// places.
#include "Platform/Files/Resources.h"
#include "Platform/Windows/DialogStyles.h"
#include "Platform/Windows/DialogTemplate.h"
#include "Platform/Windows/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Platform::Windowing::DialogItemTemplate;
using Platform::Windowing::DialogTemplate;

constexpr int kSettingsDialog = 2003;
// The id the reader is expected to give for controls the program never addresses, such as the
// group boxes around the options.
constexpr int kNoNumber = -1;

// Styles are compared as whole values, so these sums must name every flag of a control; one flag
// too many in the template fails as surely as one missing.
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
constexpr DWORD kGroupBox = kShown | BS_GROUPBOX;
constexpr DWORD kCheckBox = kShown | BS_AUTOCHECKBOX | WS_TABSTOP;
// A drop-down list's height in the template includes its opened list. That is why the video mode
// row is 100 units high from y 28 and reaches down to 128, across the rows below it.
constexpr DWORD kDropDownList = kShown | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kPushButton = kShown | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefaultButton = kShown | BS_DEFPUSHBUTTON | WS_TABSTOP;
// WS_GROUP starts a new group at each label, which ends the run of controls before it for the
// arrow keys.
constexpr DWORD kLabel = kShown | SS_LEFT | WS_GROUP;
constexpr DWORD kPlainTrackbar = kShown | TBS_NOTICKS | WS_TABSTOP;
constexpr DWORD kTickedTrackbar = kShown | TBS_AUTOTICKS | TBS_TOP | WS_TABSTOP;

// One row of the expected template. Places and sizes are in dialog units, relative to the dialog's
// client area, and not in pixels.
struct ExpectedControl {
    int id;
    const char* className;
    DWORD style;
    int x, y, cx, cy;
    DWORD exStyle;
    const char* text;
};

// The order of the rows is part of the test: row i is compared with item i, and the template's
// order is the tab order. Numbers 1 and 2 are IDOK and IDCANCEL, which the dialog manager sends
// for Enter and Esc. Texts with a value in them, such as "Gamma control: 1.0", are what the
// template holds before the program sets them.
constexpr ExpectedControl kControls[] = {
    {1014, WC_BUTTONA, kGroupBox, 7, 7, 119, 39, 0, "Video mode selection"},
    {1012, WC_BUTTONA, kCheckBox, 10, 16, 114, 10, 0, "Use desktop settings"},
    {1001, WC_COMBOBOXA, kDropDownList, 10, 28, 114, 100, 0, ""},
    {1015, WC_BUTTONA, kGroupBox, 129, 7, 162, 39, 0, "Monitor selection"},
    {1013, WC_BUTTONA, kCheckBox, 132, 16, 154, 10, 0, "Show a blank screen on all monitors"},
    {1002, WC_COMBOBOXA, kDropDownList, 132, 28, 156, 60, 0, ""},
    {1, WC_BUTTONA, kDefaultButton, 296, 11, 53, 14, 0, "OK"},
    {2, WC_BUTTONA, kPushButton, 296, 30, 53, 14, 0, "Cancel"},
    {kNoNumber, WC_BUTTONA, kGroupBox, 7, 45, 342, 42, 0, "Options"},
    {1023, WC_BUTTONA, kCheckBox, 10, 56, 110, 10, 0, "Exit on mouse move"},
    {1042, WC_STATICA, kLabel, 125, 57, 87, 9, 0, "Gamma control: 1.0"},
    {1043, TRACKBAR_CLASSA, kPlainTrackbar, 216, 56, 131, 12, 0, ""},
    {1059, WC_BUTTONA, kCheckBox, 10, 70, 104, 8, 0, "Widescreen emulation"},
    {kNoNumber, WC_STATICA, kLabel, 125, 70, 88, 8, 0, "Monitor aspect ratio:"},
    {1058, WC_COMBOBOXA, kDropDownList, 220, 68, 123, 30, 0, ""},
    {kNoNumber, WC_BUTTONA, kGroupBox, 7, 88, 341, 32, 0, "Video options"},
    {1070, TRACKBAR_CLASSA, kTickedTrackbar, 121, 94, 226, 22, 0, ""},
    {1071, WC_STATICA, kLabel, 10, 102, 110, 10, 0, "Graphics quality: Medium"},
    {kNoNumber, WC_BUTTONA, kGroupBox, 7, 121, 341, 24, 0, "Animated Wallpaper options"},
    {1072, WC_BUTTONA, kCheckBox, 10, 131, 160, 10, 0, "Run at Windows startup"},
    {kNoNumber, WC_BUTTONA, kGroupBox, 7, 146, 342, 55, 0, "Sound options"},
    {1022, WC_BUTTONA, kCheckBox, 10, 157, 85, 10, 0, "Enable sounds"},
    {1046, WC_STATICA, kLabel, 125, 158, 90, 8, 0, "Sounds volume: 100%"},
    {1047, TRACKBAR_CLASSA, kPlainTrackbar, 216, 157, 131, 12, 0, ""},
    {1032, WC_BUTTONA, kCheckBox, 10, 171, 87, 9, 0, "Enable music"},
    {1045, WC_STATICA, kLabel, 125, 172, 90, 8, 0, "Music volume: 100%"},
    {1044, TRACKBAR_CLASSA, kPlainTrackbar, 216, 171, 131, 12, 0, ""},
    {1069, WC_BUTTONA, kCheckBox, 10, 186, 102, 10, 0, "Play my music"},
    {4, WC_BUTTONA, kPushButton, 125, 184, 116, 14, WS_EX_STATICEDGE, "Edit Playlist..."},
    {kNoNumber, WC_BUTTONA, kGroupBox, 7, 202, 342, 22, 0, "Products"},
    {1027, WC_STATICA, kLabel, 12, 212, 240, 10, 0,
     "Please take a look at our web site for more great 3D screensavers"},
    {6, WC_BUTTONA, kPushButton, 268, 208, 77, 14, WS_EX_STATICEDGE, "Visit..."},
};

DialogTemplate ReadSettingsTemplate()
{
    // A null module means the running executable, so the dialog resource has to be linked into the
    // test program itself.
    const HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(kSettingsDialog), RT_DIALOG);
    EXPECT_NE(found, nullptr);
    // ASSERT_NE cannot be used in a function that returns a value. The failure is recorded above
    // and an empty template goes back, so the callers fail on their comparisons instead of reading
    // a null pointer.
    if (found == nullptr)
        return {};
    // The pointer leads into the loaded module and stays valid as long as the module does; there
    // is nothing to free.
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
    const std::optional<DialogTemplate> read =
        Platform::Windowing::ReadDialogTemplate(bytes, SizeofResource(nullptr, found));
    EXPECT_TRUE(read.has_value());
    return read.value_or(DialogTemplate{});
}

TEST(SettingsDialogTemplate, FrameFontAndSize)
{
    const DialogTemplate dialog = ReadSettingsTemplate();
    EXPECT_EQ(dialog.style, DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(dialog.caption, "Glimm Wyldra 3D Screensaver 1.0 Configuration");
    EXPECT_EQ(dialog.fontName, "MS Shell Dlg");
    EXPECT_EQ(dialog.pointSize, 8);
    // The frame follows from the controls: the widest ones end at 7 + 342 = 349 and the lowest at
    // 202 + 22 = 224. The left margin of 7 repeated on the right and below gives 356 by 231.
    EXPECT_EQ(dialog.rect.cx, 356);
    EXPECT_EQ(dialog.rect.cy, 231) << "the controls' 224 and the margin";
}

TEST(SettingsDialogTemplate, ControlsInOrderWithTheirNumbersClassesStylesAndPlaces)
{
    const DialogTemplate dialog = ReadSettingsTemplate();
    // Must stop the test when the counts differ, because the loop runs over the template's items
    // and uses the same index in kControls. An empty template from a failed read ends here too.
    ASSERT_EQ(dialog.items.size(), std::size(kControls));
    for (size_t i = 0; i < dialog.items.size(); ++i) {
        const DialogItemTemplate& item = dialog.items[i];
        const ExpectedControl& expected = kControls[i];
        SCOPED_TRACE("control " + std::to_string(i) + ": " + std::to_string(expected.id));
        EXPECT_EQ(item.id, expected.id);
        EXPECT_EQ(item.className, expected.className);
        EXPECT_EQ(item.style, expected.style);
        EXPECT_EQ(item.exStyle, expected.exStyle);
        EXPECT_EQ(item.text, expected.text);
        EXPECT_EQ(item.rect.x, expected.x);
        EXPECT_EQ(item.rect.y, expected.y);
        EXPECT_EQ(item.rect.cx, expected.cx);
        EXPECT_EQ(item.rect.cy, expected.cy);
    }
}

} // namespace
