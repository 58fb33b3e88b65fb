// The controls of dialogs: what messages change silently and what a user's act
// tells the dialog.
#include "DialogTestSupport.h"
#include "Platform/Windows/Keyboard.h"

#include <gtest/gtest.h>

namespace {

using namespace DialogTest;
namespace Script = Platform::DialogScript;

using DialogControlsFixture = Fixture;

using Commands_t = std::vector<std::pair<int, int>>;

// Reads the state of the box inside the BN_CLICKED handler, which shows that the box toggles
// before it notifies the dialog. A handler can therefore use the new state directly.
TEST_F(DialogControlsFixture, AutoCheckBoxIsCheckedInsideItsClick)
{
    std::vector<UINT> statesInClick;
    // Capturing by reference works because the dialog is modal: RunDialog returns before
    // statesInClick goes out of scope.
    CurrentHandler() = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == kCheckBox && HIWORD(wParam) == BN_CLICKED) {
            EXPECT_EQ(reinterpret_cast<HWND>(lParam), GetDlgItem(dialog, kCheckBox));
            statesInClick.push_back(IsDlgButtonChecked(dialog, kCheckBox));
        }
        return DefaultHandling(dialog, message, wParam, lParam);
    };
    // The two clicks check and uncheck the box, and the space key checks it again. The key goes to
    // the control with the focus, so the focus is set in a step before it.
    Script::QueueForNextDialog({Script::Click(kCheckBox), Script::Click(kCheckBox),
                                Script::Run([](HWND dialog) { SetFocus(GetDlgItem(dialog, kCheckBox)); }),
                                Script::Key(VK_SPACE)});
    RunDialog(kControlsDialog);
    EXPECT_EQ(statesInClick, (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED, BST_CHECKED}));
}

// Changes controls through messages and API calls, as code does, and expects neither a command nor
// a scroll notification. Only acts of the user may tell the dialog something, or a handler that
// updates controls would trigger itself.
TEST_F(DialogControlsFixture, CodeChangesSendNothing)
{
    CurrentHandler() = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            CheckDlgButton(dialog, kCheckBox, BST_CHECKED);
            SendDlgItemMessageA(dialog, kComboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
            SendDlgItemMessageA(dialog, kComboBox, CB_SETCURSEL, 0, 0);
            // The range goes before the position, because a position is clamped to the range in
            // force; 50 lies inside 0 to 100.
            SendDlgItemMessageA(dialog, kTrackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
            SendDlgItemMessageA(dialog, kTrackbar, TBM_SETPOS, TRUE, 50);
            SetDlgItemTextA(dialog, kLabel, "changed");
            EnableWindow(GetDlgItem(dialog, kCheckBox), FALSE);
        }
        return DefaultHandling(dialog, message, wParam, lParam);
    };
    // Confirms that the changes took effect. Otherwise the empty logs below could also mean that
    // nothing had happened.
    Script::QueueForNextDialog({Script::Run([](HWND dialog) {
                                    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheckBox), BST_CHECKED);
                                    EXPECT_EQ(SendDlgItemMessageA(dialog, kTrackbar, TBM_GETPOS, 0, 0), 50);
                                }),
                                Script::Click(IDOK)});
    EXPECT_EQ(RunDialog(kControlsDialog), IDOK);
    // The one command is the scripted click that closes the dialog.
    EXPECT_EQ(Commands(), (Commands_t{{IDOK, BN_CLICKED}}));
    EXPECT_TRUE(ScrollCodes().empty());
}

