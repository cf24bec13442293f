// The game's object-tree loader: records in load order with the root last, nameless nodes, selections
// and the position commands, the transforms a node's position gets, the models of the location's
// block (and nodes whose model it lacks), the process-wide look-ups and what damaged input leaves.
#include <bit>
#include <cmath>

#include "game/world/bundle_fixture.h"
#include "game/world/load_tree.h"
#include "game/world/location_model.h"
#include "game/world/locations_fixture.h"
#include "util/stream/byte_order.h"

namespace {

using Transf = v3d_CUtilTranslQuat<float>;

/// Bytes of a bundle's model block: what follows its names and buffers.
std::size_t ModelBlockSize(const std::vector<std::uint8_t>& b) {
    std::size_t at = 4 + v3d_UtilDecodeU32LE(b.data());
    const std::uint32_t buffers = v3d_UtilDecodeU32LE(b.data() + at);
    at += 4;
    for (std::uint32_t i = 0; i < buffers; ++i) at += 8 + v3d_UtilDecodeU32LE(b.data() + at + 4);
    return b.size() - at;
}

class LoadTreeTest : public LocationsTest {
protected:
    ~LoadTreeTest() override { world::LocationModel_SetBlock(nullptr); }

    /// A tree actor over the root text; named "tree_xx" unless told otherwise.
    world::LoadTree* Tree(std::string_view root, const char* name = "tree_xx", const char* file = "t.tre") {
        files->files[file] = ResText(EngObjTest::Tree(root));
        const v3d_FrmActorPtr actor =
            Make("mod_engobj_zantor.loadtree",
                 std::string("name \"") + name + "\" state \"world\" tree \"" + file + "\"", "made");
        made.push_back(actor);
        return dynamic_cast<world::LoadTree*>(actor.Get());
    }
    std::vector<std::string> Names(const world::LoadTree& t) {
        std::vector<std::string> out;
        for (int i = 0; i < t.GetNodes().GetCount(); ++i) out.push_back(t.GetNodes()[i].name);
        return out;
    }
};

TEST_F(LoadTreeTest, RecordsFollowTheLoadOrderWithTheRootLastAndBothSelectionsOnIt) {
    world::LoadTree* t = Tree(R"(name "root" child_array { name "child1" } { name "child2" child_array { } })");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Names(*t), (std::vector<std::string>{"child1", "", "child2", "root"}));
    EXPECT_EQ(t->GetSelectedPos(), 3);
    EXPECT_EQ(t->GetSelectedInst(), 3);
    EXPECT_EQ(t->GetNodes()[0].pos->GetParentAt(0), t->GetNodes()[3].pos.Get());
    // The nameless grandchild has no position; nothing of its own has a parent.
    EXPECT_FALSE(t->GetNodes()[1].pos);
    EXPECT_TRUE(rec.errors.empty());
    EXPECT_EQ(world::LoadTree::GetListedCount(), 1);
}

