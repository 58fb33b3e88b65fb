/*
 * Keeps the scripted user's actions and answers in one process-wide store behind a single mutex.
 * Tests fill it, and the dialog layer takes entries out as dialogs open. Taking removes the entry,
 * so a script or answer is used once; the last request is only overwritten or reset.
 */
#include "Platform/Windows/DialogScript.h"

#include <map>
#include <mutex>

namespace Platform::DialogScript {

namespace {

struct Scripts {
    std::mutex mutex;
    std::vector<Action> nextDialog;
    std::map<int, std::vector<Action>> byTemplate;
    std::deque<std::optional<OpenFileChoice>> openFileAnswers;
    std::optional<OpenFileRequest> lastRequest;
};

Scripts& TheScripts()
{
    // Allocated once and not deleted, so the store stays usable while other static objects are
    // destroyed at exit.
    static Scripts* scripts = new Scripts;
    return *scripts;
}

} // namespace

void QueueForNextDialog(std::vector<Action> actions)
{
    std::lock_guard lock(TheScripts().mutex);
    auto& queued = TheScripts().nextDialog;
    // Appends: two calls before a dialog opens give that one dialog both lists, in call order.
    queued.insert(queued.end(), actions.begin(), actions.end());
}

void SetScript(int templateId, std::vector<Action> actions)
{
    std::lock_guard lock(TheScripts().mutex);
    // Replaces an earlier script for the same template. An empty list still counts as a script, so
    // the dialog gets no actions and the general queue stays untouched.
    TheScripts().byTemplate[templateId] = std::move(actions);
}

void QueueOpenFileAnswer(std::optional<OpenFileChoice> answer)
{
    std::lock_guard lock(TheScripts().mutex);
    TheScripts().openFileAnswers.push_back(std::move(answer));
}

std::optional<OpenFileRequest> LastOpenFileRequest()
{
    std::lock_guard lock(TheScripts().mutex);
    return TheScripts().lastRequest;
}

void Reset()
{
    Scripts& scripts = TheScripts();
    std::lock_guard lock(scripts.mutex);
    scripts.nextDialog.clear();
    scripts.byTemplate.clear();
    scripts.openFileAnswers.clear();
    scripts.lastRequest.reset();
}

std::deque<Action> TakeScript(std::optional<int> templateId)
{
    Scripts& scripts = TheScripts();
    std::lock_guard lock(scripts.mutex);
    std::vector<Action> taken;
    if (templateId) {
        if (auto found = scripts.byTemplate.find(*templateId); found != scripts.byTemplate.end()) {
            // The actions are moved out before erase destroys the map's vector. Returning here
            // leaves nextDialog for a later dialog.
            taken = std::move(found->second);
            scripts.byTemplate.erase(found);
            return {taken.begin(), taken.end()};
        }
    }
    taken = std::move(scripts.nextDialog);
    // A moved-from vector has no guaranteed content, so clear() makes sure the next dialog does
    // not get these actions again.
    scripts.nextDialog.clear();
    return {taken.begin(), taken.end()};
}

std::optional<std::optional<OpenFileChoice>> TakeOpenFileAnswer()
{
    Scripts& scripts = TheScripts();
    std::lock_guard lock(scripts.mutex);
    // The outer optional tells whether anything was queued; a queued cancel comes back as an
    // engaged outer optional holding an empty one.
    if (scripts.openFileAnswers.empty())
        return std::nullopt;
    auto answer = std::move(scripts.openFileAnswers.front());
    scripts.openFileAnswers.pop_front();
    return answer;
}

void RecordOpenFileRequest(const OpenFileRequest& request)
{
    std::lock_guard lock(TheScripts().mutex);
    TheScripts().lastRequest = request;
}

} // namespace Platform::DialogScript
