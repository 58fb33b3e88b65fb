/*
 * Builds a GTK widget for each dialog control and keeps the two in step, with the windows layer's
 * model as the owner of the state. Signal handlers pass the user's act to the model and then
 * report the control as changed. In the other direction, SyncControlState copies text, state,
 * sensitivity, visibility and focus from the model to the widget. It blocks the handlers
 * meanwhile, or the copy would come back as an act of the user. The control's handle is the data
 * of each handler and also the key by which the handlers are found for blocking.
 */
#include "GtkDialogView.h"
#include "GtkText.h"

#include "Platform/Windows/CommonControls.h"
#include "Platform/Windows/ControlStates.h"
#include "Platform/Windows/DialogControls.h"
#include "Platform/Windows/DialogInput.h"
#include "Platform/Windows/WindowText.h"

#include <cmath>
#include <strings.h>

namespace Platform::GtkView {

namespace {

using namespace Platform::Windowing;

// A trackbar's page, as the layer's keys move it: a fifth of the range.
constexpr double kTrackbarPageFraction = 5.0;

std::string WindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    // The extra character is room for the terminator that GetWindowTextA writes; the second resize
    // cuts it off again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return AnsiToUtf8(text);
}

// Window class names are compared without regard to case. A failed GetClassNameA counts as no
// match.
bool IsClass(HWND window, const char* name)
{
    char className[64] = {};
    return GetClassNameA(window, className, sizeof className) && strcasecmp(className, name) == 0;
}

// The handle itself is the signal data, so nothing has to be allocated or freed. SyncControlState
// matches handlers on this same pointer.
gpointer Data(HWND control)
{
    return static_cast<gpointer>(control);
}

HWND Control(gpointer data)
{
    return static_cast<HWND>(data);
}

// A user's act goes to the model; the widget then shows what the model made of it
// (a disabled control keeps its state).
void AfterUserAct(HWND control)
{
    NotifyWindowChanged(control);
}

void OnClicked(GtkButton*, gpointer data)
{
    UserClick(Control(data));
    AfterUserAct(Control(data));
}

// GTK has already flipped the box when this runs. The box keeps that look only if the model's
// check agrees once the control is synced.
void OnToggled(GtkToggleButton*, gpointer data)
{
    UserClick(Control(data));
    AfterUserAct(Control(data));
}

void OnComboChanged(GtkComboBox* combo, gpointer data)
{
    const int index = gtk_combo_box_get_active(combo);
    // GTK gives -1 when no row is active, which is not a choice to pass on.
    if (index >= 0)
        UserChoose(Control(data), index);
    AfterUserAct(Control(data));
}

void OnScaleMoved(GtkRange* range, gpointer data)
{
    // The scale moves in fractions while the model holds whole positions: 41.6 is passed on as 42.
    UserSlide(Control(data), static_cast<int>(std::lround(gtk_range_get_value(range))));
    AfterUserAct(Control(data));
}

// The signal does not say which rows changed, so each row is compared with the model and only the
// differences are sent. If the model has row 0 selected and the user clicks row 2, row 0 is sent
// as unselected and row 2 as selected.
void OnSelectionChanged(GtkTreeSelection* selection, gpointer data)
{
    const HWND list = Control(data);
    GtkTreeModel* model = nullptr;
    gtk_tree_selection_get_selected_rows(selection, &model);
    // The snapshot is taken once, before the first UserSelect, so the rows are compared with the
    // state before this act.
    const auto state = ControlStates::Instance().Snapshot(list);
    const auto* items = std::get_if<ListViewState>(&state);
    GtkTreeIter row;
    int index = 0;
    for (bool more = model && gtk_tree_model_get_iter_first(model, &row); more;
         more = gtk_tree_model_iter_next(model, &row), ++index) {
        const bool selected = gtk_tree_selection_iter_is_selected(selection, &row);
        // A row beyond the model's items, or a control without list state, counts as not selected
        // before.
        const bool wasSelected = items && static_cast<size_t>(index) < items->items.size() &&
                                 (items->items[static_cast<size_t>(index)].state & LVIS_SELECTED);
        if (selected != wasSelected)
            UserSelect(list, index, selected);
    }
    AfterUserAct(list);
}

gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer data)
{
    // SyncControlState also grabs the focus for a widget whose control has it already. This test
    // keeps such a grab from setting the model's focus again.
    if (GetFocus() != Control(data))
        SetFocus(Control(data));
    // FALSE lets GTK's own focus handling go on.
    return FALSE;
}

