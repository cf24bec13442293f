// Every actor type of the engine object module stored and loaded again, each with a configuration of
// its own keys: it keeps its name and the actors it links to, what it holds afterwards (its position,
// instance, mode, sound or box, their settings and their links) is what was stored, in the loaded
// state, and the loaded actor steps and tears down cleanly.
#include <cstring>
#include <string>
#include <vector>

#include "eng/interf/eng_box.h"
#include "eng/interf/eng_sound.h"
#include "eng/interf/eng_state.h"
#include "frm/eng/res/res_files.h"
#include "frm/eng/tree/tree_mgr.h"
#include "mod/engobj/inform_fixture.h"
#include "mod/engobj/inform_mgr.h"
#include "mod/engobj/inform_switch.h"
#include "mod/engobj/resp_actors.h"

namespace {

// Asks through the actor's call interface, so it works for any actor class that answers
// get_posobj. A null actor or an answer of another type gives null. The returned pointer owns
// nothing: the position stays valid only while the actor or someone else still holds it.
v3d_CEngPos* PosOf(v3d_CFrmActor* a) {
    return a != nullptr ? dynamic_cast<v3d_CEngPos*>(a->objCall("t", nullptr, "get_posobj").Get()) : nullptr;
}
// Follows the same rules as PosOf: null for no actor or no instance, and no ownership passed on.
v3d_CEngInst* InstOf(v3d_CFrmActor* a) {
    return a != nullptr ? dynamic_cast<v3d_CEngInst*>(a->objCall("t", nullptr, "get_instobj").Get()) : nullptr;
}
v3d_CEngMode* ModeOf(v3d_CFrmActor* a) {
    return a != nullptr ? dynamic_cast<v3d_CEngMode*>(a->objCall("t", nullptr, "get_modeobj").Get()) : nullptr;
}
// Null becomes a text, so a missing object fails the comparison with a readable message and is not
// dereferenced.
std::string NameOf(v3d_CEngHandle* h) {
    return h != nullptr ? Text(h->GetName()) : "(none)";
}
// A missing position and a position without a generator both give "(none)".
std::string GenOf(v3d_CEngPos* p) {
    return p != nullptr && p->GetPosGen() != nullptr ? Text(p->GetPosGen()->GetName()) : "(none)";
}

/// What the checks see after the load: the loaded actor "it", the loaded scope and state, and the
/// loaded copies of the scene's engine objects: position "p" and instance "i" (held by "world"),
/// position "q" and instance "j" (held by "aux").
struct Loaded {
    v3d_CFrmActor* it = nullptr;
    v3d_CFrmAdmin* scope = nullptr;
    // Compared by address: an engine object that belongs to another state has not been moved over
    // to the loaded side.
    v3d_CEngState* state = nullptr;
    v3d_CEngPos* p = nullptr;
    v3d_CEngInst* i = nullptr;
    v3d_CEngPos* q = nullptr;
    v3d_CEngInst* j = nullptr;
    /// Whether these are the loaded copies.
    bool loaded = false;

