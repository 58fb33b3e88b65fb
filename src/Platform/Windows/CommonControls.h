// The controls of dialogs: buttons, statics, drop-down lists, trackbars and list
// views, with their messages and notifications. Changes made by messages notify
// nobody (the dialog view redraws them); only user actions send notifications.
#pragma once

#include "Platform/Types.h"
#include "Platform/Windows/Dialogs.h"

// Callers fill this structure themselves, so field order and types must stay as Win32 declares
// them.
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;
inline constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
inline constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
// A mask that already holds the two bits above (0x01 and 0x04) but not ICC_STANDARD_CLASSES, which
// lies outside the low byte.
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
inline constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;
// The classes are always there: TRUE.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);

// Buttons.
inline constexpr UINT BM_GETCHECK = 0x00F0;
// The new check value travels in wParam; ButtonProcedure stores it as given and answers 0.
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;

// Combo boxes (drop-down lists).
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
// ComboBoxProcedure takes every number from CB_ADDSTRING up to this one as a combo message and
// answers 0 for those it has no case for. A message added above this value needs that range
// widened.
inline constexpr UINT CB_SETITEMDATA = 0x0151;
// The same value as an empty selection, so CB_GETCURSEL answers CB_ERR when nothing is selected.
// Item data of -1 cannot be told from a failed CB_GETITEMDATA.
inline constexpr LRESULT CB_ERR = -1;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;

// Trackbars.
inline constexpr UINT TBM_GETPOS = WM_USER;
// Numbers from WM_USER up are private to a window class, so these mean a trackbar request just
// when sent to a trackbar.
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
// WM_HSCROLL codes of a trackbar (low word of wParam; the position in the high
// word for TB_THUMBTRACK and TB_THUMBPOSITION).
inline constexpr WORD TB_LINEUP = 0;
inline constexpr WORD TB_LINEDOWN = 1;
inline constexpr WORD TB_PAGEUP = 2;
inline constexpr WORD TB_PAGEDOWN = 3;
inline constexpr WORD TB_THUMBPOSITION = 4;
inline constexpr WORD TB_THUMBTRACK = 5;
inline constexpr WORD TB_TOP = 6;
inline constexpr WORD TB_BOTTOM = 7;
inline constexpr WORD TB_ENDTRACK = 8;

// List views (report view: one column of item texts).
inline constexpr UINT LVM_FIRST = 0x1000;
// Offsets are added to LVM_FIRST, so this message is 0x1004.
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr UINT LVM_GETITEMA = LVM_FIRST + 5;
inline constexpr UINT LVM_INSERTITEMA = LVM_FIRST + 7;
inline constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr UINT LVM_GETSTRINGWIDTHA = LVM_FIRST + 17;
inline constexpr UINT LVM_INSERTCOLUMNA = LVM_FIRST + 27;
inline constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
inline constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr UINT LVM_GETITEMTEXTA = LVM_FIRST + 45;
inline constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;

// The LVIF_ bits combine in LVITEMA::mask to name the fields that count: text and lParam together
// are 0x0005.
inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
// State bits are changed through stateMask: a mask of LVIS_SELECTED with state 0 deselects an item
// and leaves its focus bit alone.
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
// Zero, so it cannot be tested for with a bitwise and.
inline constexpr int LVCFMT_LEFT = 0x0000;

struct LVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    // The text belongs to the caller: a terminated string when setting, a buffer of cchTextMax
    // characters when reading.
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LVITEM = LVITEMA;
using LPLVITEMA = LVITEMA*;

struct LVCOLUMNA {
    // LVCF_ bits, which are numbered apart from LVIF_: 0x0002 is the width here but the image in
    // an item's mask.
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
};
using LVCOLUMN = LVCOLUMNA;
using LPLVCOLUMNA = LVCOLUMNA*;
