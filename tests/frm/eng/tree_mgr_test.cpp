/*
 * Checks the tree manager, which loads scene files into entries shared by name, and the builder,
 * which turns an entry's tree into positions and instances. Bytes go from the fake resource
 * manager through GetEntry to a root, and Build fills the fixture's two lists from it. On a
 * further Build those lists serve as the old objects, from which nodes take theirs by name, so
 * handles survive a reload. A change runs from the file to the entry and on to its observers, but
 * the lists change only when a test calls Build again.
 */
#include "frm/eng/tree/tree_mgr.h"

#include <cmath>
#include <map>
#include <string>
#include <string_view>

#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "comp/state/ser_helpers.h"
#include "eng/emp/fake_defs.h"
#include "eng/interf/eng_res.h"
#include "eng/state/state_imp.h"
#include "frm/eng/tree/tree_build.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/load_store.h"
#include "util/stream/msg_recorder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Transf = v3d_CUtilTranslQuat<float>;

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

/// The same tree in the binary form.
Bytes Binary(const Bytes& text) {
    // The text is parsed and the resulting chunk tree stored again, so both forms hold the same
    // content and a test can expect the same result from them.
    v3d_CUtilPtr<ByteStream> in(new ByteStream(text));
    v3d_CUtilQlmChunkPtr tree = v3d_UtilQlmLoadChunk(nullptr, "text", in.Get(), false);
    v3d_CUtilPtr<ByteStream> out(new ByteStream);
    v3d_UtilQlmStoreChunk(nullptr, "binary", out.Get(), false, v3d_UtilQlmFormatBinary, tree.Get());
    return out->Bytes();
}

// Files by name; the watchers that loads attached, to tell them of a change.
class FileResMgr final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        // Each request counts, whether the file exists or not; the tests use this to see if an
        // entry was shared or loaded anew.
        ++loads;
        final = true;
        stream = nullptr;
        // Attached before the file is looked up, so a missing file is watched as well.
        if (watcher != nullptr) changes[std::string(name.View())].Attach(watcher);
        const auto found = files.find(std::string(name.View()));
        if (found != files.end()) stream = new ByteStream(found->second);
    }
    void Change(const std::string& name, const Bytes& bytes) {
        // The new bytes have to be in place before the notification, because the entry reloads
        // while NotifyAll runs and would otherwise read the old ones.
        files[name] = bytes;
        changes[name].NotifyAll();
    }

    std::map<std::string, Bytes> files;
    std::map<std::string, v3d_CUtilNotifyMgr> changes;
    int loads = 0;
};

// Five nodes: the two without a name can be told apart only by their order, and "arm" sets the
// fields that the instance checks read.
constexpr std::string_view kScene = R"(
format "vorak3d_std_inst_3x0"
data {
  root {
    name "root" transl 1.0 0.0 0.0
    child_array
      { name "arm" transl 0.0 2.0 0.0 quat 0.0 0.0 0.70710678 0.70710678 model "box" ilkint 3 ilkstr "door" group 2
        child_array { name "hand" transl 1.0 0.0 0.0 shader "metal" } }
      { transl 0.0 0.0 5.0 }
      { transl 0.0 0.0 6.0 reduce 1 }
  }
}
)";

// The same names, "hand" now holding "arm", and the unnamed nodes swapped in place.
constexpr std::string_view kRestructured = R"(
format "vorak3d_std_inst_3x0"
data {
  root {
    name "root" transl 1.0 0.0 0.0
    child_array
      { name "hand" transl 0.0 0.0 1.0 child_array { name "arm" transl 0.0 2.0 0.0 } }
      { transl 0.0 0.0 7.0 }
      { transl 0.0 0.0 8.0 }
  }
}
)";

