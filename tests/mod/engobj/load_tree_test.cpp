/*
 * Drives the tree loading actor through text commands, against scene trees given as text. A test
 * puts a tree resource in place, makes the loader from a line of configuration, selects a node by
 * name or index and then asks about the selection. That selection is state inside the loader, so a
 * get command answers for the latest select command and the order of calls matters. The later
 * tests change the tree under a living loader, tell another actor of changes, and send the loader
 * through a byte stream and back.
 */
#include "mod/engobj/load_tree.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "eng/interf/eng_res.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "mod/engobj/engobj_fixture.h"
#include "support/byte_stream.h"
#include "support/mutation.h"

namespace {

// Five nodes, of which three get an instance: "b" and "c" name a model and "a" names just a
// shader. "root" and "lamp" name neither and stay bare positions. "c" is nested in "b" so that a
// transform has to pass through two parents.
constexpr const char* kScene = R"(
    name "root" transl 1.0 0.0 0.0
    child_array
      { name "b" model "mbox" transl 0.0 2.0 0.0 ilkint 7 ilkstr "crate" group 3
        child_array { name "c" model "mbox" } }
      { name "a" shader "plain" }
      { name "lamp" }
)";

// Adds a loader named "scene" on the tree "s/a.tre" to the shared engine object fixture. The tree
// itself is left to the test, which has to add it before calling Scene() if the tables are to be
// filled.
class LoadTreeTest : public EngObjTest {
protected:
    // The extra fields go behind the fixed ones, so "tree" starts at column 28 whatever a test
    // adds. The source position checked below relies on that.
    v3d_CUtilPtr<v3d_CModEngObjLoadTree> Scene(const std::string& extra = "") {
        return MakeAs<v3d_CModEngObjLoadTree>("mod_engobj.loadtree",
                                              "name \"scene\" state \"world\" tree \"s/a.tre\" " + extra, "scene");
    }
    // Lists the names in table order, keeping duplicates and empty names, so that a comparison
    // checks sorting as well as content.
    static std::vector<std::string> Names(const v3d_CModEngObjLoadTree& tree, bool insts) {
        std::vector<std::string> out;
        if (insts) {
            for (const auto& [name, h] : tree.GetInsts()) out.emplace_back(name.View());
        } else {
            for (const auto& [name, h] : tree.GetPositions()) out.emplace_back(name.View());
        }
        return out;
    }
};

