// Every configurable actor of the inform, trigger and producer families, given bad configuration:
// each fault is reported with the position of the chunk or field at fault, and the actor then
// survives steps, its commands and tear-down.
#include <algorithm>
#include <string>
#include <vector>

#include "mod/engobj/inform_fixture.h"
#include "util/quilm/extract.h"

namespace {

/// One actor: a good configuration in which "@" stands for the actor one key names ("" when it names
/// none), the same with a key of the wrong type, and what a reference to an actor of the wrong kind
/// reports (null when any actor will do).
struct BadInputCase {
    // Appended to "mod_engobj." to give the type name, and shown in the trace of a failure.
    const char* component;
    const char* config;
    const char* wrongTyped;
    // Most rows that name an actor expect this code from the "stranger" run. Rows whose reference
    // is checked in another way name their own code, and null skips that run.
    const char* wrongCode = "frm/actor/frm_actor_util.call_obj_assert_type";
};

// Each row with "@" has it under exactly one key and leaves its other references empty, so a
// missing or wrong actor can only come from that key. A new row should keep to this, since With
// replaces just the first "@".
const BadInputCase kCases[] = {
    {"transf", R"(name "a")", R"(name 3)", nullptr},
    {"producetransf", R"(name "a" producer "@" transf_actor "")", R"(name "a" producer 2)", nullptr},
    {"produceactor", R"(name "a" producer "@" cmd "c" param_actor "")", R"(name "a" producer "" cmd 4 param_actor "")",
     nullptr},
    {"resp", R"(name "a" state "@" pos_actor "" pos_names "x" kinds "k" target "")",
     R"(name "a" state "" pos_actor "" pos_names "x" kinds 5 target "")"},
    {"notifyvol",
     R"(state "@" transf_actor "" sender "" enum_prec 0.0 max_step 1.0 kind "k" cmd_enter "e" cmd_leave "l")",
     R"(state "" transf_actor "" sender "" enum_prec "x" kind "k" cmd_enter "e" cmd_leave "l")"},
    {"notifyinst",
     R"(state "@" transf_actor "" sender "" enum_range 1.0 enum_prec 0.0 cmd_begin "b" cmd_end "e" kind "k")",
     R"(state "" transf_actor "" sender "" enum_range "far" enum_prec 0.0 cmd_begin "b" cmd_end "e" kind "k")"},
    {"waker", R"(state "@" transf_actor "" enum_range 1.0 enum_prec 0.0)",
     R"(state "" transf_actor "" enum_range 1.0 enum_prec 0.0 activate_now 2)"},
    {"activectrl", R"(state "" inst_actor "@" inst_name "x" wait 1.0 target "" cmd_activate "on" cmd_deactivate "off")",
     R"(state "" inst_actor "" inst_name "x" wait "long" target "" cmd_activate "on" cmd_deactivate "off")",
     "comp/core/comp_obj.factory.wrong_type"},
    {"preload", R"(name "a" state "@")", R"(name "a" state "" tex_names 3)"},
    {"informmgr", R"(name "a" deleg_name "d" inform "@" notify_actor "" notify_cmd_pre "" notify_cmd_post ""
        fetch_actor "" fetch_cmd "")",
     R"(name "a" deleg_name "d" inform "" ignore_no_target 7 notify_actor "" notify_cmd_pre "" notify_cmd_post ""
        fetch_actor "" fetch_cmd "")",
     nullptr},
    {"informanswer", R"(name "a" answer_cmd "c" answer_actor "@")", R"(name "a" answer_cmd 1 answer_actor "")",
     nullptr},
    {"oninform", R"(name "a" cmd "c")", R"(name "a" cmd 1)", nullptr},
    {"oninformstr", R"(name "a" cmd "c" param "p")", R"(name "a" cmd "c" param 2)", nullptr},
    {"oninformint", R"(name "a" cmd "c" param 2)", R"(name "a" cmd "c" param "two")", nullptr},
    {"oninformstate", R"(name "a" select_cmd "" select_param "" state_cmd "s" state "@")",
     R"(name "a" select_cmd "" select_param "" state_cmd "s" state 3)"},
    {"oninformposid", R"(name "a" cmd "c" state "" pos_actor "@" pos_name "x")",
     R"(name "a" cmd "c" state "" pos_actor "" pos_name 1)", "comp/core/comp_obj.factory.wrong_type"},
    {"oninformmodeid", R"(name "a" cmd "c" state "" mode "@")", R"(name "a" cmd "c" state "" mode 0.5)",
     "comp/core/comp_obj.factory.wrong_type"},
    {"oninformswitch", R"(name "a" deleg_name "d" target "@" entries { cmd "go" target "" })",
     R"(name "a" deleg_name "d" entries "x")", nullptr},
    {"fetch", R"(name "a" enum_target "@" enum_cmd "" produce_target "" produce_cmd "")",
     R"(name "a" enum_target "" enum_cmd "" produce_target "" produce_cmd "" take_last 3)", nullptr},
};

