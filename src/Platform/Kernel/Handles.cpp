#include "Platform/Kernel/Handles.h"

#include "Platform/Win32/LastError.h"

#include <mutex>
#include <unordered_map>

namespace Platform {

namespace {

class HandleTable {
public:
    HANDLE Insert(std::shared_ptr<HandleObject> object)
    {
        std::lock_guard lock(m_mutex);
        m_next += 4;
        const HANDLE handle = reinterpret_cast<HANDLE>(m_next);
        m_objects.emplace(m_next, std::move(object));
        return handle;
    }

    std::shared_ptr<HandleObject> Lookup(HANDLE handle)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_objects.find(reinterpret_cast<uintptr_t>(handle));
        return found == m_objects.end() ? nullptr : found->second;
    }

    std::shared_ptr<HandleObject> Remove(HANDLE handle)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_objects.find(reinterpret_cast<uintptr_t>(handle));
        if (found == m_objects.end())
            return nullptr;
        std::shared_ptr<HandleObject> object = std::move(found->second);
        m_objects.erase(found);
        return object;
    }

private:
    std::mutex m_mutex;
    uintptr_t m_next = 0x100;
    std::unordered_map<uintptr_t, std::shared_ptr<HandleObject>> m_objects;
};

// Never destroyed: objects still open at exit must not run their clean-up while
// other static state of the layer is already gone. Named objects of a process that
// ended are pruned by the processes that remain.
HandleTable& Table()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

} // namespace

HANDLE InsertHandle(std::shared_ptr<HandleObject> object)
{
    return Table().Insert(std::move(object));
}

std::shared_ptr<HandleObject> LookupHandle(HANDLE handle)
{
    return Table().Lookup(handle);
}

std::shared_ptr<HandleObject> RemoveHandle(HANDLE handle)
{
    return Table().Remove(handle);
}

} // namespace Platform

BOOL CloseHandle(HANDLE hObject)
{
    const auto object = Platform::LookupHandle(hObject);
    if (object == nullptr || dynamic_cast<const Platform::NotClosedByCloseHandle*>(object.get()) != nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Platform::RemoveHandle(hObject);
    return TRUE;
}
