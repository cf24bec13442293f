// The list of extra passes outlives every static object of the program, also those made before the
// list's first use: a game record that takes its entries out of the list as the process ends (its
// destructor runs after the list's first use) must find the list whole. The check is the process's
// own end: under the sanitizers a list already destroyed fails the run.
#include <gtest/gtest.h>

#include "frm/eng/render/extra_passes.h"

namespace {

/// Made before main, so before the list; leaves the list at the process's end, as a game record does.
struct LeavesTheListAtExit {
    ~LeavesTheListAtExit() {
        v3d_CUtilArray<v3d_CEngRenderPass>& passes = EngUtil_ExtraPasses();
        for (int i = passes.GetCount() - 1; i >= 0; --i)
            if (passes[i].job == nullptr) passes.RemoveAt(i);
    }
};
const LeavesTheListAtExit kLeavesTheListAtExit;

TEST(ExtraPassesTest, TheListOutlivesStaticsMadeBeforeItsFirstUse) {
    v3d_CUtilArray<v3d_CEngRenderPass>& passes = EngUtil_ExtraPasses();
    const int count = passes.GetCount();
    passes.PushBack(v3d_CEngRenderPass{});
    EXPECT_EQ(passes.GetCount(), count + 1);
    passes.RemoveAt(passes.GetCount() - 1);
    EXPECT_EQ(&EngUtil_ExtraPasses(), &passes) << "one list for the whole process";
}

}  // namespace