TEST_F(LoadTreeTest, SelectionsPickTheFirstOfANameAndCommandsWithoutPositionDoNothing) {
    world::LoadTree* t = Tree(R"(child_array { name "twin" transl 1. 0. 0. } { name "twin" transl 2. 0. 0. })");
    ASSERT_NE(t, nullptr);
    // The nameless root is selected and has no position.
    EXPECT_EQ(t->objCall("test", nullptr, "get_posobj").Get(), nullptr);
    t->call("test", nullptr, "set_pos_enable_off");
    t->callQuatf("test", nullptr, "update_transf_quat_only", {0, 0, 1, 0});

    t->callStr("test", nullptr, "select_pos", "twin");
    const v3d_FrmObjPtr first = t->objCall("test", nullptr, "get_posobj");
    EXPECT_EQ(first.Get(), t->GetNodes()[0].pos.Get());
    t->call("test", nullptr, "set_pos_enable_off");
    EXPECT_FALSE(t->GetNodes()[0].pos->GetEnable());
    EXPECT_TRUE(t->GetNodes()[1].pos->GetEnable());
    t->callStr("test", nullptr, "select_pos", "nobody");
    EXPECT_EQ(t->objCall("test", nullptr, "get_posobj").Get(), nullptr);
    t->callStr("test", nullptr, "select_inst", "twin");
    EXPECT_EQ(t->objCall("test", nullptr, "get_instobj").Get(), nullptr);  // no model, no instance
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(LoadTreeTest, TurningKeepsTheTranslationExactlyAndChildrenSitRelativeToTheirParent) {
    world::LoadTree* t = Tree(R"(name "root" transl 0.1 -3.7 1e-3 quat 0. 0. 0.7071068 0.7071068
        child_array { name "arm" transl 2. 0. 0. model "sleeve" posgen "swing" })");
    ASSERT_NE(t, nullptr);
    // Without a model block, models and generators are named after the tree's own name.
    ASSERT_TRUE(t->GetNodes()[0].model);
    EXPECT_EQ(t->GetNodes()[0].model->GetName(), "eng_model_std.modelfactory|tree_mr#sleeve");
    ASSERT_TRUE(t->GetNodes()[0].posgen);
    EXPECT_EQ(t->GetNodes()[0].posgen->GetName(), "eng_posgen_std.posgenfactory_posanim|tree_pr#swing");
    EXPECT_EQ(t->GetNodes()[0].pos->GetPosGen(), t->GetNodes()[0].posgen.Get());
    const Transf root = t->GetNodes()[1].pos->GetTransf();
    EXPECT_EQ(root.t, (v3d_CUtilVec3<float>{0.1f, -3.7f, 1e-3f}));
    // The child's transform is its local one: relative to the parent position, not to the world.
    EXPECT_EQ(t->GetNodes()[0].pos->GetTransf().t, (v3d_CUtilVec3<float>{2, 0, 0}));
    EXPECT_NEAR(t->GetNodes()[0].pos->GetTotalTransf().t.y, -3.7f + 2.0f, 1e-5f);

    t->callStr("test", nullptr, "select_pos", "root");
    t->callQuatf("test", nullptr, "update_transf_quat_only", {0.6f, 0, 0, 0.8f});
    const Transf turned = t->GetNodes()[1].pos->GetTransf();
    EXPECT_EQ(turned.t, root.t);
    EXPECT_EQ(turned.q, (v3d_FrmQuatf{0.6f, 0, 0, 0.8f}));
}

TEST_F(LoadTreeTest, ModelsComeFromTheLoadedBlockAndAMissingOneLeavesNeitherModelNorInstance) {
    const BundleBuild built = BundleOf({{"room_mr", kRoom}, {"lamp_mr", kLamp}});
    // The room's model is four times the size of its file's (its quaternion carries 1/2); the lamp's
    // scale is not above 0 and counts as 1.
    std::vector<std::uint8_t> bytes = built.bytes;
    const std::size_t block = bytes.size() - ModelBlockSize(bytes);
    const auto modelAt = [&](int file) {
        const std::size_t entry = block + v3d_UtilDecodeU32LE(&bytes[block + 12 + 4 * std::size_t(file)]);
        return block + v3d_UtilDecodeU32LE(&bytes[entry + 132]);
    };
    v3d_UtilEncodeU32LE(&bytes[modelAt(0) + 4], std::bit_cast<std::uint32_t>(4.0f));
    v3d_UtilEncodeU32LE(&bytes[modelAt(1) + 4], std::bit_cast<std::uint32_t>(-2.0f));
    world::LocationBundleContent content;
    std::string error;
    ASSERT_TRUE(world::LocationBundle_Read(bytes, content, error)) << error;
    world::LocationModel_SetBlock(content.block);
    world::LoadTree* t =
        Tree(R"(name "root" child_array { name "walls" model "room" ilkint 7 } { name "ghost" model "nothing" })",
             "room_tr");
    ASSERT_NE(t, nullptr);
    const world::LoadTree::Instance& walls = t->GetNodes()[0];
    ASSERT_TRUE(walls.model);
    ASSERT_TRUE(walls.inst);
    EXPECT_EQ(walls.inst->GetPos(), walls.pos.Get());
    EXPECT_EQ(walls.inst->GetIlkInt(), 7);
    EXPECT_EQ(walls.model->GetTexName(1), "wood.dds");
    EXPECT_EQ(walls.pos->GetTransf().q, (v3d_FrmQuatf{0, 0, 0, 0.5f}));
    const world::LoadTree::Instance& ghost = t->GetNodes()[1];
    EXPECT_FALSE(ghost.model);
    EXPECT_FALSE(ghost.inst);
    EXPECT_TRUE(rec.errors.empty());

    // The look-ups find nodes by tree and node name, the scoped one only in its scope.
    EXPECT_EQ(world::LoadTree::FindNode("room_tr", "walls"), &walls);
    EXPECT_EQ(world::LoadTree::FindNode("room_tr", "nobody"), nullptr);
    EXPECT_EQ(world::LoadTree::FindNodeInScope("room_tr", scope.Get(), "ghost"), &ghost);
    EXPECT_EQ(world::LoadTree::FindNodeInScope("room_tr", nullptr, "ghost"), nullptr);

    // A nameless node with a model: its instance stands nowhere and its child has no parent.
    world::LoadTree* lamp = Tree(R"(model "lamp" child_array { name "kid" })", "lamp_tr", "l.tre");
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(lamp->GetNodes().GetCount(), 2);
    const world::LoadTree::Instance& root = lamp->GetNodes()[1];
    ASSERT_TRUE(root.inst);
    EXPECT_EQ(root.inst->GetPos(), nullptr);
    EXPECT_EQ(lamp->GetNodes()[0].pos->GetParentAt(0), nullptr);
    EXPECT_EQ(lamp->GetNodes()[0].pos->GetTransf().q, (v3d_FrmQuatf{0, 0, 0, 1}));
}

TEST_F(LoadTreeTest, ShortNamesDamagedTreesAndTheEndLeaveNothingBehind) {
    // A name too short to give a model file is reported and loads nothing.
    world::LoadTree* shortName = Tree(R"(name "root")", "x");
    ASSERT_NE(shortName, nullptr);
    EXPECT_EQ(shortName->GetNodes().GetCount(), 0);
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].msg.m_Code, "vorak_ext/mod/engobj/loadtree.short_name");
    rec.errors.clear();
    EXPECT_EQ(world::LoadTree::GetListedCount(), 0);

    // Missing floats keep the defaults; "posgen" before "name" has no position to go on.
    world::LoadTree* damaged = Tree(R"(posgen "walk" transl 1. quat 0. 0. name "n")", "damaged_xx", "d.tre");
    ASSERT_NE(damaged, nullptr);
    ASSERT_EQ(damaged->GetNodes().GetCount(), 1);
    EXPECT_FALSE(damaged->GetNodes()[0].posgen);
    EXPECT_EQ(damaged->GetNodes()[0].pos->GetTransf(), Transf::Identity());

    // Nesting beyond the reader's limit is reported and skipped, without running out of stack.
    std::string deep;
    for (int i = 0; i < 1200; ++i) deep += "child_array { ";
    for (int i = 0; i < 1200; ++i) deep += "} ";
    world::LoadTree* tooDeep = Tree(deep, "deep_xx", "deep.tre");
    ASSERT_NE(tooDeep, nullptr);
    EXPECT_LE(tooDeep->GetNodes().GetCount(), 1001);

    // A missing resource leaves an unlisted tree; the end of a tree unlists it without DoneActor.
    const int listed = world::LoadTree::GetListedCount();
    const v3d_FrmActorPtr missing =
        Make("mod_engobj_zantor.loadtree", "name \"miss_xx\" state \"world\" tree \"none.tre\"", "made");
    EXPECT_EQ(world::LoadTree::GetListedCount(), listed);
    EXPECT_EQ(dynamic_cast<world::LoadTree*>(missing.Get())->GetSelectedPos(), -1);
    {
        v3d_FrmActorPtr extra =
            Make("mod_engobj_zantor.loadtree", "name \"extra_xx\" state \"world\" tree \"d.tre\"", "made");
        EXPECT_EQ(world::LoadTree::GetListedCount(), listed + 1);
    }
    EXPECT_EQ(world::LoadTree::GetListedCount(), listed);
    EXPECT_EQ(world::LoadTree::FindNode("extra_xx", "n"), nullptr);
}

}  // namespace
