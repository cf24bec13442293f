/*
 * Checks the tracker that records, for each object, which others refer to it. A set command stores
 * the reference in the dependent object and enters a link of dependent id and index in a list of
 * the referenced one, and the tests compare those lists including their order. The first tests use
 * a small fixed set of objects to cover moves, cuts, destroys, bad ids and absent objects. The
 * random ones run thousands of commands with reused ids, against a plain model for the lists and
 * against the lists themselves for the flag of instances with children.
 */
#include "eng/emp/tracker.h"

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include <functional>

#include "eng/emp/random_commands.h"

namespace {

using Links = std::vector<std::pair<int, int>>;  // (dependent id, index), in list order

// Turns a list into pairs that can be compared with a literal. A single reference such as an
// instance's shader has index -1; one from a list has its slot.
Links Dump(const v3d_CEngEmpDepList& list) {
    Links out;
    for (const v3d_CEngEmpDepEntry& link : list) out.emplace_back(link.GetDependentId(), link.GetIndex());
    return out;
}

// Stands in for the string arguments of the creates, which play no part in these tests.
const v3d_CUtilStr kNone;

class TrackerTest : public ::testing::Test {
protected:
    // The highest id created sets how far each table reaches, and the tests rely on it: an id like
    // 100 lies beyond the tables and throws, while 0 is within them.
    void SetUp() override {
        for (int id : {3, 4}) dep.CreateShader(id, kNone, kNone, nullptr);
        for (int id : {5, 9}) dep.CreatePos(id, 0, kNone, kNone);
        for (int id : {7, 8}) dep.CreateInst(id, kNone, kNone);
    }

    v3d_CEngEmpDep dep;
};

}  // namespace

TEST_F(TrackerTest, AReferenceMovesBetweenListsAndToTheEnd) {
    dep.SetInstShader(7, 3);
    dep.SetInstShader(8, 3);
    EXPECT_EQ(Dump(dep.GetShader(3)->insts), (Links{{7, -1}, {8, -1}}));
    // Setting the same shader is not skipped: the link is taken out and appended again, so 7 moves
    // behind 8.
    dep.SetInstShader(7, 3);
    EXPECT_EQ(Dump(dep.GetShader(3)->insts), (Links{{8, -1}, {7, -1}})) << "set again: to the end";
    dep.SetInstShader(7, 4);
    EXPECT_EQ(Dump(dep.GetShader(3)->insts), (Links{{8, -1}}));
    EXPECT_EQ(Dump(dep.GetShader(4)->insts), (Links{{7, -1}}));
    // Id 0 clears the reference; the link goes and no other list gets one.
    dep.SetInstShader(7, 0);
    EXPECT_TRUE(dep.GetShader(4)->insts.IsEmpty());
}

TEST_F(TrackerTest, ListReferencesGrowWithTheirIndexAndShrinkWithTheCount) {
    // Slots 0 and 1 come into being as null, and the link carries slot 2.
    dep.SetPosParentAt(5, 2, 9);
    ASSERT_EQ(dep.GetPos(5)->parents.GetCount(), 3);
    EXPECT_EQ(dep.GetPos(5)->parents.GetAt(0), nullptr);
    EXPECT_EQ(Dump(dep.GetPos(9)->childPoss), (Links{{5, 2}}));
    // Cutting to one slot drops slot 2, so its link has to leave the list of 9 as well.
    dep.SetPosParentCount(5, 1);
    EXPECT_TRUE(dep.GetPos(9)->childPoss.IsEmpty());
    dep.SetPosParentAt(5, 0, 5);  // a position may name itself; the tracker only records it
    EXPECT_EQ(Dump(dep.GetPos(5)->childPoss), (Links{{5, 0}}));
    // Here both ends of the link belong to the object that goes away, so the destroy has to deal
    // with its own list and its own reference at once.
    dep.DestroyPos(5);
    EXPECT_EQ(dep.GetPos(5), nullptr);
}

TEST_F(TrackerTest, DestroyingEitherEndOfAReferenceUnlistsIt) {
    dep.CreateMode(2, kNone, kNone);
    dep.CreateTex(1, kNone, kNone, nullptr);
    dep.SetInstShader(7, 3);
    dep.SetInstPos(7, 5);
    // The two instances are each other's parent, so 7 has a link on both sides when it is
    // destroyed.
    dep.SetInstParent(8, 7);
    dep.SetInstParent(7, 8);
    dep.SetInstTexAt(7, 1, 1);
    dep.SetInstTexModeAt(7, 0, 2);
    dep.SetInstAnimModeAt(7, 3, 2);
    dep.SetInstAnimPosAt(7, 0, 9);
    dep.SetPosModeAt(9, 0, 2);

    dep.DestroyShader(3);
    // Instance 7 still exists, but its old reference does not come to life again under the reused
    // id.
    dep.CreateShader(3, kNone, kNone, nullptr);
    EXPECT_TRUE(dep.GetShader(3)->insts.IsEmpty()) << "a new object under the id starts with empty lists";

    dep.DestroyInst(7);
    EXPECT_TRUE(dep.GetPos(5)->insts.IsEmpty());
    EXPECT_TRUE(dep.GetPos(9)->animInsts.IsEmpty());
    EXPECT_TRUE(dep.GetTex(1)->insts.IsEmpty());
    // Position 9 refers to the same mode from another list, and its link must outlive the
    // instance.
    EXPECT_EQ(Dump(dep.GetMode(2)->poss), (Links{{9, 0}}));
    EXPECT_TRUE(dep.GetMode(2)->texModeInsts.IsEmpty());
    EXPECT_TRUE(dep.GetMode(2)->animModeInsts.IsEmpty());
    EXPECT_TRUE(dep.GetInst(8)->children.IsEmpty());
    EXPECT_EQ(dep.GetInst(7), nullptr);

    dep.Reset();
    EXPECT_EQ(dep.GetPos(5), nullptr);
    EXPECT_FALSE(dep.Has(v3d_EngEmpKind::Shader, 3));
}

