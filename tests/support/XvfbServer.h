// A private X server for tests that need one: Xvfb on a display number of its own
// choosing (-displayfd), ended with the object. Display() is empty when Xvfb is not
// installed or did not start.
#pragma once

#include <string>
#include <sys/types.h>

namespace TestSupport {

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Whether an Xvfb program is on the PATH.
    static bool Installed();
    // ":N", or empty.
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

} // namespace TestSupport
