/*
 * Keeps a process-wide call log and a table of results to inject, keyed by call name. Enter
 * records a call while logging is on and hands back a pending result for that name. The mutex
 * guards the log and the table; the atomic flag lets Enter skip the lock while no hook is in use.
 */
#include "Platform/DirectShow/DirectShowTestHooks.h"

#include <atomic>
#include <map>
#include <mutex>

namespace Platform::DirectShowTestHooks {
namespace {

struct Hooks {
    std::mutex mutex;
    // Set by EnableCallLog and FailNext and cleared only by Reset, so it stays true after an
    // injected result is used up.
    std::atomic<bool> active{false};
    bool logging = false;
    std::vector<std::string> log;
    std::map<std::string, HRESULT> failures;
};

Hooks& GetHooks()
{
    static Hooks hooks;
    return hooks;
}

} // namespace

void EnableCallLog()
{
    Hooks& hooks = GetHooks();
    std::lock_guard lock(hooks.mutex);
    hooks.logging = true;
    hooks.active = true;
}

void Reset()
{
    Hooks& hooks = GetHooks();
    std::lock_guard lock(hooks.mutex);
    hooks.logging = false;
    hooks.log.clear();
    hooks.failures.clear();
    hooks.active = false;
}

std::vector<std::string> CallLog()
{
    Hooks& hooks = GetHooks();
    std::lock_guard lock(hooks.mutex);
    return hooks.log;
}

void FailNext(const std::string& call, HRESULT result)
{
    Hooks& hooks = GetHooks();
    std::lock_guard lock(hooks.mutex);
    // A second result for the same name replaces one still pending.
    hooks.failures[call] = result;
    hooks.active = true;
}

HRESULT Enter(const char* call, const std::string& arguments)
{
    Hooks& hooks = GetHooks();
    if (!hooks.active.load(std::memory_order_relaxed))
        return S_OK;
    std::lock_guard lock(hooks.mutex);
    if (hooks.logging)
        hooks.log.push_back(arguments.empty() ? std::string(call)
                                              : std::string(call) + "(" + arguments + ")");
    const auto failure = hooks.failures.find(call);
    if (failure == hooks.failures.end())
        return S_OK;
    const HRESULT result = failure->second;
    // Erased so the result is given once.
    hooks.failures.erase(failure);
    return result;
}

} // namespace Platform::DirectShowTestHooks