TEST_F(LoadTreeTest, BuildsSortedTablesAndSelectsNodesByName) {
    AddTree("s/a.tre", kScene);
    const auto scene = Scene();
    ASSERT_EQ(rec.ErrorCount(), 0) << Reports()[0];
    EXPECT_EQ(scene->GetActorState(), v3d_FrmActorState::Deactive);
    EXPECT_EQ(scene->intCall("t", nullptr, "get_pos_count"), 5);
    EXPECT_EQ(scene->intCall("t", nullptr, "get_inst_count"), 3);
    // The order is by name and not by place in the tree: "root" comes first in the text but last
    // here.
    EXPECT_EQ(Names(*scene, false), (std::vector<std::string>{"a", "b", "c", "lamp", "root"}));
    EXPECT_EQ(Names(*scene, true), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(scope->FindActor("scene"), scene.Get());

    // A position can be selected without an instance. The loader then reports that no instance is
    // present, which is an answer and not an error.
    scene->callStr("t", nullptr, "select_pos", "lamp");
    EXPECT_EQ(scene->strCall("t", nullptr, "get_pos_descname"), "lamp");
    EXPECT_EQ(scene->intCall("t", nullptr, "is_inst_present"), 0);
    // World transforms compose down the tree: c sits at root (1,0,0) + b (0,2,0).
    scene->callStr("t", nullptr, "select_pos", "c");
    EXPECT_TRUE(TransfNear(scene->translquatfCall("t", nullptr, "get_totaltransf"), {{1, 2, 0}, {0, 0, 0, 1}}));

    // Selecting an instance moves the position selection along with it, from "c" to "b". The
    // reverse case is the "lamp" above, where a position brings no instance.
    scene->callStr("t", nullptr, "select_inst", "b");
    EXPECT_EQ(scene->strCall("t", nullptr, "get_pos_descname"), "b") << "position commands follow the instance";
    EXPECT_EQ(scene->intCall("t", nullptr, "get_inst_ilkint"), 7);
    EXPECT_EQ(scene->strCall("t", nullptr, "get_inst_ilkstr"), "crate");
    EXPECT_EQ(scene->GetInst(nullptr)->GetGroup(), 3);
    EXPECT_EQ(scene->strCall("t", nullptr, "get_model"), "mbox");

    // The source text of everything built is the position of the "tree" field.
    EXPECT_EQ(scene->GetInst(nullptr)->GetSource(), "cfg.qlm|1,28");

    // Indices count through the sorted tables, and the two tables count separately: position 0 is
    // "a", instance 2 is "c". With five positions, 5 is the first index out of range, and it
    // clears the selection without a report.
    scene->callInt("t", nullptr, "select_pos_by_idx", 0);
    EXPECT_EQ(scene->strCall("t", nullptr, "get_pos_descname"), "a");
    scene->callInt("t", nullptr, "select_inst_by_idx", 2);
    EXPECT_EQ(scene->strCall("t", nullptr, "get_inst_descname"), "c");
    scene->callInt("t", nullptr, "select_pos_by_idx", 5);
    EXPECT_EQ(scene->intCall("t", nullptr, "is_pos_present"), 0) << "out of range selects nothing";
    EXPECT_EQ(rec.ErrorCount(), 0);

    // A name of an instance-less node is reported for instances, with requester, name and loader.
    const v3d_CUtilPtr<Probe> asker = AddProbe("asker");
    // The node "lamp" exists as a position, yet the lookup goes through the instance table and
    // fails. Passing a named sender lets the report say who asked; the calls above pass null.
    scene->callStr("t", asker.Get(), "select_inst", "lamp");
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.m_Code, "mod/engobj/mod_engobj_loadtree.obj_not_found");
    EXPECT_EQ(rec.errors[0].msg.GetArg(0), "asker");
    EXPECT_EQ(rec.errors[0].msg.GetArg(1), "lamp");
    EXPECT_EQ(rec.errors[0].msg.GetArg(2), "scene");
    // A failed instance lookup leaves no position selected either, so later commands cannot act on
    // the node chosen before.
    EXPECT_EQ(scene->intCall("t", nullptr, "is_pos_present"), 0);

    // A reset empties the tables but leaves the actor usable, as the count query right after it
    // shows. Destroying it is a separate command that changes the actor state.
    scene->call("t", nullptr, "reset");
    EXPECT_EQ(scene->intCall("t", nullptr, "get_pos_count"), 0);
    scene->call("t", nullptr, "destroy");
    EXPECT_EQ(scene->GetActorState(), v3d_FrmActorState::Destroy);
}

