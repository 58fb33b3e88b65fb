/*
 * Creates COM objects through a process-wide list of class factories, and counts initialisation
 * per thread. A thread must have initialised COM before it can create an object; creation then
 * looks up the class and runs its factory. A mutex guards the list, while the count and threading
 * model are thread-local and need no lock.
 */
#include "Platform/Win32/Com.h"

#include "Platform/DirectShow/FilterGraph.h"
#include "Platform/Kernel/Modules.h"

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Platform {
namespace {

struct ClassTable {
    std::mutex mutex;
    std::vector<std::pair<CLSID, ComClassFactory>> classes;
};

// The table is built on first use, so registrations made during static initialisation find it
// ready.
ClassTable& GetClassTable()
{
    static ClassTable table;
    return table;
}

// Per thread: how many successful CoInitialize calls are not yet undone, and the model.
struct ThreadCom {
    unsigned count = 0;
    DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local ThreadCom t_com;

std::optional<ComClassFactory> FindClass(REFCLSID clsid)
{
    ClassTable& table = GetClassTable();
    std::lock_guard lock(table.mutex);
    for (const auto& [id, factory] : table.classes) {
        // Returns a copy, so the factory runs after the lock is released and may itself use the
        // table.
        if (id == clsid)
            return factory;
    }
    return std::nullopt;
}

} // namespace

void RegisterComClass(REFCLSID clsid, ComClassFactory factory)
{
    // Must finish before the lock below is taken, since it locks the same non-recursive mutex.
    UnregisterComClass(clsid);
    ClassTable& table = GetClassTable();
    std::lock_guard lock(table.mutex);
    table.classes.emplace_back(clsid, std::move(factory));
}

void UnregisterComClass(REFCLSID clsid)
{
    ClassTable& table = GetClassTable();
    std::lock_guard lock(table.mutex);
    std::erase_if(table.classes, [&](const auto& entry) { return entry.first == clsid; });
}

bool RegisterOle32Exports()
{
    static const bool registered = [] {
        RegisterModule("ole32", {{"CoSetProxyBlanket", ExportedFunction(&CoSetProxyBlanket)}});
        return true;
    }();
    return registered;
}

} // namespace Platform

using namespace Platform;

HRESULT CoSetProxyBlanket(IUnknown* pProxy, DWORD, DWORD, WCHAR*, DWORD, DWORD, RPC_AUTH_IDENTITY_HANDLE,
                          DWORD)
{
    return pProxy != nullptr ? S_OK : E_INVALIDARG;
}

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit)
{
    // Only the threading bit is compared; other flags never cause a mode conflict.
    const DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
    if (t_com.count > 0 && t_com.model != model)
        return RPC_E_CHANGED_MODE;
    t_com.model = model;
    return t_com.count++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(LPVOID pvReserved)
{
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    // Surplus calls are ignored, which keeps the unsigned count from wrapping.
    if (t_com.count > 0)
        --t_com.count;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (t_com.count == 0)
        return CO_E_NOTINITIALIZED;
    // The layer's own classes enter the table at the first creation.
    static std::once_flag builtIn;
    // Threads arriving together wait here until registration is done, so none searches the table
    // too early.
    std::call_once(builtIn, RegisterFilterGraphClass);
    const auto factory = FindClass(rclsid);
    if (!factory || (dwClsContext & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    return (*factory)(pUnkOuter, riid, ppv);
}