TEST_F(TrackerTest, BadIdsAndIndicesThrowBeforeAnyChange) {
    // One link and one texture slot are the state that each failed command must leave as it was.
    dep.SetInstShader(7, 3);
    dep.SetInstTexCount(7, 1);
    // The third case matters most: the new shader id has to be checked before the old link is
    // removed, or instance 7 would end up without a shader. The case on sound 0 shows that a
    // negative index throws even if the object it is meant for does not exist.
    const struct {
        const char* what;
        std::function<void()> command;
    } cases[] = {
        {"dependent beyond the table", [&] { dep.SetInstShader(100, 3); }},
        {"negative dependent", [&] { dep.SetInstShader(-1, 3); }},
        {"referenced beyond the table", [&] { dep.SetInstShader(7, 100); }},
        {"negative index", [&] { dep.SetInstTexAt(7, -1, 0); }},
        {"negative index, list of a missing object", [&] { dep.SetSoundModeAt(0, -3, 0); }},
        {"negative count", [&] { dep.SetInstTexCount(7, -1); }},
        {"negative create", [&] { dep.CreatePos(-1, 0, kNone, kNone); }},
        {"negative destroy", [&] { dep.DestroyInst(-2); }},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(c.command(), v3d_CUtilMsg) << c.what;
        EXPECT_EQ(Dump(dep.GetShader(3)->insts), (Links{{7, -1}})) << c.what;
        EXPECT_EQ(dep.GetInst(7)->texs.GetCount(), 1) << c.what;
    }
}

TEST_F(TrackerTest, ReferencesFromOrToAbsentObjectsLinkNothing) {
    dep.SetInstShader(7, 3);
    // Creating and destroying leaves an empty slot inside the table. Such an id is accepted,
    // unlike one beyond the table, which throws.
    dep.CreateShader(6, kNone, kNone, nullptr);
    dep.DestroyShader(6);
    dep.SetInstShader(7, 6);  // an empty slot: the old reference goes, nothing new comes
    EXPECT_TRUE(dep.GetShader(3)->insts.IsEmpty());
    EXPECT_EQ(dep.GetInst(7)->shader, nullptr);

    dep.DestroyInst(8);
    // Commands for a destroyed instance are ignored without an error and do not bring it back.
    dep.SetInstShader(8, 3);
    dep.SetInstTexAt(8, 2, 0);
    dep.SetInstTexCount(8, 4);
    EXPECT_TRUE(dep.GetShader(3)->insts.IsEmpty());
    EXPECT_EQ(dep.GetInst(8), nullptr);
}

