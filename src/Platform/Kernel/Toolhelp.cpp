/*
 * Takes a picture of the session's processes and hands it out one entry at a time. Creating a
 * snapshot reads the state of the processes once and stores the finished entries behind a handle.
 * The First and Next calls then walk that list through one shared routine, with the position kept
 * in the snapshot. Processes that start or end later do not change a snapshot already taken.
 */
#include "Platform/Kernel/Toolhelp.h"

#include "Platform/Kernel/ProcessesProcFs.h"
#include "Platform/Kernel/ProcessesSession.h"
#include "Platform/Win32/LastError.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Platform {

namespace {

class ProcessSnapshot : public HandleObject {
public:
    std::vector<PROCESSENTRY32> entries;
    // Index of the entry the next call returns, shared by all users of the same handle.
    size_t next = 0;
};

// `recordedName`: the image name the process's starter recorded, which holds from the
// moment the start call returned; /proc shows it only once the program is loaded.
PROCESSENTRY32 EntryFor(int pid, const ProcFs::ProcessStat& stat, const std::string& recordedName)
{
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(PROCESSENTRY32);
    entry.th32ProcessID = static_cast<DWORD>(pid);
    entry.cntThreads = static_cast<DWORD>(stat.threadCount);
    entry.th32ParentProcessID = static_cast<DWORD>(stat.parentPid);
    entry.pcPriClassBase = 8; // normal priority
    const std::string name = recordedName.empty() ? ProcFs::ExecutableFileName(pid) : recordedName;
    // Cut to 259 bytes so that the terminator fits: a 300-byte name keeps its first 259.
    const size_t length = std::min(name.size(), sizeof(entry.szExeFile) - 1);
    std::memcpy(entry.szExeFile, name.data(), length);
    entry.szExeFile[length] = '\0';
    return entry;
}

BOOL NextEntry(HANDLE snapshotHandle, LPPROCESSENTRY32 entry, bool restart)
{
    const auto snapshot = LookupHandleAs<ProcessSnapshot>(snapshotHandle);
    if (snapshot == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The caller sets dwSize before the first call; the copied entry carries the full size, so the
    // same buffer passes again on the next.
    if (entry == nullptr || entry->dwSize < sizeof(PROCESSENTRY32)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (restart)
        snapshot->next = 0;
    if (snapshot->next >= snapshot->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *entry = snapshot->entries[snapshot->next++];
    return TRUE;
}

} // namespace

} // namespace Platform

using namespace Platform;

HANDLE CreateToolhelp32Snapshot(DWORD, DWORD)
{
    auto snapshot = std::make_shared<ProcessSnapshot>();
    for (const auto& [pid, recordedName] : SessionProcesses()) {
        // A process without a readable state is left out, and the snapshot still succeeds.
        if (const std::optional<ProcFs::ProcessStat> stat = ProcFs::ReadStat(pid))
            snapshot->entries.push_back(EntryFor(pid, *stat, recordedName));
    }
    return InsertHandle(std::move(snapshot));
}

BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe)
{
    return NextEntry(hSnapshot, lppe, true);
}

BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe)
{
    return NextEntry(hSnapshot, lppe, false);
}