TEST_F(LoadTreeTest, TablesFollowByteOrderBeyondSharedPrefixesAndKeepEqualNamesInNodeOrder) {
    // Names that share their first eight bytes, a prefix of another, bytes above 0x7f, the empty name
    // and one name twice; every node has an instance, the two of equal name told apart by ilkint. The
    // tree text is Latin-1: its "\xe9" is the name's two bytes of UTF-8.
    const struct {
        // The name as written in the tree resource, and below it the name expected in the tables.
        // The two differ just for the accented entry.
        const char* text;
        const char* name;
    } nodes[] = {{"longprefix_b", "longprefix_b"},
                 {"longprefix_a", "longprefix_a"},
                 {"dup", "dup"},
                 {"longprefix", "longprefix"},
                 {"\xe9t\xe9", "\xc3\xa9t\xc3\xa9"},
                 {"dup", "dup"},
                 {"", ""},
                 {"longprefiy", "longprefiy"},
                 {"Z", "Z"}};
    // The root gets a model too, so both tables hold the same ten names and can be compared with
    // one expected list.
    std::string text = "name \"root\" model \"mbox\" child_array";
    std::vector<std::string> expected = {"root"};
    for (std::size_t i = 0; i < std::size(nodes); ++i) {
        // The ilkint of a node is its index in the array, which marks the two "dup" nodes as 2 and
        // 5.
        text += std::string(" { name \"") + nodes[i].text + "\" model \"mbox\" ilkint " + std::to_string(i) + " }";
        expected.emplace_back(nodes[i].name);
    }
    AddTree("s/a.tre", text);
    const auto scene = Scene();
    ASSERT_EQ(rec.ErrorCount(), 0) << Reports()[0];

    // Comparing std::string orders bytes as unsigned values, so the name starting with 0xc3 goes
    // last, behind "root". "longprefix" goes before "longprefix_a", being its prefix, and
    // "longprefiy" follows both longer names because y is greater than x.
    std::stable_sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(*scene, false), expected);
    EXPECT_EQ(Names(*scene, true), expected);
    // The sorted list begins with the empty name, "Z", "dup", "dup", so first is 2. Index 2 must
    // give the node with ilkint 2 and index 3 the one with ilkint 5, which is their order in the
    // tree.
    const auto first = std::find(expected.begin(), expected.end(), "dup") - expected.begin();
    for (int k = 0; k < 2; ++k) {
        scene->callInt("t", nullptr, "select_inst_by_idx", static_cast<int>(first) + k);
        EXPECT_EQ(scene->intCall("t", nullptr, "get_inst_ilkint"), k == 0 ? 2 : 5);
    }
}

// Follows the prefixes from the configuration into the names of the built objects. With the tree
// "s/a.tre" the "$" becomes "s/a", so the model "mbox" is requested as "s/a.smr#mbox" and the phys
// "solid" as "s/a/solid".
TEST_F(LoadTreeTest, ResourceNamesTakePrefixesAndTheDefaultShader) {
    AddTree("s/a.tre", R"(name "root" child_array { name "n" model "mbox" posgen "gwalk" phys "solid" }
                                    { name "bare" } { name "p" phys "wall" })");
    const auto scene = Scene(
        "model_prefix \"$.smr#\" posgen_prefix \"P/\" shader_prefix \"S/\" phys_prefix \"$/\" default_shader \"dflt\"");
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scene->GetPrefixes().model, "s/a.smr#");
    EXPECT_EQ(scene->intCall("t", nullptr, "get_inst_count"), 4) << "the default shader gives every node an instance";
    scene->callStr("t", nullptr, "select_inst", "n");
    EXPECT_EQ(scene->strCall("t", nullptr, "get_model"), "s/a.smr#mbox");
    // The default shader is taken as it stands: "dflt" appears without the shader prefix "S/".
    EXPECT_EQ(scene->strCall("t", nullptr, "get_shader"), "dflt");
    EXPECT_EQ(scene->strCall("t", nullptr, "get_posgen"), "P/gwalk");
    v3d_CUtilPtr<v3d_CEngPos> p = scene->GetPos(nullptr);
    EXPECT_EQ(p->GetPhys(), "s/a/solid");
    // The position and its instance share one model object; it is not enough that the names agree.
    EXPECT_EQ(p->GetModel(), scene->GetInst(nullptr)->GetModel());
    // "p" has an instance through the default shader but no model, so its position carries a phys
    // name alone.
    scene->callStr("t", nullptr, "select_pos", "p");
    p = scene->GetPos(nullptr);
    EXPECT_EQ(p->GetModel(), nullptr) << "phys without model";
    EXPECT_EQ(p->GetPhys(), "s/a/wall");

    // The setters take effect at the next load, without "$" replacement.
    scene->callStr("t", nullptr, "set_model_prefix", "$x/");
    scene->callStr("t", nullptr, "set_default_shader", "");
    // The four instances of the first load are still there, since a setter does not rebuild
    // anything.
    EXPECT_EQ(scene->intCall("t", nullptr, "get_inst_count"), 4);
    scene->call("t", nullptr, "load");
    // Of the four nodes "n" alone names a model, and none names a shader, so the count falls from
    // 4 to 1.
    EXPECT_EQ(scene->intCall("t", nullptr, "get_inst_count"), 1);
    scene->callStr("t", nullptr, "select_inst", "n");
    // The "$" is part of the name now. Replacement belongs to the configured prefixes, not to
    // those set by command.
    EXPECT_EQ(scene->strCall("t", nullptr, "get_model"), "$x/mbox");
}