    // Looks in the scope of this side, so one and the same check finds the stored actors in its
    // first run and the loaded ones in its second.
    v3d_CFrmActor* Actor(const char* name) const { return scope->FindActor(name); }
    /// The mode of the mode actor "m1".
    v3d_CEngMode* M1() const { return ModeOf(Actor("m1")); }
};

// One actor type under test. The check runs twice, on the stored side and on the loaded side, so
// it must hold for both or ask the loaded flag. A row without a check is still covered by the
// comparison of names, types and dumps.
struct Row {
    // Also serves as the test's name suffix, so it must be unique among the rows and made of
    // letters, digits and underscores.
    const char* component;
    const char* config;
    void (*check)(const Loaded&) = nullptr;
    /// Called on the stored actor before the store.
    void (*setup)(v3d_CFrmActor&, v3d_CEngPos& q, v3d_CEngInst& j) = nullptr;
};

void ExpectT(v3d_CEngPos* p, const v3d_CUtilVec3<float>& t, const char* what) {
    ASSERT_NE(p, nullptr) << what;
    const v3d_CUtilVec3<float> got = p->GetTransf().t;
    // Exact comparison is possible because the expected coordinates are small whole numbers, which
    // a float holds exactly.
    EXPECT_TRUE(got.x == t.x && got.y == t.y && got.z == t.z) << what << ": " << got.x << " " << got.y << " " << got.z;
}

// Each configuration names the actor "it" and links it to what the fixture adds: the holders "world"
// (state, registry, mode "m1", position "p", instance "i" with a model) and "aux" (position "q",
// instance "j"), the skeleton "skel" over "j", and the recorders; "spot" stands at (1, 2, 3).
const Row kRows[] = {
    {"transf", R"(name "it")"},
    {"producetransf", R"(name "it" producer "pool" transf_actor "spot")"},
    {"produceactor", R"(name "it" producer "pool" cmd "set_home" param_actor "home")"},
    {"mode", R"(name "it" state "world" cyclic 1 phase 0.25 vel 0.5)",
     [](const Loaded& l) {
         v3d_CEngMode* m = ModeOf(l.it);
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->GetState(), l.state);
         // Phase and velocity are read before the loaded actor is stepped, so they must still
         // equal the configured values.
         EXPECT_FLOAT_EQ(m->GetPhase(), 0.25F);
         EXPECT_FLOAT_EQ(m->GetVel(), 0.5F);
     }},
    {"pos", R"(name "it")", [](const Loaded& l) { EXPECT_EQ(PosOf(l.it), l.q); },
     [](v3d_CFrmActor& it, v3d_CEngPos& q, v3d_CEngInst&) { it.callObj("t", nullptr, "set_posobj", &q); }},
    {"inst", R"(name "it")", [](const Loaded& l) { EXPECT_EQ(InstOf(l.it), l.j); },
     [](v3d_CFrmActor& it, v3d_CEngPos&, v3d_CEngInst& j) { it.callObj("t", nullptr, "set_instobj", &j); }},
    {"selectinst", R"(name "it" inst_actor "world" inst_name "i" enable 0)",
     [](const Loaded& l) {
         EXPECT_EQ(InstOf(l.it), l.i);
         // The enable setting ends up in the instance's position and not in the instance, so it is
         // read there.
         EXPECT_FALSE(l.i->GetPos()->GetEnable());
     }},
    {"selectpos", R"(name "it" pos_actor "aux" pos_name "q" enable 0)",
     [](const Loaded& l) {
         EXPECT_EQ(PosOf(l.it), l.q);
         EXPECT_FALSE(l.q->GetEnable());
     }},
    {"createinst", R"(name "it" state "world" transf_actor "spot" enable 0 posgen "gmove" model "mbox")",
     [](const Loaded& l) {
         v3d_CEngInst* made = InstOf(l.it);
         ASSERT_NE(made, nullptr);
         EXPECT_EQ(made->GetState(), l.state);
         EXPECT_EQ(NameOf(made->GetModel()), "mbox");
         // The place comes from "spot", which AddScene puts at (1, 2, 3).
         ExpectT(made->GetPos(), {1, 2, 3}, "its position");
         EXPECT_FALSE(made->GetPos()->GetEnable());
         EXPECT_EQ(GenOf(made->GetPos()), "gmove");
     }},
    {"createpos", R"(name "it" state "world" transf_actor "spot" enable 0 posgen "gmove" model "mbox")",
     [](const Loaded& l) {
         v3d_CEngPos* made = PosOf(l.it);
         ExpectT(made, {1, 2, 3}, "the position");
         EXPECT_EQ(made->GetState(), l.state);
         EXPECT_FALSE(made->GetEnable());
         // The model key is accepted by createpos but not attached to the position, so this row
         // does not look for one.
         EXPECT_EQ(GenOf(made), "gmove");
     }},
    {"posmode", R"(pos_actor "world" pos_names "p" mode_slot 1 mode_actor "m1")",
     [](const Loaded& l) { EXPECT_EQ(l.p->GetModeAt(1), l.M1()); }},
    {"posparent", R"(pos_actor "world" pos_names "p" parent_slot 1 parent_actor "aux" parent_name "q")",
     [](const Loaded& l) { EXPECT_EQ(l.p->GetParentAt(1), l.q); }},
    {"instproxy", R"(inst_actor "world" inst_names "i" proxy_actor "aux" proxy_name "j")",
     [](const Loaded& l) {
         // The saved-game record of an instance has no parent: a loaded instance has no proxy.
         EXPECT_EQ(l.i->GetParent(), l.loaded ? nullptr : l.j);
     }},
    {"instanimmode", R"(inst_actor "world" inst_names "i" anim_slot 1 mode_actor "m1")",
     [](const Loaded& l) { EXPECT_EQ(l.i->GetAnimModeAt(1), l.M1()); }},
    {"instanimpos", R"(inst_actor "world" inst_names "i" pos_slot 1 pos_actor "aux" pos_name "q")",
     [](const Loaded& l) { EXPECT_EQ(l.i->GetAnimPosAt(1), l.q); }},
    {"insttexmode", R"(mode_actor "m1" inst_actor "world" inst_names "i" tex_slot "@1")",
     [](const Loaded& l) { EXPECT_EQ(l.i->GetTexModeAt(1), l.M1()); }},
    {"texchange", R"(name "it" inst_actor "world" inst_name "i" tex_slot "@1" tex "news")",
     [](const Loaded& l) {
         // The slot text "@1" stands for texture index 1.
         EXPECT_EQ(NameOf(l.i->GetTexAt(1)), "news");
         EXPECT_EQ(Text(l.it->strCall("t", nullptr, "get_tex")), "news") << "the loaded instance and slot";
     }},
    {"resp", R"(name "it" state "world" pos_actor "world" pos_names "p" kinds "touch" target "door")",
     [](const Loaded& l) {
         auto* r = dynamic_cast<v3d_CModEngObjResp*>(l.it);
         // The responder and the registry are dereferenced below, so both are asserted first,
         // along with the cast.
         ASSERT_TRUE(r != nullptr && r->GetResponder() != nullptr && r->GetRegistry() != nullptr);
         EXPECT_EQ(r->GetResponder()->GetTarget(), l.Actor("door"));
         EXPECT_TRUE(r->GetResponder()->HasCmd("touch"));
         // One position with one kind makes one entry. A count of 1 on the loaded side shows that
         // loading neither loses the registration nor makes it twice.
         EXPECT_EQ(r->GetRegistry()->GetEntryCount(), 1);
     }},
    {"notifyvol", R"(name "it" state "world" transf_actor "spot" sender "x" enum_prec 0.1 max_step 1.0 kind "touch"
        cmd_enter "enter" cmd_leave "leave" target "door")",
     [](const Loaded& l) { EXPECT_EQ(l.it->actorCall("t", nullptr, "get_transf_actor").Get(), l.Actor("spot")); }},
    {"notifyinst", R"(name "it" state "world" transf_actor "spot" sender "x" enum_range 2.0 enum_prec 0.1
        cmd_begin "begin" cmd_end "end" kind "touch" target "door")",
     [](const Loaded& l) { EXPECT_EQ(l.it->actorCall("t", nullptr, "get_transf_actor").Get(), l.Actor("spot")); }},
    {"waker", R"(name "it" state "world" transf_actor "spot" enum_range 2.0 enum_prec 0.1)"},
    {"activectrl", R"(state "world" inst_actor "world" inst_name "i" wait 2.0 target "door"
        cmd_activate "on" cmd_deactivate "off")"},
    {"sound", R"(name "it" state "world" pos_actor "world" pos_name "p" group 2 effect "echo" wave "w.wav"
        mode_array "m1" range 5.0 size 1.5 volume 0.5 looped 0)",
     [](const Loaded& l) {
         auto* s = dynamic_cast<v3d_CEngSound*>(l.it->objCall("t", nullptr, "get_soundobj").Get());
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->GetState(), l.state);
         EXPECT_EQ(s->GetPos(), l.p);
         // The first name in mode_array fills mode slot 0.
         EXPECT_EQ(s->GetModeAt(0), l.M1());
         // Group and effect are no part of the saved-game record of a sound.
         if (!l.loaded) {
             EXPECT_EQ(l.it->intCall("t", nullptr, "get_group"), 2);
             EXPECT_EQ(Text(l.it->strCall("t", nullptr, "get_effect")), "echo");
         }
         EXPECT_EQ(l.it->intCall("t", nullptr, "get_looped"), 0);
         // The values 5.0, 1.5 and 0.5 are exact in binary, so they can be compared without a
         // tolerance.
         EXPECT_EQ(l.it->floatCall("t", nullptr, "get_range"), 5.0F);
         EXPECT_EQ(l.it->floatCall("t", nullptr, "get_size"), 1.5F);
         EXPECT_EQ(l.it->floatCall("t", nullptr, "get_volume"), 0.5F);
         EXPECT_EQ(Text(l.it->strCall("t", nullptr, "get_wave")), "w.wav");
     }},
    {"loadtree", R"(name "it" state "world" tree "s/a.tre")",
     [](const Loaded& l) {
         // A loaded tree holds several nodes, so one must be chosen by name before get_posobj can
         // answer with it. This changes the actor, which is why the test takes its dump after the
         // check.
         l.it->callStr("t", nullptr, "select_pos", "door");
         v3d_CEngPos* door = PosOf(l.it);
         ExpectT(door, {4, 5, 6}, "the tree's node");
         EXPECT_EQ(door->GetState(), l.state);
     }},
    {"preload", R"(name "it" state "world" tex_names "a.dds" wave_names "w.wav" shader_names "")"},
    {"box", R"(name "it" pos_actor "world" pos_name "p" box_min -1. -1. -1. box_max 1. 2. 3. ilk_int 4
        ilk_str "crate")",
     [](const Loaded& l) {
         auto* b = dynamic_cast<v3d_CEngBox*>(l.it->objCall("t", nullptr, "get_boxobj").Get());
         ASSERT_NE(b, nullptr);
         EXPECT_EQ(b->GetPos(), l.p);
         v3d_EngVec3f centre, half;
         b->GetBounds(centre, half);
         // The box is given by its corners but returned as centre and half size. Along y the
         // corners are -1 and 2, so the centre is (-1 + 2) / 2 = 0.5 and the half size (2 + 1) / 2
         // = 1.5.
         EXPECT_EQ(centre, (v3d_EngVec3f{0, 0.5F, 1}));
         EXPECT_EQ(half, (v3d_EngVec3f{1, 1.5F, 2}));
         EXPECT_EQ(b->GetIlkInt(), 4);
         EXPECT_EQ(Text(b->GetIlkStr()), "crate");
     }},
    {"boneskel", R"(name "it" state "world" inst_actor "world" inst_names "i" posgen "gskel")",
     [](const Loaded& l) {
         v3d_CEngPos* skel = PosOf(l.it);
         EXPECT_EQ(GenOf(skel), "gskel");
         // The skeleton's position hangs in animation slot 0 of the instance it drives.
         EXPECT_EQ(l.i->GetAnimPosAt(0), skel);
     }},
    {"boneattach", R"(name "it" parent_actor "aux" parent_name "q" skel_actor "skel" bone_name "phase"
        select_posgen_prefix "gsel")",
     [](const Loaded& l) {
         v3d_CEngPos* held = PosOf(l.it);
         ASSERT_NE(held, nullptr);
         // The held position has two parents: slot 1 is the configured parent "q", slot 0 a
         // follower that picks out the bone.
         EXPECT_EQ(held->GetParentAt(1), l.q);
         v3d_CEngPos* follower = held->GetParentAt(0);
         // The generator's name is the configured prefix "gsel" with 0 added for the bone "phase".
         EXPECT_EQ(GenOf(follower), "gsel0");
         ASSERT_NE(follower, nullptr);
         // This closes the chain: the skeleton's position feeds the follower, and the follower
         // feeds the held position.
         EXPECT_EQ(follower->GetParentAt(0), PosOf(l.Actor("skel")));
     }},
    {"boneanim", R"(name "it" prev_actor "skel" posgen "ganim"
        anims { fade_mode_idx 0 anim_mode_idx 1 fade_mode_actor "" anim_mode_actor "m1" })",
     [](const Loaded& l) {
         v3d_CEngPos* anim = PosOf(l.it);
         EXPECT_EQ(GenOf(anim), "ganim");
         ASSERT_NE(anim, nullptr);
         // The configured anim_mode_idx of 1 is the mode slot in which "m1" must appear.
         EXPECT_EQ(anim->GetModeAt(1), l.M1());
         // Naming "skel" as prev_actor puts the new position in front of the skeleton, as parent 0
         // of the skeleton's own position.
         EXPECT_EQ(PosOf(l.Actor("skel"))->GetParentAt(0), anim);
     }},
    {"bonectrl", R"(name "it" prev_actor "skel" bone "phase")",
     [](const Loaded& l) {
         v3d_CEngPos* ctrl = PosOf(l.it);
         ASSERT_NE(ctrl, nullptr);
         // A bone control joins the chain like a bone animation, as parent 0 of the previous
         // actor's position.
         EXPECT_EQ(PosOf(l.Actor("skel"))->GetParentAt(0), ctrl);
         EXPECT_EQ(ctrl->GetState(), l.state);
     }},
    {"posiddisp", R"(name "it" state "world" target_kind "touch" target_cmd "hit" sender "x")"},
    {"informmgr", R"(name "it" deleg_name "current" inform "label" notify_actor "" notify_cmd_pre ""
        notify_cmd_post "" fetch_actor "" fetch_cmd "")",
     [](const Loaded& l) {
         auto* m = dynamic_cast<v3d_CModEngObjInformMgr*>(l.it);
         ASSERT_NE(m, nullptr);
         // The manager's delegate is registered in the scope under the configured deleg_name, so
         // the pointer it holds and the lookup by name must lead to the same actor, also after
         // loading.
         EXPECT_EQ(m->GetDeleg(), l.Actor("current"));
     }},
    {"informanswer", R"(name "it" answer_cmd "add_result" answer_actor "x")"},
    {"oninform", R"(name "it" cmd "ping")"},
    {"oninformstr", R"(name "it" cmd "set_text" param "A")"},
    {"oninformint", R"(name "it" cmd "set_count" param 5)"},
    {"oninformstate", R"(name "it" select_cmd "select_world" select_param "main" state_cmd "set_stateobj"
        state "world")"},
    {"oninformposid", R"(name "it" cmd "pos_id" state "world" pos_actor "world" pos_name "p")"},
    {"oninformmodeid", R"(name "it" cmd "mode_id" state "world" mode "world")"},
    {"oninformswitch", R"(name "it" deleg_name "sw_now" entries { cmd "go" target "x" } { cmd "off" })",
     [](const Loaded& l) {
         auto* sw = dynamic_cast<v3d_CModEngObjOnInformSwitch*>(l.it);
         ASSERT_NE(sw, nullptr);
         // The switch keeps its current delegate under its own deleg_name, and the same agreement
         // between pointer and name is asked of it.
         EXPECT_EQ(sw->GetDeleg(), l.Actor("sw_now"));
     }},
    {"fetch", R"(name "it" enum_target "" enum_cmd "" produce_target "pool" produce_cmd "make")"},
};