// Returns the tree view, which holds the state, and puts the scrolled window around it in
// `placed`, which is what goes into the dialog.
GtkWidget* MakeListView(HWND control, GtkWidget*& placed)
{
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    // The view holds its own reference to the store, so the creator's is dropped and the store
    // goes with the view.
    g_object_unref(store);
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    gtk_tree_view_append_column(GTK_TREE_VIEW(view),
                                gtk_tree_view_column_new_with_attributes("", renderer, "text", 0, nullptr));
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), (StyleOf(control) & LVS_NOCOLUMNHEADER) == 0);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    gtk_tree_selection_set_mode(selection, (StyleOf(control) & LVS_SINGLESEL) ? GTK_SELECTION_SINGLE
                                                                              : GTK_SELECTION_MULTIPLE);
    // The selection object sends this signal, not the view, so SyncControlState has to block
    // handlers on both.
    g_signal_connect(selection, "changed", G_CALLBACK(OnSelectionChanged), Data(control));
    placed = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(placed), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(placed), view);
    return view;
}

// `placed` must be null on entry: only the list view sets it, and a null afterwards means that the
// widget is placed directly.
GtkWidget* MakeWidget(HWND control, ControlKind kind, GtkWidget*& placed)
{
    GtkWidget* widget = nullptr;
    switch (kind) {
    case ControlKind::PushButton:
        widget = gtk_button_new_with_label("");
        g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), Data(control));
        break;
    case ControlKind::CheckBox:
        widget = gtk_check_button_new_with_label("");
        g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), Data(control));
        break;
    case ControlKind::GroupBox:
        widget = gtk_frame_new(nullptr);
        break;
    case ControlKind::ComboBox:
        widget = gtk_combo_box_text_new();
        g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), Data(control));
        break;
    case ControlKind::Trackbar:
        // These numbers only serve until the first sync, when SyncTrackbar replaces range, steps
        // and position.
        widget = gtk_scale_new(GTK_ORIENTATION_HORIZONTAL, gtk_adjustment_new(0, 0, 100, 1, 20, 0));
        gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
        g_signal_connect(widget, "value-changed", G_CALLBACK(OnScaleMoved), Data(control));
        break;
    case ControlKind::ListView:
        widget = MakeListView(control, placed);
        break;
    case ControlKind::Label:
    // A control of an unknown class still shows its text, as a label.
    case ControlKind::Other:
        widget = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(widget), 0.0F);
        gtk_label_set_yalign(GTK_LABEL(widget), 0.0F);
        gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
        break;
    }
    if (!placed)
        placed = widget;
    g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnFocusIn), Data(control));
    return widget;
}

void SyncComboBox(GtkWidget* widget, const ComboState& state)
{
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(widget);
    gtk_combo_box_text_remove_all(combo);
    for (const ComboItem& item : state.items)
        gtk_combo_box_text_append_text(combo, AnsiToUtf8(item.text).c_str());
    // The selection comes after the items because the row must exist to become active. A selection
    // of -1 leaves none active.
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget), state.selection);
}

void SyncTrackbar(GtkWidget* widget, const TrackbarState& state)
{
    // A maximum below the minimum gives an empty range at the minimum instead of a negative one.
    const double range = std::max(0, state.maximum - state.minimum);
    // A range of 0 to 100 gives a page of 20; 0 to 3 would give 0.6, which is raised to one step.
    // The page size of 0 lets the value reach the maximum.
    gtk_adjustment_configure(gtk_range_get_adjustment(GTK_RANGE(widget)), state.position, state.minimum,
                             state.minimum + range, 1.0, std::max(1.0, range / kTrackbarPageFraction), 0.0);
}

void SyncListView(GtkWidget* widget, const ListViewState& state)
{
    GtkTreeView* view = GTK_TREE_VIEW(widget);
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(view));
    GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
    // Clearing the rows drops their selection too, so it is rebuilt row by row from the model.
    gtk_list_store_clear(store);
    for (const ListViewItem& item : state.items) {
        GtkTreeIter row;
        // The first -1 appends the row and the last one ends the list of column values.
        gtk_list_store_insert_with_values(store, &row, -1, 0, AnsiToUtf8(item.text).c_str(), -1);
        if (item.state & LVIS_SELECTED)
            gtk_tree_selection_select_iter(selection, &row);
    }
}

