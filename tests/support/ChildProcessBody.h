// Code a test runs in a second process. Tests that need one start this test program
// again with the environment variable GLIMM_TEST_CHILD naming a registered body; the
// program then runs that body instead of its tests and ends with 0 when the body's
// assertions held, 1 when one failed (or with the code the body passes to ExitProcess).
// Bodies are plain functions, so they never appear in the test list.
#pragma once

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

} // namespace TestSupport
