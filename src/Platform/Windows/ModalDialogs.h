// The dialogs of the process made by DialogBoxParamA: their procedures, results and
// scripts, and the nesting of modal loops.
#pragma once

#include "Platform/Types.h"
#include "Platform/Windows/DialogScript.h"
#include "Platform/Windows/Dialogs.h"

#include <deque>
#include <optional>

namespace Platform::Windowing {

struct DialogRecord {
    DLGPROC procedure = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    WORD defaultId = 0; // set by DM_SETDEFID; 0 for the template's default button
    bool closeSent = false;
    std::deque<DialogScript::Action> script;
};

// Registers a dialog made by the dialog manager.
void AddDialog(HWND dialog, DialogRecord record);
void RemoveDialog(HWND dialog);
// Runs `change` on the dialog's record under the lock; false when it has none.
bool ChangeDialog(HWND dialog, const std::function<void(DialogRecord&)>& change);
std::optional<DialogRecord> DialogOf(HWND dialog);
// The dialog's own procedure; null for none or an unknown dialog.
DLGPROC ProcedureOf(HWND dialog);
// The next scripted action, when there is one.
std::optional<DialogScript::Action> TakeScriptedAction(HWND dialog);

} // namespace Platform::Windowing
