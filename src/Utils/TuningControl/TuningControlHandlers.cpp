// Binding handlers to parameters, calling them, and re-routing them by link rules.
#include "Engine/Utils/TuningControl/TuningControl.h"

#include <array>
#include <set>
#include <tuple>
#include <utility>

namespace {

// Handlers run outside the registry walk, on a list taken first, so a handler that
// registers or removes handlers does not disturb the walk.
template <typename Registry> auto RecordsUnder(const Registry& registry, const std::string& name)
{
    // The copied shared pointers keep each handler alive until the list is done, even if a handler
    // removes it from the registry meanwhile.
    std::vector<decltype(Registry::mapped_type::record)> records;
    const auto [first, last] = registry.equal_range(name);
    for (auto it = first; it != last; ++it)
        records.push_back(it->second.record);
    return records;
}

template <typename Registry> auto AllRecords(const Registry& registry)
{
    // One entry per binding, not per handler: a handler bound to three names is listed three
    // times, and CallAllRecords then calls it three times.
    std::vector<std::pair<std::string, decltype(Registry::mapped_type::record)>> records;
    records.reserve(registry.size());
    for (const auto& [name, binding] : registry)
        records.emplace_back(name, binding.record);
    return records;
}

template <typename Registry> void EraseMatching(Registry& registry, const Tuning::CNamePattern& pattern)
{
    std::erase_if(registry, [&](const auto& entry) { return pattern.Matches(entry.first); });
}

template <typename Registry> void EraseOwned(Registry& registry, const void* owner)
{
    std::erase_if(registry, [&](const auto& entry) { return entry.second.owner == owner; });
}

} // namespace

// Reads every named value afresh in the order of the names, so the handler gets the full set
// although perhaps only one value changed. ReadValue creates missing parameters with 0. The array
// has one slot per argument, and std::apply spreads it over the call.
template <typename Record> void TuningControl::CallRecord(const Record& record)
{
    std::array<float, Record::kCount> values{};
    for (size_t i = 0; i < Record::kCount; ++i)
        values[i] = ReadValue(record.names[i]);
    std::apply(record.function, values);
}

template <typename Record>
void TuningControl::CallRecordsUnder(const Registry<Record>& registry, const std::string& name)
{
    for (const auto& record : RecordsUnder(registry, name))
        CallRecord(*record);
}

template <typename Record> void TuningControl::CallAllRecords(const Registry<Record>& registry)
{
    for (const auto& [name, record] : AllRecords(registry))
        CallRecord(*record);
}

// One record is shared by a binding under each of its names, so a change to any of them finds the
// whole handler. The call at the end gives the new handler its current values at once.
template <typename Record>
void TuningControl::AddMultiHandler(Registry<Record>& registry, Record record, const void* owner)
{
    auto shared = std::make_shared<const Record>(std::move(record));
    for (const std::string& name : shared->names)
        registry.emplace(name, CBinding<Record>{shared, owner});
    // Missing parameters are created last name first.
    for (auto name = shared->names.rbegin(); name != shared->names.rend(); ++name)
        ReadValue(*name);
    CallRecord(*shared);
}

// The handler is stored before its first call, so it is already registered while it runs. A
// missing parameter is created by ReadValue and passes 0.
void TuningControl::AddHandler(const std::string& name, Tuning::Handler1 f, const void* owner)
{
    auto shared = std::make_shared<const Tuning::Handler1>(std::move(f));
    m_handlers1.emplace(name, CBinding<Tuning::Handler1>{shared, owner});
    (*shared)(ReadValue(name));
}

void TuningControl::AddHandler2(const std::string& name1, const std::string& name2, Tuning::Handler2 f,
                                const void* owner)
{
    AddMultiHandler(m_handlers2, CHandler2{std::move(f), {name1, name2}}, owner);
}

void TuningControl::AddHandler3(const std::string& name1, const std::string& name2, const std::string& name3,
                                Tuning::Handler3 f, const void* owner)
{
    AddMultiHandler(m_handlers3, CHandler3{std::move(f), {name1, name2, name3}}, owner);
}

void TuningControl::AddHandler4(const std::string& name1, const std::string& name2, const std::string& name3,
                                const std::string& name4, Tuning::Handler4 f, const void* owner)
{
    AddMultiHandler(m_handlers4, CHandler4{std::move(f), {name1, name2, name3, name4}}, owner);
}

void TuningControl::AddHandler5(const std::string& name1, const std::string& name2, const std::string& name3,
                                const std::string& name4, const std::string& name5, Tuning::Handler5 f,
                                const void* owner)
{
    AddMultiHandler(m_handlers5, CHandler5{std::move(f), {name1, name2, name3, name4, name5}}, owner);
}

