// TuningControl: handlers bound with an owner leave together, others on the same names stay.
#include "Engine/Utils/TuningControl/TuningControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Binds one handler of every arity under "Shared" (and a name of its own) for an owner,
// counting each call into calls.
void BindAllKinds(TuningControl& tuning, const void* owner, int& calls)
{
    // A handler is listed under every name it is bound to, so one call of this function adds five
    // entries to "Shared", four to "Two" and one to "Five".
    tuning.AddHandler(
        "Shared", [&calls](float) { ++calls; }, owner);
    tuning.AddHandler2(
        "Shared", "Two", [&calls](float, float) { ++calls; }, owner);
    tuning.AddHandler3(
        "Shared", "Two", "Three", [&calls](float, float, float) { ++calls; }, owner);
    tuning.AddHandler4(
        "Shared", "Two", "Three", "Four", [&calls](float, float, float, float) { ++calls; }, owner);
    tuning.AddHandler5(
        "Shared", "Two", "Three", "Four", "Five", [&calls](float, float, float, float, float) { ++calls; },
        owner);
}

TEST(TuningHandlerOwnerTest, RemoveHandlersOfErasesOnlyThatOwnersHandlersOfEveryKind)
{
    TuningControl tuning;
    // Only the addresses serve as owners, so equal values do not matter.
    const int first = 0, second = 0;
    int firstCalls = 0, secondCalls = 0, ownerlessCalls = 0;
    BindAllKinds(tuning, &first, firstCalls);
    BindAllKinds(tuning, &second, secondCalls);
    tuning.AddHandler("Shared", [&](float) { ++ownerlessCalls; });
    // Five for each of the two owners and one without an owner.
    ASSERT_EQ(tuning.CountHandlers("Shared"), 11u);

    tuning.RemoveHandlersOf(&first);
    EXPECT_EQ(tuning.CountHandlers("Shared"), 6u);
    EXPECT_EQ(tuning.CountHandlers("Five"), 1u);
    // Cleared so that only the calls made by the notification below are counted.
    firstCalls = secondCalls = ownerlessCalls = 0;
    tuning.NotifyChange("Shared", 1.0f);
    EXPECT_EQ(firstCalls, 0);
    // A handler of several values runs once when one of its names changes.
    EXPECT_EQ(secondCalls, 5);
    EXPECT_EQ(ownerlessCalls, 1);

    // A null owner names no one: the ownerless handler stays.
    tuning.RemoveHandlersOf(nullptr);
    EXPECT_EQ(tuning.CountHandlers("Shared"), 6u);
    tuning.RemoveHandlersOf(&second);
    EXPECT_EQ(tuning.CountHandlers("Shared"), 1u);
    EXPECT_EQ(tuning.CountHandlers("Two"), 0u);
}

TEST(TuningHandlerOwnerTest, ALinkedHandlerKeepsItsOwner)
{
    TuningControl tuning;
    const int owner = 0;
    std::vector<float> seen;
    tuning.AddHandler(
        "Old.Name", [&](float value) { seen.push_back(value); }, &owner);
    // The name is a pattern, so its dot is escaped. The linked entry must carry the owner along,
    // or RemoveHandlersOf would miss it under the new name.
    tuning.LinkHandlers("Old\\.Name", "New.Name");
    ASSERT_EQ(tuning.CountHandlers("New.Name"), 1u);
    tuning.RemoveHandlersOf(&owner);
    EXPECT_EQ(tuning.CountHandlers("New.Name"), 0u);
}

TEST(TuningHandlerOwnerTest, AnOwnerMayRebindFromInsideItsHandler)
{
    TuningControl tuning;
    const int owner = 0;
    int inner = 0;
    tuning.AddHandler(
        "X",
        [&](float value) {
            // Only the change to 1 rebinds; a call with zero would leave the binding alone.
            if (value > 0.0f) {
                // This erases the binding of the handler that is still running and goes on to use
                // its captures, so NotifyChange has to keep the running handler alive.
                tuning.RemoveHandlersOf(&owner);
                tuning.AddHandler(
                    "X", [&](float) { ++inner; }, &owner);
            }
        },
        &owner);
    tuning.NotifyChange("X", 1.0f);
    // The new handler has run once by the time NotifyChange returns.
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(tuning.CountHandlers("X"), 1u);
}

} // namespace
