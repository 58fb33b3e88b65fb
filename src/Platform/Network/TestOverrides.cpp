/*
 * Turns three environment texts into network test settings: the process-wide getter reads them and
 * hands them to the parser, which leaves every field empty unless the hooks switch matches.
 */
#include "Platform/Network/TestOverrides.h"

#include <cstdlib>
#include <string_view>

namespace Platform {

namespace {

constexpr std::string_view kHooksOn = "1";
constexpr char kEntrySeparator = ',';

std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The text " a, ,b," gives "a" and "b": blank entries and a trailing separator add nothing.
std::vector<std::string> SplitEntries(std::string_view list)
{
    std::vector<std::string> entries;
    while (!list.empty()) {
        const size_t separator = list.find(kEntrySeparator);
        const std::string_view entry = Trimmed(list.substr(0, separator));
        if (!entry.empty())
            entries.emplace_back(entry);
        if (separator == std::string_view::npos)
            break;
        list.remove_prefix(separator + 1);
    }
    return entries;
}

} // namespace

NetworkTestOverrides ParseNetworkTestOverrides(const char* testHooks, const char* connectTo,
                                               const char* caFile)
{
    NetworkTestOverrides overrides;
    // The comparison is exact, so " 1" or "true" leaves the hooks off. An unset variable must be
    // caught first, since a string_view cannot be built from null.
    if (testHooks == nullptr || std::string_view(testHooks) != kHooksOn)
        return overrides;
    if (connectTo != nullptr)
        overrides.connectTo = SplitEntries(connectTo);
    if (caFile != nullptr)
        overrides.caFile = Trimmed(caFile);
    return overrides;
}

const NetworkTestOverrides& GetNetworkTestOverrides()
{
    // Initialisation runs once even when several threads arrive together; later changes to the
    // environment have no effect.
    static const NetworkTestOverrides overrides = ParseNetworkTestOverrides(
        std::getenv("GLIMM_TEST_HOOKS"), std::getenv("GLIMM_CONNECT_TO"), std::getenv("GLIMM_CA_FILE"));
    return overrides;
}

} // namespace Platform