// The script acts on a disabled button and a disabled list, then enables the button and clicks it
// again. The log must hold the second click and the closing one, and nothing from the steps
// before.
TEST_F(DialogControlsFixture, DisabledControlsTakeNoInput)
{
    Script::QueueForNextDialog(
        {Script::Click(kDisabledButton), Script::Run([](HWND dialog) {
             EnableWindow(GetDlgItem(dialog, kComboBox), FALSE);
             // Gives Choose an item to pick, so that its silence comes from the disabled state and
             // not from an empty list. The message itself still works on a disabled control.
             SendDlgItemMessageA(dialog, kComboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
         }),
         Script::Choose(kComboBox, 0), Script::Run([](HWND dialog) {
             // EnableWindow returns whether the window was disabled before the call, not whether
             // the call succeeded.
             EXPECT_EQ(EnableWindow(GetDlgItem(dialog, kDisabledButton), TRUE), TRUE) << "it was disabled";
         }),
         Script::Click(kDisabledButton), Script::Click(IDOK)});
    RunDialog(kControlsDialog);
    EXPECT_EQ(Commands(), (Commands_t{{kDisabledButton, BN_CLICKED}, {IDOK, BN_CLICKED}}));
}

TEST_F(DialogControlsFixture, DropDownListKeepsOrderDataAndSelection)
{
    Script::QueueForNextDialog(
        {Script::Run([](HWND dialog) {
             const HWND combo = GetDlgItem(dialog, kComboBox);
             // CB_ERR stands for "no selection" here, and for an index out of range further down.
             EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "none yet";
             for (const char* text : {"5:4", "4:3", "16:9"})
                 SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
             EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a")), 3)
                 << "the index of the added item: not sorted";
             // The number is kept beside the item's text and does not change it, as the text read
             // from index 2 below shows.
             EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, 2, 4), TRUE);
             EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 2, 0), 4);
             // Four items were added, so index 9 is past the end.
             EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 9, 0), CB_ERR);
             // An index out of range is refused, and the list is still without a selection
             // afterwards.
             EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 9, 0), CB_ERR);
             EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
             char text[8] = {};
             // The returned length leaves out the terminator: "16:9" has 4 characters. Finding it
             // at index 2 shows that the order of insertion is kept; a sorted list would have it
             // first.
             EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text)), 4);
             EXPECT_STREQ(text, "16:9");
         }),
         Script::Choose(kComboBox, 2), Script::Run([](HWND dialog) {
             const HWND combo = GetDlgItem(dialog, kComboBox);
             EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
             // Emptying the list also drops the selection made by Choose, so no stale index 2
             // remains.
             SendMessageA(combo, CB_RESETCONTENT, 0, 0);
             EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
             EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
         }),
         Script::Click(IDOK)});
    RunDialog(kControlsDialog);
    // Only the scripted choice and the closing click are logged, with CBN_SELCHANGE before
    // CBN_SELENDOK. Adding items, CB_SETCURSEL and CB_RESETCONTENT send no command.
    EXPECT_EQ(Commands(),
              (Commands_t{{kComboBox, CBN_SELCHANGE}, {kComboBox, CBN_SELENDOK}, {IDOK, BN_CLICKED}}));
}

TEST_F(DialogControlsFixture, TrackbarClampsAndAUserMoveScrolls)
{
    std::vector<LRESULT> positions;
    CurrentHandler() = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (message == WM_HSCROLL) {
            EXPECT_EQ(reinterpret_cast<HWND>(lParam), GetDlgItem(dialog, kTrackbar));
            // Read while the notification is being handled, so the recorded value shows that the
            // trackbar has moved before the dialog hears of it.
            positions.push_back(SendDlgItemMessageA(dialog, kTrackbar, TBM_GETPOS, 0, 0));
        }
        return DefaultHandling(dialog, message, wParam, lParam);
    };
    Script::QueueForNextDialog({Script::Run([](HWND dialog) {
                                    const HWND trackbar = GetDlgItem(dialog, kTrackbar);
                                    // MAKELPARAM packs the minimum into the low word and the
                                    // maximum into the high word: 0 to 4.
                                    SendMessageA(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 4));
                                    SendMessageA(trackbar, TBM_SETPOS, TRUE, 9);
                                    EXPECT_EQ(SendMessageA(trackbar, TBM_GETPOS, 0, 0), 4) << "clamped";
                                    // Below the minimum the position is clamped as well, so -3
                                    // becomes 0.
                                    SendMessageA(trackbar, TBM_SETPOS, TRUE, -3);
                                    EXPECT_EQ(SendMessageA(trackbar, TBM_GETPOS, 0, 0), 0);
                                }),
                                Script::Slide(kTrackbar, 3), Script::Slide(kTrackbar, 7),
                                Script::Click(IDOK)});
    RunDialog(kControlsDialog);
    EXPECT_EQ(ScrollCodes(), (std::vector<int>{TB_THUMBTRACK, TB_ENDTRACK, TB_THUMBTRACK, TB_ENDTRACK}));
    // Each slide sends two notifications, one for the tracking and one for its end, and both see
    // the final position. The slide to 3 gives 3, 3; the slide to 7 is clamped to the maximum and
    // gives 4, 4. The TBM_SETPOS messages add no entries.
    EXPECT_EQ(positions, (std::vector<LRESULT>{3, 3, 4, 4}));
}

