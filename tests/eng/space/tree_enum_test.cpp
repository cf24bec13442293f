// The tree walk: which job operations it calls, in which order, and what the kind summaries spare.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/space/space_scene.h"
#include "eng/space/tree_checks.h"

namespace {

// Records the walk as a list of events: "node h", "entry h", "inst id", "test h", "otest h".
class RecordingJob final : public v3d_CEngEnumJob {
public:
    std::uint32_t GetKindMask() override { return ownBits; }
    bool TestBox(v3d_EngTreeHandle h, const Vec3&, const Vec3&) override {
        Log("test", static_cast<int>(h));
        return nodesPass;
    }
    bool TestOrientedBox(v3d_EngTreeHandle h, const v3d_EngVec3f&, const v3d_CUtilQuat<float>&, const Vec3&) override {
        Log("otest", static_cast<int>(h));
        return true;
    }
    int TakeBox(v3d_EngTreeHandle, const Vec3&, const Vec3&) override { return ticket; }
    int TakeOrientedBox(v3d_EngTreeHandle, const Vec3&, const v3d_CUtilQuat<float>&, const Vec3&) override {
        return ticket;
    }
    bool AcceptObjEx(int t) override {
        Log("accept", t);
        return acceptTickets;
    }
    bool AcceptOrientedObjEx(int t) override {
        Log("oaccept", t);
        return acceptTickets;
    }
    void VisitNode(v3d_EngTreeHandle h) override { Log("node", static_cast<int>(h)); }
    void VisitEntry(v3d_EngTreeHandle h) override { Log("entry", static_cast<int>(h)); }
    void ProcessInst(int id) override {
        Log("inst", id);
        ids.push_back(id);
    }

    void Log(const char* what, int value) { events.push_back(std::string(what) + " " + std::to_string(value)); }