// Runs the one test below once for each row. Every run builds the whole scene afresh, so no row
// sees what another did to the shared positions and instances.
class SerializeAllTest : public EngObjInformTest, public ::testing::WithParamInterface<Row> {
protected:
    /// The actors the configurations link to.
    void AddScene() {
        Holder* world = AddWorld();
        // Gives the tree manager to the "world" holder, which the loadtree row names as its state.
        world->other = trees.Get();
        model = state->GetModel("scene.tre|5,1", "mtv");
        inst->SetModel(model.Get());
        q = state->NewPos("scene.tre|6,1", "q");
        j = state->NewInst("scene.tre|7,1", "j");
        j->SetPos(q.Get());
        Holder* aux = AddWorld("aux");
        // These two tables answer lookups by name, as in pos_name "q" and inst_names "j".
        aux->positions = {{"q", q.Get()}};
        aux->insts = {{"j", j.Get()}};
        // The test finds the loaded copies of "q" and "j" through keep and keepInst of the loaded
        // holder, so they must be set before storing.
        aux->keep = q;
        aux->keepInst = j;
        for (const char* name : {"pool", "home", "door", "label", "x"}) AddRec(name);
        AddRec("spot")->transf = {{1, 2, 3}, {0, 0, 0, 1}};
        // The order matters from here on: the skeleton links to "aux" and "j", and the rows link
        // to "m1" and "skel", so each must exist before it is named.
        Obj("mode", R"(name "m1" state "world")", "m1");
        Obj("boneskel", R"(name "skel" state "world" inst_actor "aux" inst_names "j" posgen "gskel")", "skel");
    }

