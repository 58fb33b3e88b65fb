// The process's table of kernel handles.
//
// Every kernel object the layer hands out (mutex, event, thread, process, snapshot,
// registry key, and whatever later families register) is an object derived from
// HandleObject, reached through an opaque HANDLE value. CloseHandle drops the
// table's reference; the object goes when its last user lets go of it.
#pragma once

#include "Platform/Types.h"

#include <memory>

// Standard access rights shared by every kind of object.
inline constexpr DWORD DELETE = 0x00010000;
inline constexpr DWORD READ_CONTROL = 0x00020000;
inline constexpr DWORD WRITE_DAC = 0x00040000;
inline constexpr DWORD WRITE_OWNER = 0x00080000;
inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000;
inline constexpr DWORD STANDARD_RIGHTS_READ = READ_CONTROL;
inline constexpr DWORD STANDARD_RIGHTS_WRITE = READ_CONTROL;
inline constexpr DWORD STANDARD_RIGHTS_EXECUTE = READ_CONTROL;
inline constexpr DWORD STANDARD_RIGHTS_ALL = 0x001F0000;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Closes any handle of the table. FALSE with ERROR_INVALID_HANDLE for an unknown one.
BOOL CloseHandle(HANDLE hObject);

namespace Platform {

class HandleObject {
public:
    virtual ~HandleObject() = default;
};

enum class WaitOutcome { NotSignalled, Acquired, Abandoned };

// An object the wait functions can wait on.
class WaitableObject : public HandleObject {
public:
    // Satisfies one wait when the object is signalled: takes a mutex, consumes the
    // signal of an auto-reset event. Abandoned: a mutex whose owner ended while
    // holding it; the caller owns it now.
    virtual WaitOutcome TryAcquire() = 0;
    // Whether TryAcquire would succeed now; changes nothing.
    virtual bool IsSignalled() = 0;
};

// Adds an object and returns its new handle, never NULL nor INVALID_HANDLE_VALUE.
// Handle values are not reused within a process.
HANDLE InsertHandle(std::shared_ptr<HandleObject> object);

// The object behind a handle, or null when the handle is not open.
std::shared_ptr<HandleObject> LookupHandle(HANDLE handle);

// The object behind a handle when it is of kind T, else null.
template <typename T> std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Takes the object out of the table; null when the handle was not open.
std::shared_ptr<HandleObject> RemoveHandle(HANDLE handle);

// Removes the handle only when it holds an object of kind T (RegCloseKey must not
// close a thread, CloseHandle must not close a registry key).
template <typename T> std::shared_ptr<T> RemoveHandleAs(HANDLE handle)
{
    if (LookupHandleAs<T>(handle) == nullptr)
        return nullptr;
    return std::dynamic_pointer_cast<T>(RemoveHandle(handle));
}

// Objects that CloseHandle must refuse (registry keys close with RegCloseKey) derive
// from this marker as well.
class NotClosedByCloseHandle {
public:
    virtual ~NotClosedByCloseHandle() = default;
};

} // namespace Platform
