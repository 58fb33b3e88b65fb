// Message boxes and the open-file dialog on GTK.
#include "GtkDialogView.h"
#include "GtkText.h"

#include "Platform/Files/Paths.h"
#include "Platform/Windows/MessageBox.h"
#include "Platform/Windows/OpenFileDialog.h"

#include <cctype>
#include <filesystem>
#include <sstream>
#include <vector>

namespace Platform::GtkView {

namespace {

// The answer doubles as the GTK response id of the button. The underscore in a label marks the
// letter that GTK makes its mnemonic.
struct ButtonChoice {
    const char* label;
    int answer;
};

// The order here is the order in which the buttons are added. MB_OK and types not listed take the
// default, so there is at least one button.
std::vector<ButtonChoice> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{"_OK", IDOK}, {"_Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}};
    case MB_YESNO:
        return {{"_Yes", IDYES}, {"_No", IDNO}};
    case MB_RETRYCANCEL:
        return {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}};
    default:
        return {{"_OK", IDOK}};
    }
}

GtkMessageType MessageTypeOf(UINT type)
{
    // The icon bits form one number, so they are compared whole and not bit by bit: MB_ICONWARNING
    // is 0x30, which holds the bits of both MB_ICONERROR (0x10) and MB_ICONQUESTION (0x20).
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION:
        return GTK_MESSAGE_QUESTION;
    case MB_ICONWARNING:
        return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION:
        return GTK_MESSAGE_INFO;
    default:
        return GTK_MESSAGE_OTHER;
    }
}

// Closing the box without a button: Cancel when there is one, else the only button.
int ClosedAnswer(const std::vector<ButtonChoice>& buttons)
{
    for (const ButtonChoice& button : buttons)
        if (button.answer == IDCANCEL)
            return IDCANCEL;
    // Yes/No and Abort/Retry/Ignore have several buttons and no Cancel, so closing them gives
    // IDCANCEL, which none of their buttons gives.
    return buttons.size() == 1 ? buttons.front().answer : IDCANCEL;
}

// "*.mp3" matching "A.MP3" too, as the system's filters do.
std::string CaselessPattern(const std::string& pattern)
{
    // Each letter becomes a set of its two cases and other characters stay as they are: "*.mp3"
    // turns into "*.[mM][pP]3".
    std::string out;
    for (char c : pattern) {
        // std::isalpha is undefined for negative values, which a plain char above 127 can have.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalpha(byte)) {
            out += '[';
            out += static_cast<char>(std::tolower(byte));
            out += static_cast<char>(std::toupper(byte));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

// Adds the filters in the request's order and preselects the one at filterIndex, which counts from
// 1.
void AddFilters(GtkFileChooser* chooser, const OpenFileRequest& request)
{
    GtkFileFilter* chosen = nullptr;
    DWORD index = 1;
    for (const auto& [text, patterns] : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, AnsiToUtf8(text).c_str());
        // One filter can hold several patterns: "*.mp3;*.wav" adds two, and empty pieces such as a
        // trailing ";" are skipped.
        std::istringstream list(patterns);
        for (std::string pattern; std::getline(list, pattern, ';');)
            if (!pattern.empty())
                gtk_file_filter_add_pattern(filter, CaselessPattern(pattern).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
        // An index of 0 is taken as 1. An index past the last filter matches none, and the chooser
        // is then left with its own choice.
        if (index++ == std::max<DWORD>(request.filterIndex, 1))
            chosen = filter;
    }
    if (chosen)
        gtk_file_chooser_set_filter(chooser, chosen);
}

// The folder is taken from the first file and each name is stored without its path. The chooser
// must still exist here.
OpenFileChoice ChoiceOf(GtkFileChooser* chooser)
{
    OpenFileChoice choice;
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* at = files; at; at = at->next) {
        const std::filesystem::path path(static_cast<const char*>(at->data));
        if (choice.folder.empty())
            choice.folder = WindowsPath(path.parent_path());
        choice.names.push_back(Utf8ToAnsi(path.filename().string()));
    }
    // GTK hands over both the list and its strings, so both are freed.
    g_slist_free_full(files, g_free);
    return choice;
}

} // namespace

std::optional<int> GtkDialogView::ShowMessageBox(HWND owner, const std::string& text,
                                                 const std::string& caption, UINT type)
{
    const std::vector<ButtonChoice> buttons = ButtonsOf(type);
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    GtkWidget* box = gtk_message_dialog_new(WindowOf(owner), GTK_DIALOG_MODAL, MessageTypeOf(type),
                                            GTK_BUTTONS_NONE, "%s", AnsiToUtf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), AnsiToUtf8(caption).c_str());
    for (const ButtonChoice& button : buttons)
        gtk_dialog_add_button(GTK_DIALOG(box), button.label, button.answer);
    const int response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // The button answers are positive and GTK's own responses, such as the one for a closed
    // window, are negative, so the sign tells them apart.
    return response > 0 ? response : ClosedAnswer(buttons);
}

// The result stays empty unless the user accepts.
std::optional<OpenFileChoice> GtkDialogView::ShowOpenFile(const OpenFileRequest& request)
{
    const std::string title = request.title.empty() ? "Open" : AnsiToUtf8(request.title);
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title.c_str(), WindowOf(request.owner), GTK_FILE_CHOOSER_ACTION_OPEN,
                                    "_Cancel", GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, (request.flags & OFN_ALLOWMULTISELECT) != 0);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    AddFilters(chooser, request);
    std::optional<OpenFileChoice> choice;
    // The choice is read before the dialog is destroyed, because the chooser is the dialog itself.
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT)
        choice = ChoiceOf(chooser);
    gtk_widget_destroy(dialog);
    return choice;
}

} // namespace Platform::GtkView