// Exercise does one complete run: new scope, actor made from a faulty configuration, check of the
// reported places, commands, release. The test calls it two to four times for a row, depending on
// what the row can get wrong.
class InformBadInputTest : public EngObjInformTest {
protected:
    // Searches for "@" together with its quotes and replaces only the middle character, so state
    // "@" becomes state "nobody" with the quotes intact. Text without the placeholder comes back
    // unchanged.
    static std::string With(const char* config, const char* ref) {
        std::string text = config;
        const std::size_t at = text.find("\"@\"");
        if (at != std::string::npos) text.replace(at + 1, 1, ref);
        return text;
    }
    static bool NamesAnActor(const BadInputCase& c) { return std::string(c.config).find("\"@\"") != std::string::npos; }

    std::vector<std::string> ErrorPlaces() const {
        std::vector<std::string> places;
        // A message without arguments yields an empty place, which then fails the prefix check in
        // Exercise. An error that does not say where it happened is thus a test failure, not a
        // skipped entry.
        for (const auto& e : rec.errors) places.emplace_back(e.msg.GetArgCount() > 0 ? e.msg.GetArg(0).View() : "");
        return places;
    }

    /// A fresh scope with an actor "stranger" that answers every object call with an object of the
    /// wrong class and every name with one of the wrong class too.
    void FreshScope() {
        // A new scope for each run keeps actors registered in an earlier run from being found by
        // name.
        scope = NewScope("level");
        const v3d_CUtilPtr<Holder> stranger = MakeAs<Holder>("eotest.holder", "name \"stranger\"", "stranger");
        stranger->state = inst.Get();
        stranger->resp = inst.Get();
        stranger->mode = inst.Get();
        // The two maps are crossed on purpose: position "x" gives an instance and instance "x"
        // gives a position. "x" is the name the table's rows ask for.
        stranger->positions["x"] = inst.Get();
        stranger->insts["x"] = pos.Get();
        // The local pointer ends with this method, while Drive still looks the actor up by name
        // later in the run.
        held.push_back(stranger.Get());
    }

    void Exercise(const BadInputCase& c, const std::string& config, const char* label) {
        FreshScope();
        // Comes after FreshScope, so that only errors from making the actor under test are
        // counted.
        rec.errors.clear();
        const std::string type = std::string("mod_engobj.") + c.component;
        // As in a tree file, the parameters are a chunk inside another, with a position of their own.
        const v3d_CUtilQlmChunkPtr outer = Chunk("param { " + config + " }");
        const v3d_CUtilQlmChunkPtr param = v3d_CUtilQlmExtract(nullptr, outer).ExtractChunk("param", true);
        // Two sources of places meet here: "tree.qlm|4,7" is the place of the actor as a whole,
        // while the chunk carries places that begin with "cfg.qlm|". An error may use either.
        v3d_FrmActorPtr actor = v3d_FrmCreateActor(env.Get(), "tree.qlm|4,7", type.c_str(), scope.Get(), param.Get());
        // Even an empty configuration must yield an actor; faults are reported, not answered with
        // null.
        ASSERT_NE(actor.Get(), nullptr) << label;
        EXPECT_FALSE(rec.errors.empty()) << label << ": nothing reported";
        for (const std::string& place : ErrorPlaces()) {
            EXPECT_TRUE(place.starts_with("cfg.qlm|") || place.starts_with("tree.qlm|"))
                << label << ": reported at \"" << place << "\"";
        }
        // Taken before Drive, whose bad commands may report errors of their own and would blur
        // what the configuration caused.
        codes = Codes();
        Drive(*actor);
        // Releases the actor while its scope and the stranger still exist, so tear-down after all
        // the bad commands is part of the run.
        actor = nullptr;
    }

