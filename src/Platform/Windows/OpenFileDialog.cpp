/*
 * Implements the open-file call without drawing a dialog itself. GetOpenFileNameA checks the
 * caller's structure, turns it into an OpenFileRequest, records that, and asks the active dialog
 * view or, without one, the dialog script. The choice is then laid out as bytes and copied into
 * the caller's buffers only if it fits. The reason for a failure is kept per thread for
 * CommDlgExtendedError.
 */
#include "Platform/Windows/OpenFileDialog.h"

#include "Platform/Windows/DialogScript.h"
#include "Platform/Windows/DialogView.h"

#include <cstring>
#include <string>

namespace {

thread_local DWORD t_lastError = 0;

BOOL Fail(DWORD error)
{
    t_lastError = error;
    return FALSE;
}

// "Text\0Pattern\0...\0\0" into pairs.
std::vector<std::pair<std::string, std::string>> ReadFilters(LPCSTR filter)
{
    std::vector<std::pair<std::string, std::string>> filters;
    for (LPCSTR at = filter; at && *at;) {
        std::string text = at;
        at += text.size() + 1;
        std::string pattern = at;
        // Steps over the pattern's terminator only when there is a pattern. For "All\0\0" the
        // pattern is empty and `at` stays on the last null, which ends the loop instead of reading
        // past the list.
        at += pattern.size() + (*at ? 1 : 0);
        filters.emplace_back(std::move(text), std::move(pattern));
    }
    return filters;
}

Platform::OpenFileRequest RequestOf(const OPENFILENAMEA& dialog)
{
    Platform::OpenFileRequest request;
    request.owner = dialog.hwndOwner;
    request.filters = ReadFilters(dialog.lpstrFilter);
    request.filterIndex = dialog.nFilterIndex;
    request.flags = dialog.Flags;
    request.bufferSize = dialog.nMaxFile;
    request.initialFolder = dialog.lpstrInitialDir ? dialog.lpstrInitialDir : "";
    request.title = dialog.lpstrTitle ? dialog.lpstrTitle : "";
    request.defaultExtension = dialog.lpstrDefExt ? dialog.lpstrDefExt : "";
    return request;
}

std::string WithSeparator(const std::string& folder)
{
    return folder.empty() || folder.back() == '\\' ? folder : folder + '\\';
}

// The bytes of lpstrFile and the offset of the (first) name in them.
struct Layout {
    std::string bytes;
    size_t nameOffset = 0;
};

// One name gives a full path: "C:\docs" and "a.txt" become "C:\docs\a.txt\0" with the name at
// offset 8. Several give "C:\docs\0a.txt\0b.txt\0\0", also with offset 8. There must be at least
// one name, as front() needs it; the caller checks this.
Layout LayOut(const Platform::OpenFileChoice& choice, bool severalAllowed)
{
    Layout layout;
    if (choice.names.size() == 1 || !severalAllowed) {
        layout.bytes = WithSeparator(choice.folder);
        layout.nameOffset = layout.bytes.size();
        layout.bytes += choice.names.front();
        layout.bytes += '\0';
        return layout;
    }
    layout.bytes = choice.folder;
    layout.bytes += '\0';
    layout.nameOffset = layout.bytes.size();
    for (const std::string& name : choice.names) {
        layout.bytes += name;
        layout.bytes += '\0';
    }
    layout.bytes += '\0';
    return layout;
}

// The offset just past the last dot, 10 for "C:\docs\a.txt". A dot before the name belongs to a
// folder, so "C:\v1.2\readme" gives 0.
WORD ExtensionOffset(const std::string& path, size_t nameOffset)
{
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos || dot < nameOffset ? 0 : static_cast<WORD>(dot + 1);
}

void CopyTitle(OPENFILENAMEA& dialog, const std::string& name)
{
    if (!dialog.lpstrFileTitle || dialog.nMaxFileTitle == 0)
        return;
    // A long name is cut to leave room for the terminator.
    const size_t count = std::min<size_t>(name.size(), dialog.nMaxFileTitle - 1);
    std::memcpy(dialog.lpstrFileTitle, name.data(), count);
    dialog.lpstrFileTitle[count] = '\0';
}

std::optional<Platform::OpenFileChoice> AskUser(const Platform::OpenFileRequest& request)
{
    if (Platform::IDialogView* view = Platform::ActiveDialogView())
        return view->ShowOpenFile(request);
    // The outer optional is empty when the script holds no answer, the inner one when the answer
    // has no choice; both come out as nothing chosen.
    auto answer = Platform::DialogScript::TakeOpenFileAnswer();
    return answer ? *answer : std::nullopt;
}

} // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn)
{
    // Cleared first, so that a cancelled dialog returns FALSE with error 0 and can be told from a
    // failure.
    t_lastError = 0;
    if (!lpofn || lpofn->lStructSize != sizeof(OPENFILENAMEA))
        return Fail(CDERR_STRUCTSIZE);
    if (!lpofn->lpstrFile || lpofn->nMaxFile == 0)
        return Fail(CDERR_INITIALIZATION);
    const Platform::OpenFileRequest request = RequestOf(*lpofn);
    // Recorded before asking, so the request is kept even when nothing is chosen.
    Platform::DialogScript::RecordOpenFileRequest(request);
    const auto choice = AskUser(request);
    if (!choice || choice->names.empty())
        return FALSE;

    const bool severalAllowed = (lpofn->Flags & OFN_ALLOWMULTISELECT) != 0;
    const Layout layout = LayOut(*choice, severalAllowed);
    // The layout's size already counts its terminators, so an exact fit is accepted.
    if (layout.bytes.size() > lpofn->nMaxFile) {
        // The size needed, in the buffer's first two bytes, as the system gives it.
        const auto needed = static_cast<WORD>(std::min<size_t>(layout.bytes.size(), 0xFFFF));
        if (lpofn->nMaxFile >= sizeof needed)
            std::memcpy(lpofn->lpstrFile, &needed, sizeof needed);
        return Fail(FNERR_BUFFERTOOSMALL);
    }
    std::memcpy(lpofn->lpstrFile, layout.bytes.data(), layout.bytes.size());
    lpofn->nFileOffset = static_cast<WORD>(layout.nameOffset);
    const bool one = choice->names.size() == 1 || !severalAllowed;
    // The closing null is cut off so that only the path is searched; with several names there is
    // no single extension, hence 0.
    lpofn->nFileExtension =
        one ? ExtensionOffset(layout.bytes.substr(0, layout.bytes.size() - 1), layout.nameOffset) : 0;
    if (one)
        CopyTitle(*lpofn, choice->names.front());
    return TRUE;
}

DWORD CommDlgExtendedError()
{
    return t_lastError;
}