class TreeTest : public ::testing::Test {
protected:
    TreeTest() {
        v3d_CEngDefFactories factories;
        factories.model = objs.Get();
        factories.posGen = objs.Get();
        factories.shader = shaders.Get();
        state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, factories);
        // Each kind has its own prefix, so a finished name such as "m/box" shows which one was
        // used. The default shader is used as it stands and comes out as "plain".
        prefixes.model = "m/";
        prefixes.shader = "s/";
        prefixes.tex = "t/";
        prefixes.defaultShader = "plain";
    }

    /// Builds the entry's tree with the previous load's objects as the old ones.
    v3d_CUtilPtr<v3d_CEngPos> Build(v3d_CEngFrmTreeMgrEntry& entry) {
        // The old objects are gathered before the lists are cleared. The other way round there
        // would be nothing to reuse, and each node would get a new position and instance.
        v3d_CEngFrmTreeOld<v3d_CEngPos> oldPositions(positions);
        v3d_CEngFrmTreeOld<v3d_CEngInst> oldInsts(insts);
        positions.clear();
        insts.clear();
        return v3d_EngFrmTreeBuild(oldPositions, oldInsts, positions, insts, "loader", *state, entry.GetRoot(),
                                   prefixes);
    }
    // The nth match in list order, counted from 0. The counter goes down only on a matching name,
    // as the name is compared first, so Pos("", 1) skips one unnamed node. Returns null when there
    // are too few. The pointer is owned by the list, so a test that needs it after the next Build
    // has to hold a reference.
    v3d_CEngPos* Pos(std::string_view name, int nth = 0) const {
        for (const auto& [n, p] : positions)
            if (n == name && nth-- == 0) return p.Get();
        return nullptr;
    }
    v3d_CEngInst* Inst(std::string_view name) const {
        for (const auto& [n, i] : insts)
            if (n == name) return i.Get();
        return nullptr;
    }
    static void ExpectAt(v3d_CEngPos* pos, const Transf& want) {
        // A fatal check leaves only this function: it protects the calls below from null, while
        // the calling test runs on.
        ASSERT_NE(pos, nullptr);
        const Transf got = pos->GetTotalTransf();
        const float t[] = {got.t.x, got.t.y, got.t.z, got.q.x, got.q.y, got.q.z, got.q.w};
        const float w[] = {want.t.x, want.t.y, want.t.z, want.q.x, want.q.y, want.q.z, want.q.w};
        // The rotation is compared value by value, so its sign counts: q and -q turn the same way
        // but would not match.
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(t[i], w[i], 1e-5F) << pos->GetName().View() << " value " << i;
    }

    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    // Declared after the stack and the factories it is built from, and before the lists of its
    // positions and instances. Destruction runs backwards, so the lists go first and the state
    // before what it uses.
    v3d_CUtilPtr<v3d_CEngImpState> state;
    v3d_CUtilPtr<FileResMgr> files{new FileResMgr};
    v3d_CEngFrmTreePrefixes prefixes;
    v3d_CEngFrmTreeList<v3d_CEngPos> positions;
    v3d_CEngFrmTreeList<v3d_CEngInst> insts;
};

TEST_F(TreeTest, OldObjectsGoOutByNameEachOnceInListOrder) {
    // Three rounds of a hundred names, and the empty name twice: enough names to share hash slots.
    v3d_CEngFrmTreeList<v3d_CEngPos> list;
    // Round r puts the name n<i> at index 100 * r + i, which the lookups below count on. The two
    // empty names follow at 300 and 301.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 100; ++i) {
            const v3d_CUtilStr name("n" + std::to_string(i));
            list.emplace_back(name, state->NewPos("t", name));
        }
    for (int i = 0; i < 2; ++i) list.emplace_back(v3d_CUtilStr{}, state->NewPos("t", ""));
    // Has the name of a listed position but is not in the list, which shows that Holds compares
    // objects and not names.
    const v3d_CUtilPtr<v3d_CEngPos> stranger = state->NewPos("t", "n1");

    v3d_CEngFrmTreeOld<v3d_CEngPos> old(list);
    for (const auto& [name, pos] : list) EXPECT_TRUE(old.Holds(pos.Get())) << name.View();
    EXPECT_FALSE(old.Holds(stranger.Get()));
    EXPECT_EQ(old.Take("missing"), nullptr);
    // The names are taken from last to first, so the order between names differs from the list.
    // Within one name the rounds must still come out in list order, and a fourth request finds
    // nothing.
    for (int i = 99; i >= 0; --i) {
        const v3d_CUtilStr name("n" + std::to_string(i));
        for (int round = 0; round < 3; ++round)
            EXPECT_EQ(old.Take(name), list[static_cast<std::size_t>(100 * round + i)].second.Get()) << i;
        EXPECT_EQ(old.Take(name), nullptr) << i;
    }
    EXPECT_EQ(old.Take(""), list[300].second.Get());
    EXPECT_EQ(old.Take(""), list[301].second.Get());
    EXPECT_EQ(old.Take(""), nullptr);
    EXPECT_TRUE(old.Holds(list[0].second.Get())) << "taking keeps an object one of these";
    // One made without a list, as for a first load, has nothing to give.
    EXPECT_EQ(v3d_CEngFrmTreeOld<v3d_CEngPos>().Take("n1"), nullptr);
}

