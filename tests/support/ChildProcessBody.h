// Code a test runs in a second process. Tests that need one start this test program
// again with the environment variable GLIMM_TEST_CHILD naming a registered body; the
// program then runs that body instead of its tests and ends with 0 when the body's
// assertions held, 1 when one failed (or with the code the body passes to ExitProcess).
// Bodies are plain functions, so they never appear in the test list.
#pragma once

#include "Platform/Types.h"

#include <optional>
#include <string>

namespace TestSupport {

class ChildProcessBody {
public:
    // Registers `body` under `name`; meant for namespace-scope objects of a test file.
    ChildProcessBody(std::string name, void (*body)());
};

// The exit code of the body GLIMM_TEST_CHILD names; nullopt when it is not set.
std::optional<int> RunSelectedChildProcessBody();

// Runs this test program again as the child `body` and waits for it at most
// `patienceMs`: its exit code, or STILL_ACTIVE when it did not start or did not end.
DWORD RunChildProcessBody(const char* body, DWORD patienceMs);

} // namespace TestSupport