    /// `RoundTrip` with the tree files known to both sides, as a game's resource manager is.
    std::vector<v3d_FrmActorPtr> RoundTripKnowingFiles(const std::vector<v3d_FrmActorPtr>& actors) {
        Write([&](v3d_CCompSerCtx& ctx) {
            // Declares the file table as known to both sides, so that a stored link to it is tied
            // to the existing object on loading. Known objects, scope and actors must come in the
            // same order here and in the reading part.
            v3d_CompSerKnownObj(ctx, "store", files.Get());
            v3d_CompSerSubAdmin(ctx, "store", scope, true);
            // The actors are copied one by one because the list is const, while the same call
            // fills its argument when loading.
            for (v3d_FrmActorPtr actor : actors) v3d_FrmSerActor(ctx, "store", actor);
        });
        // Sized beforehand because no count is stored: the loaded actors are matched to the stored
        // ones by their place in the list.
        std::vector<v3d_FrmActorPtr> loaded(actors.size());
        Read([&](v3d_CCompSerCtx& ctx) {
            v3d_CompSerKnownObj(ctx, "load", files.Get());
            v3d_CompSerSubAdmin(ctx, "load", loadedScope, true);
            for (v3d_FrmActorPtr& actor : loaded) v3d_FrmSerActor(ctx, "load", actor);
        });
        return loaded;
    }

