// The user of headless dialogs, for tests: actions played on a dialog once its
// loop has nothing else to do, answers of open-file dialogs, and what the program
// last asked of one. A dialog takes the script set for its template id, else the
// actions queued for the next dialog; with none left (and no view) it gets
// WM_CLOSE.
#pragma once

#include "Platform/Types.h"
#include "Platform/Windows/DialogView.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace Platform::DialogScript {

enum class ActionKind { Click, Choose, Slide, Select, Deselect, Key, Close, Run };

struct Action {
    ActionKind kind;
    int control = 0; // the control's id
    int value = 0;   // item, position or virtual key
    std::function<void(HWND dialog)> run;
};

inline Action Click(int button)
{
    return {ActionKind::Click, button, 0, {}};
}
inline Action Choose(int comboBox, int index)
{
    return {ActionKind::Choose, comboBox, index, {}};
}
inline Action Slide(int trackbar, int position)
{
    return {ActionKind::Slide, trackbar, position, {}};
}
inline Action Select(int listView, int item)
{
    return {ActionKind::Select, listView, item, {}};
}
inline Action Deselect(int listView, int item)
{
    return {ActionKind::Deselect, listView, item, {}};
}
inline Action Key(int virtualKey)
{
    return {ActionKind::Key, 0, virtualKey, {}};
}
inline Action Close()
{
    return {ActionKind::Close, 0, 0, {}};
}
// Runs code inside the dialog's loop (to look at it, or to act as the program).
inline Action Run(std::function<void(HWND dialog)> code)
{
    return {ActionKind::Run, 0, 0, std::move(code)};
}

// Actions of the next dialog that opens and has no script of its own.
void QueueForNextDialog(std::vector<Action> actions);
// Actions of the next dialog made from that template (nested dialogs too).
void SetScript(int templateId, std::vector<Action> actions);
// The answer of the next open-file dialog; nothing means the user cancelled. With
// no answer queued the dialog is cancelled.
void QueueOpenFileAnswer(std::optional<OpenFileChoice> answer);
std::optional<OpenFileRequest> LastOpenFileRequest();
// Forgets every script, answer and request (a test's start).
void Reset();

// The layer's side.
std::deque<Action> TakeScript(std::optional<int> templateId);
// Empty when nothing is queued; else the queued answer.
std::optional<std::optional<OpenFileChoice>> TakeOpenFileAnswer();
void RecordOpenFileRequest(const OpenFileRequest& request);

} // namespace Platform::DialogScript
