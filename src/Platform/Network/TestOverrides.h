// Test-only redirection of the layer's network connections.
//
// GLIMM_CONNECT_TO: comma-separated entries "HOST:PORT:TO-HOST:TO-PORT" (as curl's
// connect-to): a connection to HOST:PORT goes to TO-HOST:TO-PORT while the request,
// the Host header and the certificate check keep HOST. GLIMM_CA_FILE: a PEM bundle of
// certificate authorities that replaces the system's store.
//
// Both are read once per process and only when GLIMM_TEST_HOOKS is "1"; otherwise they
// are ignored, so no ordinary run can be redirected or made to trust other
// authorities. The WinINet calls apply them; other clients take them as data.
#pragma once

#include <string>
#include <vector>

namespace Platform {

struct NetworkTestOverrides {
    std::vector<std::string> connectTo;
    // Empty: the system's store.
    std::string caFile;
};

// The process's overrides, read from the environment at the first call.
const NetworkTestOverrides& GetNetworkTestOverrides();

// The overrides the three variables' values give (null: the variable is not set).
NetworkTestOverrides ParseNetworkTestOverrides(const char* testHooks, const char* connectTo,
                                               const char* caFile);

} // namespace Platform
