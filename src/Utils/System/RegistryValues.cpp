/*
 * Reads, writes and deletes single registry values, reporting S_OK or E_FAIL. Each function opens
 * its key through OpenKey, which closes it on early returns too. Output arguments are changed only
 * on success, so a caller can preset a default. The use64BitView flag selects the 64-bit registry
 * view when a 32-bit process runs on 64-bit Windows.
 */
#include "Engine/Utils/System/RegistryValues.h"

#include "Engine/Utils/System/SystemQueries.h"
#include "Platform/Win32/LastError.h"

#include <algorithm>
#include <vector>

namespace {

REGSAM WithView(REGSAM access, bool use64BitView)
{
    // Without the flag, Windows redirects a 32-bit process to its separate 32-bit view of keys
    // such as HKEY_LOCAL_MACHINE\\Software.
    return use64BitView && Is64BitWindows() ? access | KEY_WOW64_64KEY : access;
}

// A key that was opened is closed on every path; the result of the close counts.
class OpenKey {
public:
    OpenKey(HKEY root, const char* subKey, REGSAM access)
        : m_bOpen(RegOpenKeyExA(root, subKey, 0, access, &m_hKey) == ERROR_SUCCESS)
    {
    }
    // The extra options argument selects this overload, which creates the key if it does not
    // exist; the other one only opens.
    OpenKey(HKEY root, const char* subKey, REGSAM access, DWORD options)
        : m_bOpen(RegCreateKeyExA(root, subKey, 0, nullptr, options, access, nullptr, &m_hKey, nullptr) ==
                  ERROR_SUCCESS)
    {
    }
    ~OpenKey()
    {
        if (m_bOpen)
            RegCloseKey(m_hKey);
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool IsOpen() const { return m_bOpen; }
    HKEY Get() const { return m_hKey; }
    bool Close()
    {
        // Cleared first so that the destructor does not close the handle again. Call this only on
        // an open key.
        m_bOpen = false;
        return RegCloseKey(m_hKey) == ERROR_SUCCESS;
    }

private:
    // Must stay declared before m_bOpen: members are initialised in declaration order, and
    // m_bOpen's initialiser fills this handle. In the reverse order the null default would
    // overwrite it.
    HKEY m_hKey = nullptr;
    bool m_bOpen;
};

HRESULT Result(bool succeeded)
{
    return succeeded ? S_OK : E_FAIL;
}

} // namespace

HRESULT ReadRegistryDword(HKEY root, const char* subKey, const char* valueName, DWORD& value,
                          bool use64BitView)
{
    OpenKey key(root, subKey, WithView(KEY_READ, use64BitView));
    if (!key.IsOpen())
        return E_FAIL;
    DWORD type = REG_NONE;
    DWORD read = 0;
    DWORD size = sizeof read;
    const LSTATUS status =
        RegQueryValueExA(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
    // A value of another type is rejected, even if it happens to be four bytes long.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof read)
        return E_FAIL;
    value = read;
    return S_OK;
}

HRESULT ReadRegistryDword(const char* subKey, const char* valueName, DWORD& value)
{
    return ReadRegistryDword(HKEY_LOCAL_MACHINE, subKey, valueName, value, true);
}

HRESULT ReadRegistryString(HKEY root, const char* subKey, const char* valueName, std::string& text,
                           bool use64BitView)
{
    OpenKey key(root, subKey, WithView(KEY_READ, use64BitView));
    if (!key.IsOpen())
        return E_FAIL;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // Called without a buffer, the query reports only the type and the size in bytes.
    if (RegQueryValueExA(key.Get(), valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return E_FAIL;
    std::string read;
    if (size != 0) {
        std::vector<char> buffer(size);
        // The value may change between the two queries. If it has outgrown the buffer this call
        // fails, and the type is tested again for the same reason.
        if (RegQueryValueExA(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                             &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            return E_FAIL;
        // Bounded by the size the registry reports: the stored text need not end in a zero.
        const size_t length = std::find(buffer.begin(), buffer.begin() + size, '\0') - buffer.begin();
        read.assign(buffer.data(), length);
    }
    if (!key.Close())
        return E_FAIL;
    // A value with no bytes at all succeeds but leaves text as the caller set it.
    if (size != 0)
        text = std::move(read);
    return S_OK;
}

HRESULT WriteRegistryString(HKEY root, const char* subKey, const char* valueName, const std::string& text,
                            bool use64BitView)
{
    OpenKey key(root, subKey, WithView(KEY_SET_VALUE, use64BitView), REG_OPTION_NON_VOLATILE);
    if (!key.IsOpen())
        return E_FAIL;
    const bool stored =
        RegSetValueExA(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                       static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
    // Flushing forces the change to disk before the function returns. The three results are kept
    // apart so that flush and close still run after a failed store.
    const bool flushed = RegFlushKey(key.Get()) == ERROR_SUCCESS;
    const bool closed = key.Close();
    return Result(stored && flushed && closed);
}

HRESULT DeleteRegistryValue(HKEY root, const char* subKey, const char* valueName, bool use64BitView)
{
    OpenKey key(root, subKey, WithView(KEY_SET_VALUE, use64BitView));
    if (!key.IsOpen())
        return E_FAIL;
    // Deleting a value that does not exist counts as a failure.
    const bool deleted = RegDeleteValueA(key.Get(), valueName) == ERROR_SUCCESS;
    const bool closed = key.Close();
    return Result(deleted && closed);
}
