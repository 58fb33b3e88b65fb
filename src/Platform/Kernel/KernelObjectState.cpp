/*
 * Holds the rules of mutexes and events and the text form in which a state is stored. The methods
 * work on a plain struct and take no lock, so the caller must keep others off the state. An owner
 * that ended is noticed only when a method asks ProcFs about it, and that is how a mutex becomes
 * abandoned.
 */
#include "Platform/Kernel/KernelObjectState.h"

#include "Platform/Kernel/ProcessesProcFs.h"

#include <algorithm>
#include <sstream>
#include <unistd.h>

namespace Platform {

ThreadIdentity CurrentThreadIdentity()
{
    return ThreadIdentity{getpid(), ProcFs::CurrentProcessStartTime(), ProcFs::CurrentThreadId()};
}

void KernelObjectState::ReleaseEndedOwner()
{
    if (owner && !ProcFs::IsThreadRunning(owner->pid, owner->processStart, owner->tid)) {
        owner.reset();
        recursion = 0;
        // The flag outlives the owner, so that the next thread to take the mutex learns of it.
        abandoned = true;
    }
}

void KernelObjectState::ForgetEndedProcesses()
{
    std::erase_if(handles, [](const HandleRecord& record) {
        return record.count <= 0 || !ProcFs::IsRunning(record.pid, record.processStart);
    });
    ReleaseEndedOwner();
}

// An event ignores the caller; a mutex goes by it. With thread A as owner, A's second call raises
// recursion to 2, while B gets NotSignalled until A has released twice or ended.
WaitOutcome KernelObjectState::TryAcquire(const ThreadIdentity& caller)
{
    if (kind == KernelObjectKind::Event) {
        if (!signalled)
            return WaitOutcome::NotSignalled;
        if (!manualReset)
            signalled = false;
        return WaitOutcome::Acquired;
    }
    ReleaseEndedOwner();
    if (owner && !(*owner == caller))
        return WaitOutcome::NotSignalled;
    if (owner) {
        ++recursion;
        return WaitOutcome::Acquired;
    }
    owner = caller;
    recursion = 1;
    // Abandonment is reported once: the flag is cleared as the new owner takes the mutex.
    const bool wasAbandoned = abandoned;
    abandoned = false;
    return wasAbandoned ? WaitOutcome::Abandoned : WaitOutcome::Acquired;
}

bool KernelObjectState::IsSignalled(const ThreadIdentity& caller) const
{
    if (kind == KernelObjectKind::Event)
        return signalled;
    // Being const, this cannot release an ended owner, so it counts one as no owner, as TryAcquire
    // does after ReleaseEndedOwner.
    return !owner || *owner == caller ||
           !ProcFs::IsThreadRunning(owner->pid, owner->processStart, owner->tid);
}

void KernelObjectState::AddHandle(int pid, uint64_t processStart)
{
    // One record per process: a second handle makes the count 2. A reused process id has another
    // start time and gets its own record.
    for (HandleRecord& record : handles) {
        if (record.pid == pid && record.processStart == processStart) {
            ++record.count;
            return;
        }
    }
    handles.push_back(HandleRecord{pid, processStart, 1});
}

void KernelObjectState::RemoveHandle(int pid, uint64_t processStart)
{
    for (HandleRecord& record : handles) {
        if (record.pid == pid && record.processStart == processStart)
            --record.count;
    }
    std::erase_if(handles, [](const HandleRecord& record) { return record.count <= 0; });
}

std::string SerializeKernelObjectState(const KernelObjectState& state)
{
    std::ostringstream out;
    // A mutex taken twice by thread 41 of process 40, started at 900, with one handle gives the
    // lines "kind mutex", "handle 40 900 1", "owner 40 900 41 2", "abandoned 0" and "event 0 0".
    out << "kind " << (state.kind == KernelObjectKind::Mutex ? "mutex" : "event") << '\n';
    for (const HandleRecord& record : state.handles)
        out << "handle " << record.pid << ' ' << record.processStart << ' ' << record.count << '\n';
    if (state.owner)
        out << "owner " << state.owner->pid << ' ' << state.owner->processStart << ' ' << state.owner->tid
            << ' ' << state.recursion << '\n';
    out << "abandoned " << state.abandoned << '\n';
    out << "event " << state.manualReset << ' ' << state.signalled << '\n';
    return out.str();
}

std::optional<KernelObjectState> ParseKernelObjectState(std::string_view text)
{
    KernelObjectState state;
    std::istringstream in{std::string(text)};
    std::string line;
    bool kindSeen = false;
    // Unknown tags are skipped, but a known tag with a missing or malformed field, or an empty
    // line, rejects the whole text.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "kind") {
            std::string kind;
            fields >> kind;
            if (kind != "mutex" && kind != "event")
                return std::nullopt;
            state.kind = kind == "mutex" ? KernelObjectKind::Mutex : KernelObjectKind::Event;
            kindSeen = true;
        } else if (tag == "handle") {
            HandleRecord record;
            fields >> record.pid >> record.processStart >> record.count;
            state.handles.push_back(record);
        } else if (tag == "owner") {
            ThreadIdentity owner;
            fields >> owner.pid >> owner.processStart >> owner.tid >> state.recursion;
            state.owner = owner;
        } else if (tag == "abandoned") {
            fields >> state.abandoned;
        } else if (tag == "event") {
            fields >> state.manualReset >> state.signalled;
        }
        if (fields.fail())
            return std::nullopt;
    }
    if (!kindSeen)
        return std::nullopt;
    return state;
}

} // namespace Platform