// The extension starts at the last dot behind the last path separator. So "a.b.c" loses just ".c",
// the dot in "dir.v/base" belongs to a directory and stays, and "x/.hidden" shrinks to "x/"
// because the whole file name counts as extension. Every "$" in a prefix is replaced, as "<$|$>"
// shows.
TEST_F(LoadTreeTest, DollarStandsForTheTreeNameWithoutItsExtension) {
    const struct {
        const char* prefix;
        const char* tree;
        const char* want;
    } cases[] = {
        {"$.smr#", "s/a.tre", "s/a.smr#"},
        {"$", "a.b.c", "a.b"},
        {"$", "dir.v/base", "dir.v/base"},
        {"<$|$>", "d\\e.f", "<d\\e|d\\e>"},
        {"$", "noext", "noext"},
        {"plain", "s/a.tre", "plain"},
        {"$", "", ""},
        {"$", "x/.hidden", "x/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v3d_ModEngObjTreePrefix(c.prefix, c.tree), c.want) << c.prefix << " " << c.tree;
}

TEST_F(LoadTreeTest, AReloadKeepsTheHandlesOfSurvivingNamesEachOnceAndDestroysTheRest) {
    AddTree("s/a.tre", R"(name "root" child_array { name "keep" model "mbox" } { name "gone" model "mbox" }
                                     { transl 1.0 0.0 0.0 } { transl 2.0 0.0 0.0 child_array { transl 0.0 1.0 0.0 } })");
    const auto scene = Scene();
    ASSERT_EQ(rec.ErrorCount(), 0);
    // Returns an observing pointer that turns false once its object is destroyed. An owning
    // pointer held by the test would keep the old positions alive and hide whether the loader let
    // them go. The call also changes the loader's selection.
    auto posOf = [&](const char* name) {
        scene->callStr("t", nullptr, "select_pos", name);
        return v3d_CUtilEye<v3d_CEngPos>(scene->GetPos(nullptr).Get());
    };
    auto instOf = [&](const char* name) {
        scene->callStr("t", nullptr, "select_inst", name);
        return v3d_CUtilEye<v3d_CEngInst>(scene->GetInst(nullptr).Get());
    };
    const v3d_CUtilEye<v3d_CEngPos> keepPos = posOf("keep"), gonePos = posOf("gone");
    const v3d_CUtilEye<v3d_CEngInst> keepInst = instOf("keep"), goneInst = instOf("gone");
    std::vector<v3d_CUtilEye<v3d_CEngPos>> unnamed;
    // Nameless nodes are in the table as well, under the empty name. Two of the three hang below
    // the root and the third is a child of the second.
    for (const auto& [name, pos] : scene->GetPositions())
        if (name.IsEmpty()) unnamed.emplace_back(pos.Get());
    ASSERT_EQ(unnamed.size(), 3U);
    // Switching the position off leaves a mark: if the reload made a new position or enabled the
    // old one again, the check further down would find it on.
    keepPos->SetEnable(false);

    // Renamed, reordered, one unnamed node more; nothing changes until "load".
    ChangeTree("s/a.tre", R"(name "root" child_array { name "fresh" model "mbox" } { transl 3.0 0.0 0.0 }
        { transl 4.0 0.0 0.0 child_array { transl 5.0 0.0 0.0 child_array { transl 6.0 0.0 0.0 } } }
        { name "keep" model "mbox" })");
    // The changed resource has no effect on the built objects yet, so the old handles must still
    // be alive here.
    EXPECT_TRUE(gonePos);
    scene->call("t", nullptr, "load");
    EXPECT_EQ(rec.ErrorCount(), 0) << Reports()[0];
    // The comparison is by address. Code that holds a handle to "keep" goes on working, although
    // the node moved from first to last place in the tree.
    EXPECT_EQ(posOf("keep").Get(), keepPos.Get());
    EXPECT_EQ(instOf("keep").Get(), keepInst.Get());
    EXPECT_FALSE(keepPos->GetEnable()) << "only new positions are switched on";
    EXPECT_FALSE(gonePos) << "a name that did not come back loses its position";
    EXPECT_FALSE(goneInst);
    EXPECT_TRUE(posOf("fresh")->GetEnable());

    // The four unnamed nodes take the three old positions once each, plus one new one.
    std::vector<v3d_CEngPos*> now;
    // Collects the addresses after the reload: four nameless nodes now, against three before.
    for (const auto& [name, pos] : scene->GetPositions())
        if (name.IsEmpty()) now.push_back(pos.Get());
    ASSERT_EQ(now.size(), 4U);
    int reused = 0;
    for (const auto& old : unnamed) {
        ASSERT_TRUE(old);
        // Each old position must still exist and adds the number of times it occurs in the new
        // table. The sum alone could hide one position used twice and another dropped, which the
        // pairwise comparison below rules out.
        reused += static_cast<int>(std::count(now.begin(), now.end(), old.Get()));
    }
    EXPECT_EQ(reused, 3);
    for (std::size_t i = 0; i < now.size(); ++i)
        for (std::size_t j = i + 1; j < now.size(); ++j) EXPECT_NE(now[i], now[j]);
    // The chain 4 -> 5 -> 6 is built, whatever old links those positions had.
    float deepest = 0;
    // The root has no offset, so the deepest node of the chain lies at 4 + 5 + 6 = 15. A link left
    // from the old tree, or one missing, would give another sum.
    for (v3d_CEngPos* p : now) deepest = std::max(deepest, p->GetTotalTransf().t.x);
    EXPECT_FLOAT_EQ(deepest, 15.0F);

    // Loading the same tree again keeps every handle.
    std::vector<v3d_CEngPos*> before;
    for (const auto& [name, pos] : scene->GetPositions()) before.push_back(pos.Get());
    scene->call("t", nullptr, "load");
    std::vector<v3d_CEngPos*> after;
    for (const auto& [name, pos] : scene->GetPositions()) after.push_back(pos.Get());
    // Sorting by address makes this a comparison of the two collections. Which of several equal
    // names got which handle is left open.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
}

/// Sends "load" back to the loader whenever it is told of a change.
class Reloader final : public v3d_CFrmActor {
public:
    void call(V3D_FRM_SLOT_PARAMS()) override {
        // Stores info, command and sender as one text, for instance "scene changed scene". It is
        // recorded before the reload, so a message is kept whatever the reload does.
        heard.push_back(std::string(info.View()) + " " + std::string(cmd.GetChars()) + " " +
                        std::string(v3d_FrmGetActorName(sender).View()));
        if (reload && sender != nullptr) sender->call("reloader", this, "load");
    }
    std::vector<std::string> heard;
    // Cleared by a test that wants to count messages without causing another load.
    bool reload = true;
    // The registration of this actor in the scope, by which "reloader" can be found as a watch
    // target.
    v3d_CFrmAdminEntry entry;
};

TEST_F(LoadTreeTest, TheWatchTargetHearsOfTreeAndModelChangesAndMayReloadAtOnce) {
    AddTree("s/a.tre", R"(name "root" child_array { name "x" model "mbox" } { name "y" model "mbox" })");
    const v3d_CUtilPtr<Reloader> reloader = new Reloader;
    reloader->SetEnv(env.Get());
    // Registered before the loader is made, so the watch target it names is already there.
    scope->Register("t", reloader->entry, "reloader", reloader.Get());
    const auto scene = Scene("watch_target \"reloader\" watch_cmd \"changed\"");
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scene->GetWatchCount(), 2) << "the tree and the one model both instances share";

    ChangeTree("s/a.tre", R"(name "root" child_array { name "x" model "mbox" } { name "z" model "mbox" })");
    // One change gives exactly one message, though the handler loads the tree again while the
    // message is being delivered.
    EXPECT_EQ(reloader->heard, std::vector<std::string>{"scene changed scene"});
    EXPECT_EQ(scene->intCall("t", nullptr, "get_pos_count"), 3);
    scene->callStr("t", nullptr, "select_pos", "z");
    EXPECT_EQ(scene->intCall("t", nullptr, "is_pos_present"), 1) << "the reload ran inside the notification";

    // A model's definition changing is heard too, and a reload subscribes again.
    scene->callStr("t", nullptr, "select_inst", "x");
    v3d_CEngModel* model = scene->GetInst(nullptr)->GetModel();
    // The definition behind the model is the fixture's fake, whose change list can be fired by
    // hand without touching a resource.
    auto* def = dynamic_cast<FakeModelDef*>(state->GetModelDef(model->GetId()));
    ASSERT_NE(def, nullptr);
    // Each notification adds one message. The second one is the proof of the new subscription,
    // because the first has already led to a reload.
    def->changes.NotifyAll();
    EXPECT_EQ(reloader->heard.size(), 2U);
    def->changes.NotifyAll();
    EXPECT_EQ(reloader->heard.size(), 3U);

    // Without a command nothing is subscribed.
    const auto quiet = MakeAs<v3d_CModEngObjLoadTree>(
        "mod_engobj.loadtree", "name \"quiet\" state \"world\" tree \"s/a.tre\" watch_target \"reloader\"", "quiet");
    EXPECT_EQ(quiet->GetWatchCount(), 0);
    reloader->reload = false;
    ChangeTree("s/a.tre", R"(name "root")");
    // The count goes from 3 to 4: one message from "scene" and none from "quiet".
    EXPECT_EQ(reloader->heard.size(), 4U) << "only the first loader tells";
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// A responder on a scene's node whose model serves no point test can never be entered by a volume
// notifier: its set-up warns about each such instance, at the names that asked for it.
TEST_F(LoadTreeTest, AResponderOnAVolumeWithoutPointTestsIsWarnedAboutAtSetUp) {
    AddTree("s/a.tre", R"(name "root" child_array { name "zone" model "mbox" } { name "gate" model "mvol" }
        { name "lamp" model "mbox" } { name "hatch" model "mbox" ilkint 0 })");
    const auto scene = Scene();
    // The kind has to be set before the responder is made, since the instances are looked at
    // during its set-up.
    scene->callStr("t", nullptr, "select_inst", "hatch");
    scene->callInt("t", nullptr, "set_inst_kindbase", 8);
    const auto resp = Make("mod_engobj.resp",
                           R"(name "r" state "world" pos_actor "scene" pos_names "zone" "gate" "hatch" kinds "volume" )"
                           R"(target "")");
    ASSERT_TRUE(resp);
    EXPECT_EQ(rec.ErrorCount(), 0) << Reports()[0];
    std::vector<std::string> warned;
    for (const auto& i : rec.infos) {
        // The warnings arrive as infos, which is why the error count above stays at zero. Argument
        // 1 is the instance name and argument 0 the source position.
        if (i.msg.m_Code == "mod/engobj/mod_engobj_resp.no_point_test")
            warned.push_back(std::string(i.msg.GetArg(1).View()) + "@" + std::string(i.msg.GetArg(0).View()));
    }
    // The hatch is a volume by its own kind, but with no point-test variant it is never entered either.
    EXPECT_EQ(warned, (std::vector<std::string>{"hatch@cfg.qlm|1,42", "zone@cfg.qlm|1,42"}))
        << "not the volume whose model serves point tests, or the node that has no responder";
}

TEST_F(LoadTreeTest, MissingStateTreeOrResourceLeavesEmptyTablesWithoutFalseReports) {
    // A tree the resource manager does not have: empty tables, unknown names not reported.
    const auto scene = Scene();
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(scene->intCall("t", nullptr, "get_pos_count"), 0);
    // With nothing loaded, an unknown name is passed over in silence. In a filled table the same
    // kind of mistake is an error, as with "lamp" in the first test.
    scene->callStr("t", nullptr, "select_pos", "anything");
    EXPECT_EQ(rec.ErrorCount(), 0);

    // A tree manager without resource manager is reported once and loads nothing.
    world->treeMgr = new v3d_CEngFrmTreeMgr(rec.Handler(), "bare", nullptr);
    const auto bare =
        MakeAs<v3d_CModEngObjLoadTree>("mod_engobj.loadtree", "name \"bare\" state \"world\" tree \"s/a.tre\"", "bare");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/eng/frm_treemgr.create_entry_no_resmgr"});
    EXPECT_EQ(bare->intCall("t", nullptr, "get_pos_count"), 0);
}

TEST_F(LoadTreeTest, SavingAndLoadingKeepsTablesSelectionSlotAndRegistration) {
    AddTree("s/a.tre", kScene);
    const auto scene = Scene();
    // Slot and selection are moved to recognisable values, so the checks after loading cannot pass
    // on a freshly set up actor.
    scene->callInt("t", nullptr, "select_slot", 4);
    scene->callStr("t", nullptr, "select_pos", "c");
    const int countBefore = scene->intCall("t", nullptr, "get_pos_count");
    // The resource manager is announced as a known object, then come the scope and the actor.
    // Reading has to go through the same steps in the same order, because the stream is consumed
    // in sequence.
    Write([&](v3d_CCompSerCtx& ctx) {
        v3d_CompSerKnownObj(ctx, "store", files.Get());
        v3d_CompSerSubAdmin(ctx, "store", scope, true);
        v3d_FrmActorPtr a = scene.Get();
        v3d_FrmSerActor(ctx, "store", a);
    });
    v3d_FrmActorPtr loaded;
    Read([&](v3d_CCompSerCtx& ctx) {
        v3d_CompSerKnownObj(ctx, "load", files.Get());
        v3d_CompSerSubAdmin(ctx, "load", loadedScope, true);
        v3d_FrmSerActor(ctx, "load", loaded);
    });
    ASSERT_EQ(rec.ErrorCount(), 0) << Reports()[0];
    auto* tree = dynamic_cast<v3d_CModEngObjLoadTree*>(loaded.Get());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(loadedScope->FindActor("scene"), tree);
    EXPECT_EQ(tree->intCall("t", nullptr, "get_selected_slot"), 4);
    EXPECT_EQ(tree->intCall("t", nullptr, "get_pos_count"), countBefore);
    EXPECT_EQ(tree->strCall("t", nullptr, "get_pos_descname"), "c");
    ASSERT_TRUE(tree->GetPos(nullptr));
    // The position must belong to the state that was read back, not to the one it was saved from.
    EXPECT_EQ(tree->GetPos(nullptr)->GetState(), LoadedState());
    tree->callStr("t", nullptr, "select_inst", "b");
    EXPECT_EQ(tree->intCall("t", nullptr, "get_inst_ilkint"), 7);
    // The loaded tree reloads from the resource and keeps its handles.
    v3d_CEngPos* b = tree->GetPos(nullptr).Get();
    tree->call("t", nullptr, "load");
    tree->callStr("t", nullptr, "select_inst", "b");
    EXPECT_EQ(tree->GetPos(nullptr).Get(), b);
    EXPECT_EQ(rec.ErrorCount(), 0);

    // Damaged bytes are reported or thrown, never a crash; what is read still works.
    const std::vector<std::uint8_t> image(stream->GetData().begin(), stream->GetData().end());
    const MutationReport report = RunMutations(image, 23, 300, [&](std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<ByteStream> in(new ByteStream(bytes, rec.Handler()));
        // Target and scope are new for each run, so nothing read from one damaged image can reach
        // the next.
        v3d_FrmActorPtr target;
        v3d_CUtilPtr<v3d_CFrmAdmin> into;
        ReadFrom(in.Get(), [&](v3d_CCompSerCtx& ctx) {
            v3d_CompSerKnownObj(ctx, "load", files.Get());
            v3d_CompSerSubAdmin(ctx, "load", into, true);
            v3d_FrmSerActor(ctx, "load", target);
        });
        // Reading may end without an actor, which is an accepted outcome. If there is one, it has
        // to stand a selection by name, a full reload and a selection by index.
        if (!target) return;
        target->callStr("t", nullptr, "select_pos", "c");
        target->call("t", nullptr, "load");
        target->callInt("t", nullptr, "select_inst_by_idx", 1);
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

}  // namespace