// Counts bindings under this name. A handler of several values counts under each of its names, so
// sums over different names can exceed the number of handlers.
size_t TuningControl::CountHandlers(const std::string& name) const
{
    return m_handlers1.count(name) + m_handlers2.count(name) + m_handlers3.count(name) +
           m_handlers4.count(name) + m_handlers5.count(name);
}

void TuningControl::CallMultiHandlersUnder(const std::string& name)
{
    CallRecordsUnder(m_handlers2, name);
    CallRecordsUnder(m_handlers3, name);
    CallRecordsUnder(m_handlers4, name);
    CallRecordsUnder(m_handlers5, name);
}

// The value is read again for each single-value handler, so a later one sees what an earlier one
// has stored.
void TuningControl::CallHandlers(const std::string& name)
{
    for (const auto& handler : RecordsUnder(m_handlers1, name))
        (*handler)(ReadValue(name));
    CallMultiHandlersUnder(name);
}

void TuningControl::CallAllHandlers()
{
    for (const auto& [name, handler] : AllRecords(m_handlers1))
        (*handler)(ReadValue(name));
    CallAllRecords(m_handlers2);
    CallAllRecords(m_handlers3);
    CallAllRecords(m_handlers4);
    CallAllRecords(m_handlers5);
}

// The general change handler hears of the change first. Single-value handlers get the value passed
// in, while the others read theirs from the tree, so the caller must store the new value before
// calling this.
void TuningControl::NotifyChange(const std::string& name, float value)
{
    if (m_changeHandler != nullptr)
        m_changeHandler->OnTuningChanged(name, value);
    for (const auto& handler : RecordsUnder(m_handlers1, name))
        (*handler)(value);
    CallMultiHandlersUnder(name);
}

// Rules are tried in the order they were added and the first match decides; later rules are not
// applied to its result. An empty string means that no rule gave a new name.
std::string TuningControl::ApplyLinkRules(const std::string& name) const
{
    std::string target;
    for (const CLinkRule& rule : m_linkRules) {
        if (rule.Apply(name, target))
            return target;
    }
    return {};
}

// Adds a rule and at once moves the single-value handlers it affects; handlers of several values
// stay under their names. With the pattern "old\.(.*)" and the replacement "new.\1", the handlers
// of "old.speed" go to "new.speed". All rules are tried, so an earlier one that matches takes
// precedence over the new one.
void TuningControl::LinkHandlers(const std::string& pattern, const std::string& replacement)
{
    m_linkRules.emplace_back(pattern, replacement);

    // The moves are listed first because adding and erasing entries would disturb the walk over
    // m_handlers1. A name with several handlers is listed once for each; its first move takes them
    // all and the repeats find none left.
    std::vector<std::pair<std::string, std::string>> moves;
    std::set<std::string> targets;
    for (const auto& [name, handler] : m_handlers1) {
        std::string target = ApplyLinkRules(name);
        // A rule that gives a name back unchanged leaves its handlers where they are.
        if (target.empty() || target == name)
            continue;
        targets.insert(target);
        moves.emplace_back(name, std::move(target));
    }
    for (const auto& [name, target] : moves) {
        // Copied out before anything is added, so the range is not walked while the registry
        // changes. The owner travels with the binding, and RemoveHandlersOf still finds it under
        // the new name.
        std::vector<CBinding<Tuning::Handler1>> bindings;
        const auto [first, last] = m_handlers1.equal_range(name);
        for (auto it = first; it != last; ++it)
            bindings.push_back(it->second);
        for (auto& binding : bindings)
            m_handlers1.emplace(target, std::move(binding));
        m_handlers1.erase(name);
        // The old parameter stays in the tree but is marked unused, as its handlers now follow
        // another name.
        GetLeaf(name).SetUnused();
    }
    // The set calls each target once, even when several old names lead to it. Handlers that were
    // already bound to the target are called too.
    for (const std::string& target : targets) {
        ReadValue(target);
        CallHandlers(target);
    }
}

// The pattern must match the whole name, and a malformed one removes nothing. A handler of several
// values loses only the bindings whose names match and stays reachable under its other names.
void TuningControl::RemoveHandlers(const std::string& pattern)
{
    const Tuning::CNamePattern expression(pattern);
    EraseMatching(m_handlers1, expression);
    EraseMatching(m_handlers2, expression);
    EraseMatching(m_handlers3, expression);
    EraseMatching(m_handlers4, expression);
    EraseMatching(m_handlers5, expression);
}

void TuningControl::RemoveHandlersOf(const void* owner)
{
    // Null stands for no owner; without this test the call would remove every handler that was
    // added without one.
    if (owner == nullptr)
        return;
    EraseOwned(m_handlers1, owner);
    EraseOwned(m_handlers2, owner);
    EraseOwned(m_handlers3, owner);
    EraseOwned(m_handlers4, owner);
    EraseOwned(m_handlers5, owner);
}