    v3d_CUtilPtr<ResFiles> files = new ResFiles;
    // Must stay declared after files, because members are initialised in order of declaration and
    // this one uses files.
    v3d_CUtilPtr<v3d_CEngFrmTreeMgr> trees = new v3d_CEngFrmTreeMgr(rec.Handler(), "trees", files.Get());
    v3d_CUtilPtr<v3d_CEngModel> model;
    // The rows' setup functions receive this position and the instance below, for actors whose
    // configuration cannot name an engine object.
    v3d_CUtilPtr<v3d_CEngPos> q;
    v3d_CUtilPtr<v3d_CEngInst> j;
};

/// The actor's dump. A resource (model, shader, generator, texture, wave) is made again by its name on
/// loading, with the reader's source text: those lines are compared by name.
std::vector<std::string> Dump(v3d_CFrmActor* actor) {
    v3d_FrmLines lines;
    actor->DumpInfo(lines);
    std::vector<std::string> out;
    for (const v3d_CUtilStr& l : lines) {
        std::string line(l.View());
        for (const char* resource : {"Model=\"", "PosGen=\"", "Shader=\""}) {
            const std::size_t at = line.find(resource);
            // The search for the closing quote starts behind the marker, which itself ends in the
            // opening quote. If the marker is absent, npos is carried through and the line stays
            // whole.
            const std::size_t nameEnd = at == std::string::npos ? at : line.find('"', at + std::strlen(resource));
            // Cuts off what follows the name: a line with Model="mbox" and a source text after it
            // ends at the quote behind mbox.
            if (nameEnd != std::string::npos) line.resize(nameEnd + 1);
        }
        out.push_back(line);
    }
    return out;
}

