/*
 * Keeps one DialogRecord per dialog window in a map that all functions here reach under a single
 * mutex. AddDialog comes first; until then, and after RemoveDialog, lookups answer with nothing.
 * Readers get copies, and changes go through ChangeDialog.
 */
#include "Platform/Windows/ModalDialogs.h"

#include <map>
#include <mutex>

namespace Platform::Windowing {

namespace {

struct Records {
    std::mutex mutex;
    std::map<HWND, DialogRecord> dialogs;
};

Records& TheRecords()
{
    // Never deleted, so the records stay usable while other static objects are destroyed at exit.
    static Records* records = new Records;
    return *records;
}

} // namespace

void AddDialog(HWND dialog, DialogRecord record)
{
    std::lock_guard lock(TheRecords().mutex);
    TheRecords().dialogs[dialog] = std::move(record);
}

void RemoveDialog(HWND dialog)
{
    std::lock_guard lock(TheRecords().mutex);
    TheRecords().dialogs.erase(dialog);
}

bool ChangeDialog(HWND dialog, const std::function<void(DialogRecord&)>& change)
{
    std::lock_guard lock(TheRecords().mutex);
    const auto found = TheRecords().dialogs.find(dialog);
    if (found == TheRecords().dialogs.end())
        return false;
    // Runs with the mutex held, and std::mutex is not recursive: `change` must not call back into
    // these functions.
    change(found->second);
    return true;
}

std::optional<DialogRecord> DialogOf(HWND dialog)
{
    std::lock_guard lock(TheRecords().mutex);
    const auto found = TheRecords().dialogs.find(dialog);
    if (found == TheRecords().dialogs.end())
        return std::nullopt;
    return found->second;
}

DLGPROC ProcedureOf(HWND dialog)
{
    std::lock_guard lock(TheRecords().mutex);
    const auto found = TheRecords().dialogs.find(dialog);
    return found != TheRecords().dialogs.end() ? found->second.procedure : nullptr;
}

std::optional<DialogScript::Action> TakeScriptedAction(HWND dialog)
{
    // Stays empty both for an unknown dialog and for a script that has run out.
    std::optional<DialogScript::Action> action;
    ChangeDialog(dialog, [&](DialogRecord& record) {
        if (record.script.empty())
            return;
        action = std::move(record.script.front());
        record.script.pop_front();
    });
    return action;
}

} // namespace Platform::Windowing
