/*
 * Checks that network overrides take effect only with the hooks value "1", and how the route list
 * is split.
 */
#include "Platform/Network/TestOverrides.h"

#include <gtest/gtest.h>

using Platform::ParseNetworkTestOverrides;

TEST(NetworkTestOverrides, CountOnlyWhenTheTestHooksAreOn)
{
    struct Case {
        const char* hooks;
        std::vector<std::string> connectTo;
        std::string caFile;
    };
    // Splitting at commas gives three parts: the blanks around the first are trimmed, the empty
    // one is dropped, and two routes remain.
    const char* routes = " a.invalid:443:127.0.0.1:4000 ,,b.invalid:80:127.0.0.1:4001";
    for (const Case& c :
         {Case{"1", {"a.invalid:443:127.0.0.1:4000", "b.invalid:80:127.0.0.1:4001"}, "/tmp/ca.pem"},
          Case{nullptr, {}, ""}, Case{"0", {}, ""}, Case{"yes", {}, ""}, Case{"", {}, ""}}) {
        const Platform::NetworkTestOverrides overrides =
            ParseNetworkTestOverrides(c.hooks, routes, "/tmp/ca.pem");
        EXPECT_EQ(overrides.connectTo, c.connectTo) << (c.hooks == nullptr ? "unset" : c.hooks);
        EXPECT_EQ(overrides.caFile, c.caFile);
    }
    // Missing settings are accepted even with the hooks on.
    EXPECT_TRUE(ParseNetworkTestOverrides("1", nullptr, nullptr).connectTo.empty());
}