TEST_F(DialogControlsFixture, ListViewItemsAndSelection)
{
    Script::QueueForNextDialog(
        {Script::Run([](HWND dialog) {
             const HWND list = GetDlgItem(dialog, kListView);
             char header[] = "FileName";
             const auto width = SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(header));
             // The headless font is 6 pixels wide for each character, so "FileName" measures 48
             // and the column below gets 48 + 15 = 63.
             EXPECT_EQ(width, 8 * 6) << "eight characters of the headless font";
             LVCOLUMNA column{};
             // The mask names the members that are filled in. LVCF_FMT is among them, so the zero
             // from the initializer counts as the alignment, which is left.
             column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
             column.pszText = header;
             column.cx = static_cast<int>(width + 15);
             EXPECT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)), 0);
             EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), width + 15);
             for (const char* text : {"a.mp3", "b.mp3", "c.mp3"}) {
                 LVITEMA item{};
                 item.mask = LVIF_TEXT;
                 // The current count is the index after the last item, so each insertion appends:
                 // 0, 1, 2.
                 item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
                 // The structure serves for reading and writing text and so has a non-const
                 // pointer; an insertion only reads from it.
                 item.pszText = const_cast<LPSTR>(text);
                 SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
             }
             EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
         }),
         Script::Select(kListView, 0), Script::Select(kListView, 2), Script::Deselect(kListView, 0),
         Script::Run([](HWND dialog) {
             const HWND list = GetDlgItem(dialog, kListView);
             EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
             char text[16] = {};
             LVITEMA item{};
             item.mask = LVIF_STATE | LVIF_TEXT;
             item.iItem = 2;
             // Only the state bits named here are reported in item.state, so it can be compared
             // with LVIS_SELECTED directly.
             item.stateMask = LVIS_SELECTED;
             // When an item is read, this points to the caller's buffer, and cchTextMax limits
             // what is copied into it.
             item.pszText = text;
             item.cchTextMax = sizeof text;
             ASSERT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
             EXPECT_EQ(item.state, LVIS_SELECTED);
             EXPECT_STREQ(text, "c.mp3");
             // Item 2 is the selected one, so deleting it lowers the item count to 2 and the
             // selected count to 0; the selection does not pass to a neighbour.
             EXPECT_TRUE(SendMessageA(list, LVM_DELETEITEM, 2, 0));
             // Index 5 is past the two items left, so nothing is deleted.
             EXPECT_FALSE(SendMessageA(list, LVM_DELETEITEM, 5, 0));
             EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
             EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
             LVITEMA select{};
             // stateMask says which bits to change and state gives their new values. The item
             // index goes in the message's wParam, so iItem and mask can stay zero.
             select.state = LVIS_SELECTED;
             select.stateMask = LVIS_SELECTED;
             EXPECT_TRUE(SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select)));
             // The last argument selects the bits to return, so the result is LVIS_SELECTED alone
             // even if other bits are set.
             EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), LRESULT(LVIS_SELECTED));
         }),
         Script::Click(IDOK)});
    EXPECT_EQ(RunDialog(kControlsDialog), IDOK);
}

} // namespace