    std::uint32_t ownBits = 0;
    bool nodesPass = true;
    int ticket = 0;
    bool acceptTickets = true;
    std::vector<std::string> events;
    std::vector<int> ids;
};

// The events a walk must produce for a node's entry heap: left, right, then the entry, each entry
// tested, visited and handed over.
void ExpectedHeap(const v3d_CEngEmpFractalEntry* e, std::vector<std::string>& out) {
    if (e == nullptr) return;
    ExpectedHeap(e->GetHeapLeft(), out);
    ExpectedHeap(e->GetHeapRight(), out);
    out.push_back("otest " + std::to_string(e->GetHandle()));
    out.push_back("entry " + std::to_string(e->GetHandle()));
    out.push_back("inst " + std::to_string(e->GetUserId()));
}

TEST(TreeEnumTest, EntriesComeInHeapPostOrderBeforeTheChildren) {
    v3d_CEngEmpFractalMgr tree;
    v3d_CEngEmpFractalEntry entries[7];
    for (int i = 0; i < 6; ++i)
        tree.Insert(entries[i], 10 + i, {0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, {0.4f, 0.4f, 0.4f}, 1);
    tree.Insert(entries[6], 99, {0.3f, 0.3f, 0.3f}, {0, 0, 0, 1}, {0.01f, 0.01f, 0.01f}, 1);
    const v3d_CEngEmpFractalNode* root = tree.GetRoot();
    ASSERT_EQ(root->GetEntries()->GetHeapCount(), 6);
    const v3d_CEngEmpFractalNode* child = root->GetLow() != nullptr ? root->GetLow() : root->GetHigh();
    ASSERT_NE(child, nullptr);

    RecordingJob job;
    v3d_CEngEmpEnum walk;
    walk.Run(&tree, job, 1);
    // Bit 1 occurs in every entry, so both nodes are tested; the child holds one entry, so it is not.
    std::vector<std::string> expected{"test " + std::to_string(root->GetHandle()),
                                      "node " + std::to_string(root->GetHandle())};
    ExpectedHeap(root->GetEntries(), expected);
    expected.push_back("node " + std::to_string(child->GetHandle()));
    ExpectedHeap(child->GetEntries(), expected);
    EXPECT_EQ(job.events, expected);
}

// A node's entries come in the same order whether the walk reads its packed items or, past the packed
// limit, its heap, and the node packs them again as entries leave; other kinds are skipped on both paths.
TEST(TreeEnumTest, LargeAndPackedNodesHandOverTheirEntriesAlike) {
    constexpr int kLimit = v3d_CEngEmpFractalMgr::kPackedEntries;
    v3d_CEngEmpFractalMgr tree;
    std::vector<v3d_CEngEmpFractalEntry> entries(kLimit + 8);
    auto expectWalk = [&tree](int count, bool packed) {
        SCOPED_TRACE(count);
        CheckTree(tree);
        const v3d_CEngEmpFractalNode* root = tree.GetRoot();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->GetEntries()->GetHeapCount(), count);
        EXPECT_EQ(root->IsPacked(), packed);
        RecordingJob job;
        v3d_CEngEmpEnum walk;
        walk.Run(&tree, job, 1);
        std::vector<std::string> all;
        ExpectedHeap(root->GetEntries(), all);
        std::vector<std::string> expected{"test " + std::to_string(root->GetHandle()),
                                          "node " + std::to_string(root->GetHandle())};
        for (std::size_t i = 0; i < all.size(); i += 3) {
            if (std::stoi(all[i + 2].substr(5)) % 2 == 1) expected.insert(expected.end(), &all[i], &all[i] + 3);
        }
        EXPECT_EQ(job.events, expected);
    };
    // Odd ids are of kind 1, even ids of kind 2.
    for (int i = 0; i < kLimit + 8; ++i) {
        tree.Insert(entries[i], i, {0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, {0.4f, 0.4f, 0.4f}, i % 2 == 1 ? 1 : 2);
        if (i + 1 == kLimit || i + 1 == kLimit + 1 || i + 1 == kLimit + 8) expectWalk(i + 1, i < kLimit);
    }
    for (int i = 0; i < 12; i += 2) entries[i].Remove();
    expectWalk(kLimit + 2, false);
    for (int i = 1; i < 12; i += 4) entries[i].Remove();
    expectWalk(kLimit - 1, true);
}

TEST(TreeEnumTest, KindMasksSelectAndTheJobAddsItsOwnBits) {
    v3d_CEngEmpFractalMgr tree;
    v3d_CEngEmpFractalEntry a, b, c;
    tree.Insert(a, 1, {1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1}, 0x1);
    tree.Insert(b, 2, {9, 1, 1}, {0, 0, 0, 1}, {1, 1, 1}, 0x2);
    tree.Insert(c, 3, {-9, 1, 1}, {0, 0, 0, 1}, {1, 1, 1}, 0x400000);
    v3d_CEngEmpEnum walk;
    RecordingJob none;
    walk.Run(&tree, none, 0);
    EXPECT_TRUE(none.events.empty()) << "a run mask of 0 visits nothing";
    RecordingJob twos;
    walk.Run(&tree, twos, 0x2);
    EXPECT_EQ(twos.ids, std::vector<int>{2});
    RecordingJob cells;
    cells.ownBits = 0x400000;
    walk.Run(&tree, cells, 0x1);
    EXPECT_EQ(cells.ids, (std::vector<int>{3, 1}));
    walk.Run(nullptr, cells, -1);
}

TEST(TreeEnumTest, NodeTestsAreSkippedWhereOneEntryDecides) {
    v3d_CEngEmpFractalMgr tree;
    v3d_CEngEmpFractalEntry entries[3];
    // Bit 0x1 occurs once in the whole tree, bit 0x2 twice, in nodes joined by the root.
    tree.Insert(entries[0], 1, {1, 1, 1}, {0, 0, 0, 1}, {0.1f, 0.1f, 0.1f}, 0x1);
    tree.Insert(entries[1], 2, {1, 1, 1}, {0, 0, 0, 1}, {0.1f, 0.1f, 0.1f}, 0x2);
    tree.Insert(entries[2], 3, {20, 1, 1}, {0, 0, 0, 1}, {0.1f, 0.1f, 0.1f}, 0x2);
    RecordingJob job;
    job.nodesPass = false;
    v3d_CEngEmpEnum walk;
    walk.Run(&tree, job, 0x1);
    EXPECT_EQ(job.ids, std::vector<int>{1}) << "every node test is skipped and the entry decides";
    for (const std::string& e : job.events) EXPECT_NE(e.substr(0, 5), "test ") << e;
    RecordingJob twos;
    twos.nodesPass = false;
    walk.Run(&tree, twos, 0x2);
    EXPECT_TRUE(twos.ids.empty()) << "bit 0x2 occurs twice below the root, whose failing test prunes";
}

TEST(TreeEnumTest, TicketsAreJudgedOnlyWhenHandedOut) {
    v3d_CEngEmpFractalMgr tree;
    v3d_CEngEmpFractalEntry a, b;
    tree.Insert(a, 1, {1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1}, 1);
    tree.Insert(b, 2, {1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1}, 1);
    v3d_CEngEmpEnum walk;
    RecordingJob visible;
    walk.Run(&tree, visible, 1);
    for (const std::string& e : visible.events) EXPECT_EQ(e.find("accept"), std::string::npos) << e;
    RecordingJob refused;
    refused.ticket = 5;
    refused.acceptTickets = false;
    walk.Run(&tree, refused, 1);
    EXPECT_TRUE(refused.ids.empty());
    EXPECT_EQ(refused.events.back(), "accept 5");
}

TEST(TreeEnumTest, ChildInstancesFollowTheirParentsDepthFirst) {
    SpaceScene scene;
    scene.SetModel(1, v3d_CUtilPtr<TestModelDef>(new TestModelDef(TestMesh::Box({0, 0, 0}, {1, 1, 1}))));
    scene.SetPos(10, Transf::Identity());
    for (int id = 1; id <= 6; ++id) scene.AddInst(id, 10, 1);
    // 1 has the children 2 and 4; 2 has 3; 4 has 5; 6 stands alone.
    scene.SetInstParent(2, 1);
    scene.SetInstParent(3, 2);
    scene.SetInstParent(4, 1);
    scene.SetInstParent(5, 4);
    RecordingJob job;
    scene.EnumInsts(job, -1);
    ASSERT_EQ(job.ids.size(), 6u);
    const auto one = std::find(job.ids.begin(), job.ids.end(), 1);
    ASSERT_LE(one + 5, job.ids.end());
    EXPECT_EQ(std::vector<int>(one, one + 5), (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