TEST_F(TreeTest, TextAndBinaryTreesBuildTheRightWorldTransforms) {
    // The sine and cosine of 45 degrees, half the quarter turn, which are the z and w of its
    // quaternion.
    const float s = std::sqrt(0.5F);
    for (const Bytes& file : {Text(kScene), Binary(Text(kScene))}) {
        files->files["scene"] = file;
        v3d_CUtilPtr<v3d_CEngFrmTreeMgr> mgr(new v3d_CEngFrmTreeMgr(nullptr, "trees", files.Get()));
        v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> entry;
        mgr->GetEntry(entry, "loader", "scene");
        ASSERT_TRUE(entry && entry->GetRoot());
        // Cleared so that the binary pass starts from nothing and does not reuse the objects of
        // the text pass.
        positions.clear();
        insts.clear();
        const v3d_CUtilPtr<v3d_CEngPos> root = Build(*entry);
        EXPECT_EQ(root.Get(), Pos("root"));
        // arm: (0, 2, 0) after the root's (1, 0, 0), turned a quarter about z; hand: (1, 0, 0) turned.
        ExpectAt(Pos("root"), {{1, 0, 0}, {0, 0, 0, 1}});
        ExpectAt(Pos("arm"), {{1, 2, 0}, {0, 0, s, s}});
        // The offset (1, 0, 0) turned a quarter about z is (0, 1, 0); added to the arm's (1, 2, 0)
        // this gives (1, 3, 0). The node has no turn of its own and shows the arm's.
        ExpectAt(Pos("hand"), {{1, 3, 0}, {0, 0, s, s}});
        ExpectAt(Pos("", 0), {{1, 0, 5}, {0, 0, 0, 1}});
        ExpectAt(Pos("", 1), {{1, 0, 6}, {0, 0, 0, 1}});
        EXPECT_EQ(positions.size(), 5U);

        // Every node gets the default shader at least, so every node has an instance.
        ASSERT_EQ(insts.size(), 5U);
        v3d_CEngInst* arm = Inst("arm");
        ASSERT_TRUE(arm != nullptr && arm->GetModel() && arm->GetShader());
        EXPECT_EQ(arm->GetModel()->GetName(), "m/box");
        EXPECT_EQ(arm->GetShader()->GetName(), "plain");
        EXPECT_EQ(arm->GetIlkInt(), 3);
        EXPECT_EQ(arm->GetIlkStr(), "door");
        EXPECT_EQ(arm->GetGroup(), 2);
        EXPECT_EQ(arm->GetPos(), Pos("arm"));
        EXPECT_EQ(Inst("hand")->GetShader()->GetName(), "s/metal");
        EXPECT_EQ(Inst("hand")->GetModel(), nullptr) << "no prefix for an empty name";
    }
}

