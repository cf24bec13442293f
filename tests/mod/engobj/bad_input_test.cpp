// Every scene actor of the module, given damaged configuration, reports what is wrong with the
// position in the configuration file and then goes through steps, commands and tear-down unharmed.

#include <string>
#include <string_view>
#include <vector>

#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "mod/engobj/engobj_fixture.h"

namespace {

// One row for each actor type, with the damaged texts its set-up is tried with. A null "refs"
// marks a type that refers to no other actor, as with "pos" and "inst"; the tests with missing and
// wrong actors are then left out.
struct BadCase {
    // The bare type name; the "mod_engobj." prefix is added when the actor is made.
    const char* type;
    /// A configuration in which "$A" stands for each referenced actor.
    const char* refs;
    /// A configuration with a key of the wrong type.
    const char* wrongType;
};

// clang-format off
constexpr BadCase kCases[] = {
    {"mode",         R"(name "x" state "$A")", R"(name "x" state "world" vel "fast")"},
    {"pos",          nullptr, R"(name 5)"},
    {"inst",         nullptr, R"(name 5.5)"},
    {"selectinst",   R"(name "x" inst_actor "$A" inst_name "i")", R"(name "x" inst_actor "world" inst_name 3)"},
    {"selectpos",    R"(name "x" pos_actor "$A" pos_name "p")", R"(name "x" pos_actor "world" pos_name "p" enable "yes")"},
    {"createinst",   R"(name "x" state "$A" transf_actor "$A")", R"(name "x" state "world" posgen 5)"},
    {"createpos",    R"(name "x" state "$A" transf_actor "$A")", R"(name "x" state "world" model 5)"},
    {"posmode",      R"(pos_actor "$A" pos_names "p" mode_actor "$A")", R"(pos_actor "world" pos_names "p" mode_slot "one" mode_actor "")"},
    {"posparent",    R"(pos_actor "$A" pos_names "p" parent_actor "$A" parent_name "q")", R"(pos_actor "" pos_names 1 2 parent_actor "" parent_name "")"},
    {"instproxy",    R"(inst_actor "$A" inst_names "i" proxy_actor "$A" proxy_name "j")", R"(inst_actor 7 inst_names "i" proxy_actor "" proxy_name "")"},
    {"instanimmode", R"(inst_actor "$A" inst_names "i" anim_slot 0 mode_actor "$A")", R"(inst_actor "" inst_names "i" anim_slot 0.5 mode_actor "")"},
    {"instanimpos",  R"(inst_actor "$A" inst_names "i" pos_slot 0 pos_actor "$A" pos_name "p")", R"(inst_actor "" inst_names "i" pos_slot "x" pos_actor "" pos_name "")"},
    {"insttexmode",  R"(mode_actor "$A" inst_actor "$A" inst_names "i" tex_slot "@0")", R"(mode_actor "" inst_actor "" inst_names "i" tex_slot 0)"},
    {"texchange",    R"(name "x" inst_actor "$A" inst_name "i" tex_slot "@0")", R"(name "x" inst_actor "" inst_name "i" tex 1)"},
    {"sound",        R"(name "x" state "$A" pos_actor "$A" pos_name "p" mode_array "$A")", R"(name "x" state "world" pos_actor "" pos_name "" range "far")"},
    {"loadtree",     R"(name "x" state "$A" tree "t.tre" watch_target "$A" watch_cmd "w")", R"(name "x" state "world" tree 5)"},
    {"box",          R"(name "x" pos_actor "$A" pos_name "p" box_min 0.0 0.0 0.0 box_max 1.0 1.0 1.0)", R"(name "x" pos_actor "" pos_name "" box_min "a" box_max 1.0 1.0 1.0)"},
    {"boneskel",     R"(name "x" state "$A" inst_actor "$A" inst_names "i" posgen "gs")", R"(name "x" state "world" inst_actor "" inst_names "i" posgen 4)"},
    {"boneattach",   R"(name "x" parent_actor "$A" parent_name "p" skel_actor "$A" bone_name "b" select_posgen_prefix "g")", R"(name "x" parent_actor "" parent_name "" skel_actor "" bone_name 2 select_posgen_prefix "g")"},
    {"boneanim",     R"(name "x" prev_actor "$A" posgen "ga" anims { fade_mode_idx 0 anim_mode_idx 1 fade_mode_actor "$A" anim_mode_actor "$A" })", R"(name "x" prev_actor "" posgen "ga" anims { fade_mode_idx "z" anim_mode_idx 1 fade_mode_actor "" anim_mode_actor "" })"},
    {"bonectrl",     R"(name "x" prev_actor "$A" bone "b")", R"(name "x" prev_actor "" bone 3)"},
    {"posiddisp",    R"(name "x" state "$A" target_kind "k" target_cmd "c" sender "$A")", R"(name "x" state "world" target_kind 1 target_cmd "c" sender "")"},
};
// clang-format on

std::string With(const char* text, const char* actor) {
    std::string out(text);
    // Each search restarts at the beginning and ends when no mark is left, so the actor name must
    // not contain "$A" itself or the loop would never finish. With "ghost", the "mode" row becomes
    // name "x" state "ghost".
    for (std::size_t at = out.find("$A"); at != std::string::npos; at = out.find("$A")) out.replace(at, 2, actor);
    return out;
}

// Holds the one routine that the test runs for every row and kind of damage. The routine's ASSERT
// checks return from the routine alone, so after a failure the loop still goes on to the next
// combination.
class BadInputTest : public EngObjTest {
protected:
    /// Sets the actor up, checks that it reported something and only with a file position as
    /// argument 0, then steps it, sends it commands of every kind and tears it down.
    void Exercise(const BadCase& c, const std::string& config, const char* what) {
        // The fixture's error list is shared by all runs. Without this, reports from the previous
        // actor would satisfy the check that this one reported something.
        rec.errors.clear();
        const std::string type = std::string("mod_engobj.") + c.type;
        v3d_FrmActorPtr actor = Make(type.c_str(), config, "bad");
        // Bad configuration must still yield an actor: errors are reported on the side, and a null
        // result would make all of the calls below impossible.
        ASSERT_TRUE(actor) << c.type << " " << what;
        EXPECT_GT(rec.ErrorCount(), 0) << c.type << " " << what << ": nothing reported";
        for (const auto& e : rec.errors) {
            // A refusal of an engine handle names the handle's creator instead.
            if (e.msg.m_Code.View().starts_with("eng/user_imp/")) continue;
            // Only the first seven characters, the length of "cfg.qlm", are compared, so the line
            // and column that follow the file name may differ from row to row.
            EXPECT_EQ(e.msg.GetArg(0).View().substr(0, 7), "cfg.qlm")
                << c.type << " " << what << ": " << e.msg.m_Code.View() << " at " << e.msg.GetArg(0).View();
        }
        // From here on every type gets the same step and the same commands, whether or not it
        // handles them. Results are ignored; what counts is that a half-configured actor gets
        // through them.
        actor->Action(0.1F);
        actor->call("t", world.Get(), "load");
        actor->call("t", world.Get(), "play");
        actor->call("t", world.Get(), "jump_transf");
        actor->callStr("t", world.Get(), "select_pos", "p");
        actor->callStr("t", world.Get(), "select_inst", "i");
        actor->callStr("t", world.Get(), "set_tex", "t");
        // A negative slot number, to be withstood like any other value.
        actor->callInt("t", world.Get(), "select_slot", -3);
        actor->callFloat("t", world.Get(), "set_volume", 2);
        actor->callObj("t", world.Get(), "set_posobj", pos.Get());
        actor->callObj("t", world.Get(), "set_instobj", inst.Get());
        // Hands over the fixture's misbehaving actor as the source of a position, so even an actor
        // whose configuration named no such source has to deal with one now.
        actor->callActor("t", world.Get(), "set_pos", liar.Get());
        // The identifier and incarnation belong to a live position, so the lookup has something
        // real to find even though the actor was badly configured.
        actor->callIntInt("t", world.Get(), "dispatch", pos->GetId(), pos->GetIncarn());
        // A plain move by (1, 1, 1) with the identity rotation (0, 0, 0, 1).
        actor->callTranslquatf("t", world.Get(), "update_transf", {{1, 1, 1}, {0, 0, 0, 1}});
        (void)actor->intCall("t", world.Get(), "get_posid");
        (void)actor->objCall("t", world.Get(), "get_modeobj");
        v3d_FrmLines lines;
        actor->DumpInfo(lines);
        // What such an actor holds can still be saved and loaded (the fixture's stand-ins for a
        // wrong actor cannot be saved themselves).
        if (std::string_view(what) != "wrong actor") {
            // Three steps in a fixed order: the file store as an already known object, the scope,
            // and then the actor. Reading below must repeat the same steps in the same order, or
            // the stream would be interpreted wrongly.
            Write([&](v3d_CCompSerCtx& ctx) {
                v3d_CompSerKnownObj(ctx, "store", files.Get());
                v3d_CompSerSubAdmin(ctx, "store", scope, true);
                v3d_FrmSerActor(ctx, "store", actor);
            });
            // Starts out null and is filled by the read through the reference, so the check
            // afterwards shows that an actor really came out of the stream.
            v3d_FrmActorPtr loaded;
            Read([&](v3d_CCompSerCtx& ctx) {
                v3d_CompSerKnownObj(ctx, "load", files.Get());
                // Loading goes into a separate scope, so the copy does not meet the original,
                // which is still alive in its own.
                v3d_CompSerSubAdmin(ctx, "load", loadedScope, true);
                v3d_FrmSerActor(ctx, "load", loaded);
            });
            ASSERT_TRUE(loaded) << c.type << " " << what;
            loaded->call("t", world.Get(), "destroy");
        }
        // Tear-down in steps: the actor is asked to go, then finished, and the reference is
        // dropped last so that both calls still have a live object.
        actor->call("t", world.Get(), "destroy");
        actor->DoneActor();
        actor = nullptr;
    }
};

TEST_F(BadInputTest, EveryActorReportsWithThePositionAndSurvives) {
    // Rows with references run four times and the others twice, each time with a fresh actor under
    // the same name.
    for (const BadCase& c : kCases) {
        // An empty text lacks every required key, so each type must at least report a missing
        // field.
        Exercise(c, "", "empty chunk");
        Exercise(c, c.wrongType, "wrong type");
        // Needed before the two lines below, because building a string from a null pointer is
        // undefined.
        if (c.refs == nullptr) continue;
        // "ghost" names no actor in the scope, so the lookup itself fails. "liar" in the next run
        // is found but gives unsuitable answers, so the failure comes later, when it is asked for
        // an object.
        Exercise(c, With(c.refs, "ghost"), "missing actor");
        Exercise(c, With(c.refs, "liar"), "wrong actor");
    }
}

}  // namespace
