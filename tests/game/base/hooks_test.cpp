/*
 * Checks how a hook list runs when its own hooks add to it or remove from it. Each hook writes a
 * mark into a local vector, so order and omissions both show.
 */
#include "game/base/hooks.h"

#include <string>
#include <vector>

namespace {

TEST(HookListTest, RunsInOrderOfAddingAndHooksMayChangeTheListWhileItRuns) {
    base::HookList list;
    std::vector<std::string> told;
    base::HookKey second = 0;
    base::HookKey self = 0;
    list.Add([&] {
        told.push_back("a");
        list.Add([&] { told.push_back("added"); });
    });
    second = list.Add([&] { told.push_back("b"); });
    self = list.Add([&] {
        told.push_back("c");
        // The hook drops its own key and one that already ran, so this run is unchanged and only
        // the next lacks both.
        list.Remove(self);
        list.Remove(second);
    });
    list.Add([&] { told.push_back("d"); });
    EXPECT_EQ(list.Add({}), 0u) << "an empty hook is not added";

    list.Run();
    EXPECT_EQ(told, (std::vector<std::string>{"a", "b", "c", "d", "added"}));
    told.clear();
    list.Run();
    EXPECT_EQ(told, (std::vector<std::string>{"a", "d", "added", "added"}));
    // Four hooks became five, then three, and the second run added one more.
    EXPECT_EQ(list.GetCount(), 4);
}

TEST(HookListTest, AHookRemovedBeforeItsTurnIsNotTold) {
    base::HookList list;
    std::vector<int> told;
    base::HookKey later = 0;
    list.Add([&] {
        told.push_back(1);
        list.Remove(later);
    });
    later = list.Add([&] { told.push_back(2); });
    // Zero is the key an empty hook gets, so removing it must not disturb the real hooks.
    list.Remove(0);
    list.Run();
    EXPECT_EQ(told, std::vector<int>{1});
}

}  // namespace