TEST_F(TreeTest, AReloadKeepsHandlesByNameAndEachOldObjectOnce) {
    files->files["scene"] = Text(kScene);
    v3d_CUtilPtr<v3d_CEngFrmTreeMgr> mgr(new v3d_CEngFrmTreeMgr(nullptr, "trees", files.Get()));
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> entry;
    mgr->GetEntry(entry, "loader", "scene");
    Build(*entry);
    // Held by counting pointers, so the objects stay alive through the rebuild. An equal address
    // afterwards then means the same object and not a new one in freed memory.
    const v3d_CUtilPtr<v3d_CEngPos> root(Pos("root"));
    const v3d_CUtilPtr<v3d_CEngPos> arm(Pos("arm"));
    const v3d_CUtilPtr<v3d_CEngPos> hand(Pos("hand"));
    const v3d_CUtilPtr<v3d_CEngPos> first(Pos("", 0));
    const v3d_CUtilPtr<v3d_CEngPos> second(Pos("", 1));
    const v3d_CUtilPtr<v3d_CEngInst> armInst(Inst("arm"));
    // A state the file does not set, so it shows whether the position is really carried over.
    first->SetEnable(false);

    // The file changes; the entry reloads and tells its observers.
    struct Told final : v3d_CUtilNotify {
        void OnNotify() override { ++count; }
        int count = 0;
    } told;
    // Attached to the entry and not to the file, so the count of 1 shows that the entry passes the
    // change on.
    entry->GetChangeList().Attach(&told);
    files->Change("scene", Text(kRestructured));
    EXPECT_EQ(told.count, 1);
    // The reload gave the entry a new tree; the positions follow only now.
    Build(*entry);

    EXPECT_EQ(Pos("root"), root.Get());
    EXPECT_EQ(Pos("arm"), arm.Get());
    EXPECT_EQ(Pos("hand"), hand.Get());
    EXPECT_EQ(Inst("arm"), armInst.Get());
    EXPECT_EQ(Pos("", 0), first.Get());
    EXPECT_EQ(Pos("", 1), second.Get()) << "the second unnamed node takes the second old position";
    EXPECT_FALSE(first->GetEnable()) << "a reused position keeps its on/off state";
    EXPECT_TRUE(second->GetEnable());
    // In the first scene the arm was the parent of the hand, so a reused position must also give
    // up its old parent.
    EXPECT_EQ(arm->GetParentAt(0), hand.Get());
    ExpectAt(hand.Get(), {{1, 0, 1}, {0, 0, 0, 1}});
    // The root's (1, 0, 0), the hand's (0, 0, 1) and the arm's own (0, 2, 0) add up to (1, 2, 1).
    // The new file gives no turn, so the old quarter turn must be gone.
    ExpectAt(arm.Get(), {{1, 2, 1}, {0, 0, 0, 1}});
    ExpectAt(second.Get(), {{1, 0, 8}, {0, 0, 0, 1}});

    // A third unnamed node in a later load gets a new position.
    files->Change("scene", Text(R"(format "vorak3d_std_inst_3x0" data { root { name "root"
        child_array { transl 0.0 0.0 1.0 } { transl 0.0 0.0 2.0 } { transl 0.0 0.0 3.0 } } })"));
    Build(*entry);
    EXPECT_EQ(Pos("", 0), first.Get());
    EXPECT_EQ(Pos("", 1), second.Get());
    ASSERT_NE(Pos("", 2), nullptr);
    EXPECT_NE(Pos("", 2), first.Get());
    EXPECT_NE(Pos("", 2), second.Get());
}

TEST_F(TreeTest, EntriesAreSharedByNameAndLoadedAgainOnceReleased) {
    files->files["scene"] = Text(kScene);
    v3d_CUtilPtr<v3d_CEngFrmTreeMgr> mgr(new v3d_CEngFrmTreeMgr(nullptr, "trees", files.Get()));
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> a;
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> b;
    mgr->GetEntry(a, "loader", "scene");
    // The first string differs from the call above, yet the entry is the same: only the tree's
    // name is the key.
    mgr->GetEntry(b, "other", "scene");
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(files->loads, 1);
    // With both holders gone the count drops to 0, so the manager does not keep an entry alive by
    // itself.
    a.Reset();
    b.Reset();
    EXPECT_EQ(mgr->GetEntryCount(), 0);
    mgr->GetEntry(a, "loader", "scene");
    EXPECT_EQ(files->loads, 2);
    // An empty name gives no entry at all, whereas a missing file gives an entry whose root is
    // null.
    mgr->GetEntry(b, "loader", "");
    EXPECT_FALSE(b);
    mgr->GetEntry(b, "loader", "missing");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetRoot(), nullptr);

    // Without a resource manager nothing can be loaded, and GetEntry throws a message instead of
    // handing out an empty entry.
    v3d_CUtilPtr<v3d_CEngFrmTreeMgr> bare(new v3d_CEngFrmTreeMgr(nullptr, "trees", nullptr));
    EXPECT_THROW(bare->GetEntry(a, "loader", "scene"), v3d_CUtilMsg);
}

