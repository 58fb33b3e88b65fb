// RegNotifyChangeKeyValue: a watcher thread compares the watched part of each key
// with what it was when the watch began. The store is shared by file, so changes of
// other processes are seen the same way as this process's own.
#include "Platform/Kernel/KernelObjects.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Registry/Registry.h"
#include "Platform/Registry/RegistryKeyHandle.h"

#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace Platform {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

void AppendFingerprint(std::ostringstream& out, const RegistryKey& key, bool subtree, DWORD filter)
{
    if ((filter & REG_NOTIFY_CHANGE_LAST_SET) != 0) {
        out << 'W' << key.valueWrites << ':';
        for (const RegistryValue& value : key.values)
            out << 'V' << value.name.size() << ':' << value.name << value.type << ':' << value.data.size()
                << ':' << value.data;
    }
    for (const auto& [lookupName, subKey] : key.subKeys) {
        if ((filter & REG_NOTIFY_CHANGE_NAME) != 0)
            out << 'K' << subKey.name.size() << ':' << subKey.name;
        if (subtree) {
            out << '{';
            AppendFingerprint(out, subKey, subtree, filter);
            out << '}';
        }
    }
}

// The watched part of the key as text; "deleted" once the key is gone.
std::string Fingerprint(const KeyRef& ref, bool subtree, DWORD filter)
{
    std::string fingerprint = "deleted";
    ref.Store().Read([&](const RegistryKey& root) {
        if (const RegistryKey* key = root.Find(ref.path)) {
            std::ostringstream out;
            AppendFingerprint(out, *key, subtree, filter);
            fingerprint = "key:" + out.str();
        }
        return static_cast<LONG>(ERROR_SUCCESS);
    });
    return fingerprint;
}

struct Watch {
    KeyRef ref;
    HKEY key;
    bool subtree;
    DWORD filter;
    HANDLE event;
    std::string baseline;

    bool KeyClosed() const { return !PredefinedRoot(key) && !ResolveKey(key); }
    bool Changed() const { return KeyClosed() || Fingerprint(ref, subtree, filter) != baseline; }
};

class Watcher {
public:
    void Add(Watch watch)
    {
        std::lock_guard guard(m_mutex);
        m_watches.push_back(std::move(watch));
        if (!m_running) {
            m_running = true;
            std::thread([this] { Run(); }).detach();
        }
    }

private:
    // Runs while watches are pending; a watch ends with the signal it gives.
    void Run()
    {
        for (;;) {
            std::this_thread::sleep_for(kPollInterval);
            std::lock_guard guard(m_mutex);
            std::erase_if(m_watches, [](const Watch& watch) {
                if (!watch.Changed())
                    return false;
                SetEvent(watch.event);
                return true;
            });
            if (m_watches.empty()) {
                m_running = false;
                return;
            }
        }
    }

    std::mutex m_mutex;
    std::vector<Watch> m_watches;
    bool m_running = false;
};

Watcher& TheWatcher()
{
    static Watcher* watcher = new Watcher; // never destroyed: its thread may outlive main
    return *watcher;
}

} // namespace

} // namespace Platform

using namespace Platform;

LSTATUS RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent,
                                BOOL fAsynchronous)
{
    const std::optional<KeyRef> ref = ResolveKey(hKey);
    if (!ref)
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    if (!ref->Allows(KEY_NOTIFY))
        return static_cast<LONG>(ERROR_ACCESS_DENIED);
    if (fAsynchronous && LookupHandle(hEvent) == nullptr)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    Watch watch{*ref,           hKey,   bWatchSubtree != FALSE,
                dwNotifyFilter, hEvent, Fingerprint(*ref, bWatchSubtree != FALSE, dwNotifyFilter)};
    if (fAsynchronous) {
        TheWatcher().Add(std::move(watch));
        return static_cast<LONG>(ERROR_SUCCESS);
    }
    while (!watch.Changed())
        std::this_thread::sleep_for(kPollInterval);
    return static_cast<LONG>(ERROR_SUCCESS);
}
