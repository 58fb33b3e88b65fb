// The form of every handler in the screensaver shell's hot-key table: called with
// the entry's event data (a pointer-sized value; the shell passes the key code), it
// answers whether the key was handled. The shell binds its hot-key action on the
// application object.
#pragma once

#include "Platform/Types.h"

#include <functional>

using HotKeyHandler = std::function<bool(UINT_PTR eventData)>;

// A bound call of action on application.
template <typename Application>
HotKeyHandler BindHotKeyAction(Application& application, bool (Application::*action)(UINT_PTR))
{
    return std::bind_front(action, &application);
}
