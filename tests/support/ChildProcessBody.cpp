#include "support/ChildProcessBody.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace TestSupport {

namespace {

std::map<std::string, void (*)()>& Bodies()
{
    static std::map<std::string, void (*)()> bodies;
    return bodies;
}

// An assertion that fails outside any test is recorded as the program's own.
bool AnAssertionFailed()
{
    return testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed();
}

} // namespace

ChildProcessBody::ChildProcessBody(std::string name, void (*body)())
{
    Bodies().emplace(std::move(name), body);
}

std::optional<int> RunSelectedChildProcessBody()
{
    const char* selected = std::getenv("GLIMM_TEST_CHILD");
    if (selected == nullptr)
        return std::nullopt;
    const auto found = Bodies().find(selected);
    if (found == Bodies().end()) {
        std::fprintf(stderr, "no child process body is named \"%s\"\n", selected);
        return 2;
    }
    found->second();
    return AnAssertionFailed() ? 1 : 0;
}

} // namespace TestSupport