void SyncState(HWND control, const ControlWidget& widget)
{
    const ControlState state = ControlStates::Instance().Snapshot(control);
    switch (widget.kind) {
    case ControlKind::PushButton:
        gtk_button_set_label(GTK_BUTTON(widget.widget), WindowText(control).c_str());
        break;
    case ControlKind::CheckBox: {
        gtk_button_set_label(GTK_BUTTON(widget.widget), WindowText(control).c_str());
        const auto* button = std::get_if<ButtonState>(&state);
        // Only BST_CHECKED shows a tick; an indeterminate check or a control without button state
        // shows none.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget.widget),
                                     button && button->check == BST_CHECKED);
        break;
    }
    case ControlKind::GroupBox:
        gtk_frame_set_label(GTK_FRAME(widget.widget), WindowText(control).c_str());
        break;
    case ControlKind::ComboBox:
        // A control whose snapshot holds another kind of state is shown as an empty list.
        SyncComboBox(widget.widget,
                     std::holds_alternative<ComboState>(state) ? std::get<ComboState>(state) : ComboState{});
        break;
    case ControlKind::Trackbar:
        SyncTrackbar(widget.widget, std::holds_alternative<TrackbarState>(state)
                                        ? std::get<TrackbarState>(state)
                                        : TrackbarState{});
        break;
    case ControlKind::ListView:
        SyncListView(widget.widget, std::holds_alternative<ListViewState>(state)
                                        ? std::get<ListViewState>(state)
                                        : ListViewState{});
        break;
    case ControlKind::Label:
    case ControlKind::Other:
        gtk_label_set_text(GTK_LABEL(widget.widget), WindowText(control).c_str());
        break;
    }
}

} // namespace

// The class decides first and, for buttons, the button type. Button types other than check boxes
// and group boxes become push buttons.
ControlKind KindOf(HWND control)
{
    if (IsClass(control, WC_BUTTONA)) {
        switch (ButtonType(control)) {
        case BS_AUTOCHECKBOX:
        case BS_CHECKBOX:
            return ControlKind::CheckBox;
        case BS_GROUPBOX:
            return ControlKind::GroupBox;
        default:
            return ControlKind::PushButton;
        }
    }
    if (IsClass(control, WC_STATICA))
        return ControlKind::Label;
    if (IsClass(control, WC_COMBOBOXA))
        return ControlKind::ComboBox;
    if (IsClass(control, TRACKBAR_CLASSA))
        return ControlKind::Trackbar;
    if (IsClass(control, WC_LISTVIEWA))
        return ControlKind::ListView;
    return ControlKind::Other;
}

// The widget is made without the control's text or state; SyncControlState fills those in.
ControlWidget MakeControlWidget(HWND dialog, HWND control)
{
    ControlWidget made;
    made.dialog = dialog;
    made.kind = KindOf(control);
    made.widget = MakeWidget(control, made.kind, made.placed);
    return made;
}

void SyncControlState(HWND control, const ControlWidget& widget)
{
    // Code changes reach the widget without a signal: the model changed already.
    std::vector<GObject*> senders{G_OBJECT(widget.widget)};
    if (widget.kind == ControlKind::ListView)
        senders.push_back(G_OBJECT(gtk_tree_view_get_selection(GTK_TREE_VIEW(widget.widget))));
    // The match is on the data alone, so one call per sender blocks the focus handler as well as
    // the one for the state.
    for (GObject* sender : senders)
        g_signal_handlers_block_matched(sender, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, Data(control));
    SyncState(control, widget);
    // Sensitivity and visibility go to the placed widget, so that a list view's scrolled window
    // follows along with the view.
    gtk_widget_set_sensitive(widget.placed, IsWindowEnabled(control));
    // The control's own style bit is used because IsWindowVisible is also false while the parent
    // is hidden.
    gtk_widget_set_visible(widget.placed, (StyleOf(control) & WS_VISIBLE) != 0);
    if (GetFocus() == control && gtk_widget_get_can_focus(widget.widget) &&
        !gtk_widget_has_focus(widget.widget))
        gtk_widget_grab_focus(widget.widget);
    // GLib counts blocks, so each needs its unblock. A return between the two loops would leave
    // the control deaf to the user.
    for (GObject* sender : senders)
        g_signal_handlers_unblock_matched(sender, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, Data(control));
}

} // namespace Platform::GtkView