TEST_P(SerializeAllTest, TypeComesBackWithItsNameLinksAndWhatItHolds) {
    const Row& row = GetParam();
    // The file must be in the table before the loadtree row is made, because that actor reads its
    // tree by this path. The child "door" stands at (4, 5, 6) under a root without a translation
    // of its own, which are the numbers that row expects.
    files->files["s/a.tre"] = ResText(R"(format "vorak3d_std_inst_3x0"
data { root { name "root" child_array { name "door" transl 4.0 5.0 6.0 } } }
)");
    AddScene();
    // Stops here if the scene itself reports anything, so that a later error can be put down to
    // the row's own actor.
    ASSERT_EQ(Codes(), std::vector<std::string>{}) << "the scene";
    // Rows such as posmode have no name key, so the name "it" asked for after loading comes from
    // the last argument. This actor must be made last, because it is later taken from the end of
    // the list.
    const v3d_FrmActorPtr it = Obj(row.component, row.config, "it");
    ASSERT_TRUE(it);
    if (row.setup != nullptr) row.setup(*it, *q, *j);
    EXPECT_EQ(Codes(), std::vector<std::string>{}) << "a configuration of the type's own keys";
    // The check holds for what was stored, before it is asked of what was loaded.
    if (row.check != nullptr) {
        SCOPED_TRACE("as stored");
        // The values follow the order of the fields in Loaded. Since p and q share a type, as do i
        // and j, a changed field order would still compile but mix up the objects.
        row.check({it.Get(), scope.Get(), state.Get(), pos.Get(), inst.Get(), q.Get(), j.Get(), false});
    }
    // From here on the recorder covers storing and loading alone.
    rec.errors.clear();
    const std::vector<std::string> before = Dump(it.Get());
    // The whole scene is stored along with the actor, so that its links have loaded actors to lead
    // to.
    const std::vector<v3d_FrmActorPtr> all(held.begin(), held.end());
    const std::vector<v3d_FrmActorPtr> loaded = RoundTripKnowingFiles(all);
    ASSERT_EQ(loaded.size(), all.size());
    EXPECT_EQ(Codes(), std::vector<std::string>{}) << "stored and loaded without a report";
    v3d_CFrmActor* back = loaded.back().Get();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTypeName(), it->GetTypeName());
    EXPECT_EQ(Text(v3d_FrmGetActorName(back)), "it");
    // The dump covers links and settings for which the row has no check of its own.
    EXPECT_EQ(Dump(back), before) << "the links and settings it shows";

    if (row.check != nullptr) {
        Loaded l;
        l.it = back;
        l.scope = loadedScope.Get();
        l.state = LoadedState();
        auto* world = dynamic_cast<Holder*>(l.Actor("world"));
        auto* aux = dynamic_cast<Holder*>(l.Actor("aux"));
        ASSERT_TRUE(world != nullptr && aux != nullptr);
        // The loaded engine objects are taken from the loaded holders and not from the actor under
        // test, so the check compares against an independent source.
        l.p = world->keep.Get();
        l.i = world->keepInst.Get();
        l.q = aux->keep.Get();
        l.j = aux->keepInst.Get();
        l.loaded = true;
        // The checks dereference these pointers without asking, so a missing one must end the test
        // here.
        ASSERT_TRUE(l.state != nullptr && l.p != nullptr && l.i != nullptr && l.q != nullptr && l.j != nullptr);
        // If both sides shared one state, the second check would look at the stored objects again
        // and prove nothing about loading.
        ASSERT_NE(l.state, state.Get());
        EXPECT_EQ(l.p->GetState(), l.state);
        SCOPED_TRACE("as loaded");
        row.check(l);
    }
    // Stepped only after the dump and the checks, because a step can move on what they compare.
    back->Action(0.02F);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    // The actor under test is last in the list, so it is torn down after the actors it links to
    // and has to cope with their being done already.
    for (const v3d_FrmActorPtr& a : loaded)
        if (a) a->DoneActor();
}

// Each test is named after its component, for example EngObj/SerializeAllTest with the suffix
// /mode, so a single type can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(EngObj, SerializeAllTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.component); });

}  // namespace