    /// Every command of the families, with nothing and with the wrong actor or object to act on.
    void Drive(v3d_CFrmActor& actor) {
        const v3d_CFrmActorHold hold(&actor);
        v3d_CFrmActor* stranger = scope->FindActor("stranger");
        // The first round passes null as sender and argument, the second the stranger. The second
        // round therefore meets whatever state the first one left behind.
        for (int round = 0; round < 2; ++round) {
            v3d_CFrmActor* other = round == 0 ? nullptr : stranger;
            // Every actor gets the whole list, whether or not its type knows the command, so
            // unknown commands are covered as well.
            for (const char* cmd :
                 {"fetch_target", "check_target", "refresh_target", "inform_set", "inform_reset", "unassign_target",
                  "wake", "activate_for_ever", "activate_for_wait", "reset", "jump", "produce", "clear_target", "fetch",
                  "enum_inform", "enum_noinform", "go", "activate", "deactivate"})
                actor.call("bad", other, cmd);
            for (const char* cmd :
                 {"assign_inform", "set_inform", "assign_target", "set_target", "add_pos", "set_mode",
                  "set_transf_actor", "set_fetch_actor", "set_producer", "set_param_actor", "add_result", "set_pos"})
                actor.callActor("bad", other, cmd, other);
            for (const char* cmd : {"add_posobj", "set_stateobj", "set_posobj"}) {
                actor.callObj("bad", other, cmd, nullptr);
                // An instance is neither a position nor a state, so it is the wrong class for all
                // three commands.
                actor.callObj("bad", other, cmd, inst.Get());
            }
            for (const char* cmd : {"define_kind", "delete_kind", "preload_tex", "preload_wave", "preload_shader",
                                    "set_param", "set_fetch_cmd"})
                actor.callStr("bad", other, cmd, "");
            // Negative values: an integer below zero, and a duration that would end before it
            // starts.
            actor.callInt("bad", other, "set_param", -1);
            actor.callFloat("bad", other, "activate_for", -1);
            (void)actor.actorCall("bad", other, "fetch_target");
            (void)actor.actorCall("bad", other, "produce");
            (void)actor.actorCall("bad", other, "fetch");
            (void)actor.actorCall("bad", other, "get_target");
            (void)actor.intCall("bad", other, "is_active");
            // Three steps of 0.5 make 1.5 per round, more than the wait of 1.0 in the "activectrl"
            // row, so delayed work comes due while the bad input is in place.
            for (int i = 0; i < 3; ++i) actor.Action(0.5F);
        }
        ExerciseActor(actor);
    }

    // Error codes from making the actor in the latest run; each call of Exercise replaces them.
    std::vector<std::string> codes;
};

TEST_F(InformBadInputTest, EveryActorReportsWhereAndSurvives) {
    for (const BadInputCase& c : kCases) {
        SCOPED_TRACE(c.component);
        Exercise(c, "", "empty chunk");
        ASSERT_FALSE(codes.empty());
        // Each type has at least one required key, so an empty chunk must report a missing field
        // before anything else.
        EXPECT_EQ(codes[0], "util/quilm/util_qlm_extract.field_not_found");
        // No particular code is expected here; Exercise itself checks that something was reported
        // and that it has a place.
        Exercise(c, c.wrongTyped, "wrong-typed key");
        // Rows without "@" refer to no actor and end after two runs.
        if (!NamesAnActor(c)) continue;
        Exercise(c, With(c.config, "nobody"), "missing actor");
        // The code may stand anywhere in the list, since one bad reference can lead to further
        // errors.
        EXPECT_NE(std::find(codes.begin(), codes.end(), "frm/actor/frm_admin.name_not_found"), codes.end());
        if (c.wrongCode == nullptr) continue;
        Exercise(c, With(c.config, "stranger"), "wrong actor");
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.wrongCode), codes.end()) << (codes.empty() ? "" : codes[0]);
    }
}

}  // namespace