// Random references among a few objects, with objects destroyed and created again under their ids,
// against a plain model: per referenced object, the (dependent, index) pairs in the order set.
TEST(TrackerRandomTest, ListsMatchAPlainModelThroughIdReuse) {
    // Ids run from 1 to 5; so few of them make reuse and repeated references frequent.
    constexpr int kIds = 6;
    // The fixed seed and the plain remainder give the same sequence on every platform, which the
    // standard distributions do not promise. A failing step number can thus be reached again.
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    v3d_CEngEmpDep dep;
    // Model: for each mode and each position, its list of referring (position id, slot).
    std::map<int, Links> modeList, parentList;
    std::vector<bool> posAlive(kIds, false), modeAlive(kIds, false);
    // What each position holds: slot -> (kind 0 mode / 1 parent, target), to drop its links on destroy.
    auto unlist = [](std::map<int, Links>& lists, int dependent, int slot) {
        for (auto& [id, links] : lists)
            links.erase(std::remove(links.begin(), links.end(), std::make_pair(dependent, slot)), links.end());
    };
    // For a position that is replaced or destroyed: removes the links it holds in any slot, while
    // unlist removes those of a single slot.
    auto unlistAll = [](std::map<int, Links>& lists, int dependent) {
        for (auto& [id, links] : lists)
            links.erase(std::remove_if(links.begin(), links.end(), [&](auto& l) { return l.first == dependent; }),
                        links.end());
    };
    std::map<int, int> parentCount, modeCount;
    std::size_t longest = 0;
    dep.DestroyPos(kIds - 1);  // ids within the tables, so that only absent objects are met
    dep.DestroyMode(kIds - 1);

    for (int step = 0; step < 4000; ++step) {
        const int a = 1 + pick(kIds - 1), b = 1 + pick(kIds - 1), slot = pick(3);
        switch (pick(8)) {
            case 0:
                dep.CreatePos(a, 0, kNone, kNone);
                // Creating over a living id works like a destroy first: the links it held go, and
                // the list of those that refer to it starts empty.
                unlistAll(modeList, a), unlistAll(parentList, a);
                parentList[a].clear();
                posAlive[a] = true, parentCount[a] = modeCount[a] = 0;
                break;
            case 1:
                dep.DestroyPos(a);
                unlistAll(modeList, a), unlistAll(parentList, a);
                parentList[a].clear();
                posAlive[a] = false;
                break;
            case 2:
                dep.CreateMode(b, kNone, kNone);
                // The positions keep their slots when the mode is replaced, so modeCount stays;
                // only the links to the mode are gone.
                modeList[b].clear();
                modeAlive[b] = true;
                break;
            case 3:
                dep.DestroyMode(b);
                modeList[b].clear();
                modeAlive[b] = false;
                break;
            case 4:
            case 5:
                dep.SetPosModeAt(a, slot, b);
                if (!posAlive[a]) break;
                // The old link goes first, whether or not the new mode exists, and the new one is
                // appended at the end. That gives the order the tracker has to match.
                unlist(modeList, a, slot);
                if (modeAlive[b]) modeList[b].emplace_back(a, slot);
                // The list grows even when the mode is absent: slot 2 makes it 3 long and leaves
                // that slot without a link.
                modeCount[a] = std::max(modeCount[a], slot + 1);
                break;
            case 6:
                dep.SetPosParentAt(a, slot, b);
                if (!posAlive[a]) break;
                unlist(parentList, a, slot);
                if (posAlive[b]) parentList[b].emplace_back(a, slot);
                parentCount[a] = std::max(parentCount[a], slot + 1);
                break;
            case 7: {
                // The count is 0 to 2 and may be above the current one; the loop then removes
                // nothing and the list only grows.
                const int n = pick(3);
                dep.SetPosModeCount(a, n);
                if (!posAlive[a]) break;
                for (int s = n; s < modeCount[a]; ++s) unlist(modeList, a, s);
                modeCount[a] = n;
                break;
            }
        }
        for (int id = 1; id < kIds; ++id) {
            ASSERT_EQ(dep.GetPos(id) != nullptr, posAlive[id]) << step;
            ASSERT_EQ(dep.GetMode(id) != nullptr, modeAlive[id]) << step;
            if (modeAlive[id]) {
                ASSERT_EQ(Dump(dep.GetMode(id)->poss), modeList[id]) << step << " mode " << id;
                longest = std::max(longest, modeList[id].size());
            }
            if (posAlive[id]) {
                ASSERT_EQ(Dump(dep.GetPos(id)->childPoss), parentList[id]) << step << " pos " << id;
            }
        }
    }
    // Comparing short lists would say little about order, so the run must have reached at least
    // three links in one.
    EXPECT_GE(longest, 3u) << "the walk should build long lists";
}

// An instance whose children list has entries always carries the flag that lets walks skip the
// others' entries, through random commands, destroys and reused ids.
TEST(TrackerRandomTest, EveryInstanceWithChildrenIsFlagged) {
    v3d_CEngEmpDep dep;
    // Tables that hold every id the commands name, so that only absent objects are met.
    constexpr int kLast = 12;
    // Destroying id 12 stretches each table to it, although nothing exists there yet.
    dep.DestroyShader(kLast), dep.DestroyModel(kLast), dep.DestroyWave(kLast), dep.DestroyPosGen(kLast);
    dep.DestroyTex(kLast), dep.DestroyMode(kLast), dep.DestroyPos(kLast), dep.DestroyInst(kLast);
    dep.DestroyBox(kLast), dep.DestroySound(kLast);
    RandomCommands commands(5);
    commands.CreateAll(dep);
    int parents = 0;
    for (int step = 0; step < 4000; ++step) {
        commands.Send(dep, 1);
        for (int id = 0; id <= 14; ++id) {
            const v3d_CEngEmpDepInst* inst = dep.GetInst(id);
            // Checked in one direction only: an instance without children may carry the flag too,
            // which costs a walk time but no result.
            if (inst == nullptr || Dump(inst->children).empty()) continue;
            ++parents;
            ASSERT_TRUE(dep.MayHaveInstChildren(id)) << "id " << id << " at step " << step;
        }
    }
    EXPECT_GT(parents, 0);
    dep.Reset();
    // Asked up to 14, beyond what the tables held before the reset; the answer there is false and
    // not an error.
    for (int id = 0; id <= 14; ++id) EXPECT_FALSE(dep.MayHaveInstChildren(id));
}