TEST_F(TreeTest, FormatMustComeFirstAndBeTheTreeFormat) {
    const struct {
        const char* file;
        const char* key;
        // The format name expected as the third argument of the message. It is empty in the first
        // case, where the data comes before a format has been read, and null where that argument
        // is not checked.
        const char* found;
    } cases[] = {
        {R"(data { root { name "a" } } format "vorak3d_std_inst_3x0")", "frm/eng/frm_treemgr.format", ""},
        {R"(format "other" data { root { name "a" } })", "frm/eng/frm_treemgr.format", "other"},
        {R"(data { root { name "a" } })", "frm/eng/frm_treemgr.no_format", nullptr},
    };
    for (const auto& c : cases) {
        files->files["bad"] = Text(c.file);
        MsgRecorder messages;
        v3d_CUtilPtr<v3d_CEngFrmTreeMgr> mgr(new v3d_CEngFrmTreeMgr(messages.Handler(), "trees", files.Get()));
        v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> entry;
        mgr->GetEntry(entry, "loader", "bad");
        ASSERT_TRUE(entry);
        // A rejected file still gives an entry, but one without a tree.
        EXPECT_EQ(entry->GetRoot(), nullptr) << c.file;
        EXPECT_EQ(messages.LastCode(), c.key) << c.file;
        if (c.found != nullptr && !messages.errors.empty()) {
            const auto& args = messages.errors.back().msg.m_Args;
            // Fatal, because the next line would otherwise read past the end of a shorter list.
            ASSERT_EQ(args.size(), 3U);
            EXPECT_EQ(args[2], c.found);
        }
        // The load is announced for a file that turns out bad as well.
        ASSERT_FALSE(messages.infos.empty());
        EXPECT_EQ(messages.infos.front().msg.m_Code, "frm/eng/frm_treemgr.load_info");
    }
}

TEST_F(TreeTest, ManagerAndEntriesSurviveStateSerialization) {
    files->files["scene"] = Text(kScene);
    files->files["other"] = Text(kRestructured);
    v3d_CUtilPtr<v3d_CEngFrmTreeMgr> mgr(new v3d_CEngFrmTreeMgr(nullptr, "trees", files.Get()));
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> a;
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> b;
    mgr->GetEntry(a, "loader", "scene");
    mgr->GetEntry(b, "loader", "other");
    v3d_CUtilPtr<ByteStream> stream(new ByteStream);
    {
        // The inner block ends the writer before the bytes are taken from the stream.
        v3d_CUtilPtr<v3d_CCompSerCtxWrite> ctx(new v3d_CCompSerCtxWrite(nullptr, "save", 1, stream.Get()));
        // The resource manager is not saved but made known, on both sides before Serialize is
        // called. The manager that is read then uses this same FileResMgr, which its load counter
        // confirms below.
        v3d_CompSerWriteKnownObj(*ctx, "save", files.Get());
        mgr->Serialize(*ctx, "save");
    }
    // Taken after the writing, so the difference covers the reading alone.
    const int loadsBefore = files->loads;
    v3d_CUtilPtr<ByteStream> in(new ByteStream(stream->Bytes()));
    v3d_CUtilPtr<v3d_CCompSerCtxRead> ctx(new v3d_CCompSerCtxRead(nullptr, "load", 1, in.Get(), nullptr, nullptr));
    // Made empty and filled by Serialize, which both writes and reads, depending on the context it
    // is given.
    v3d_CUtilPtr<v3d_CEngFrmTreeMgr> read(new v3d_CEngFrmTreeMgr);
    v3d_CompSerReadKnownObj(*ctx, "load", files.Get());
    read->Serialize(*ctx, "load");
    // Reading has to use up exactly what was written; a remainder would mean that the two
    // directions disagree.
    EXPECT_EQ(in->GetRemain(), 0);
    EXPECT_EQ(files->loads, loadsBefore + 2) << "each entry read loads its tree";
    ASSERT_EQ(read->GetEntryCount(), 2);
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> again;
    read->GetEntry(again, "x", "scene");
    ASSERT_TRUE(again && again->GetRoot());
    EXPECT_EQ(again->GetRoot()->name, "root");
    EXPECT_EQ(files->loads, loadsBefore + 2) << "the entry read is found by name";
}

TEST_F(TreeTest, DamagedTreesThrowAMessageAndNeverCrash) {
    for (const Bytes& file : {Text(kScene), Binary(Text(kScene))}) {
        // Each damaged copy gets a manager of its own, so no entry of an earlier copy can be
        // shared under the name "scene".
        const MutationReport report = RunMutations(file, 47, 400, [&](std::span<const std::uint8_t> damaged) {
            files->files["scene"] = Bytes(damaged.begin(), damaged.end());
            v3d_CUtilPtr<v3d_CEngFrmTreeMgr> mgr(new v3d_CEngFrmTreeMgr(nullptr, "trees", files.Get()));
            v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry> entry;
            mgr->GetEntry(entry, "loader", "scene");
            positions.clear();
            insts.clear();
            // Built as well as loaded, because a damaged file can still parse and give a tree that
            // only the builder finds fault with. The lists were cleared, so no object of an
            // earlier copy is reused.
            Build(*entry);
        });
        EXPECT_TRUE(report.failures.empty()) << report.Summary();
    }
}

}  // namespace
