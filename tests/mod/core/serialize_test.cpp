/*
 * Tests the mod_core.serialize actor, which keeps one child tree in an inner scope and stores,
 * loads or deletes it on command. Plain commands wait for its next Action, delayed ones for the
 * second, and perform ones act at once. Small actor types of the module "stest" form the trees;
 * MakeSaver builds the saver around them from key texts. The main check stores midway, plays on,
 * loads the stored state, repeats the same frames and compares both results as text. Others cover
 * the block layout, refused loads, failing stores and damaged bytes.
 */
#include "mod/core/serialize.h"

#include <filesystem>
#include <sstream>

#include "frm/actor/actor_path.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/evt_mgr.h"
#include "mod/core/evt_mgr_actor.h"
#include "mod/core/group.h"
#include "mod/core/member_actors.h"
#include "mod/quilm/module.h"
#include "platform/temp_dir.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/stream/checked_stream.h"

namespace {

// Counts the InitActor runs of Tree and Counter, so a test can prove that loading restores actors
// without setting them up again. The count is static and outlives a test, which is why the
// SerializeTest constructor resets it.
struct Inits {
    static inline int count = 0;
};

/// Holds the actors its "children" chunks describe, created in its scope, and steps them.
class Tree : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), children);
    }
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        ++Inits::count;
        v3d_CUtilQlmChunkArray described;
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Get("children", described).Finish();
        // Children are created in the order of their chunks and share the scope, so an entry can
        // look up names that earlier entries registered. That is why "maker" stands before the
        // pool that names it as its factory.
        for (const v3d_CUtilQlmChunkPtr& entry : described) {
            v3d_CUtilStr type;
            v3d_CUtilQlmChunkPtr childParam;
            v3d_CUtilQlmExtract(GetMsgHandler(), entry).Get("type", type).Get("param", childParam).Finish();
            children.PushBack(v3d_FrmCreateActor(GetEnv(), entry->m_Info, type, scope, childParam.Get()));
        }
    }
    void Action(float frameTime) override {
        for (const v3d_FrmActorPtr& child : children) child->Action(frameTime);
    }
    // Counted once for the tree itself, then passed on to the children; the test that loads over a
    // running tree reads the count to see that the old child was told.
    void DoneActor() override {
        ++dones;
        for (const v3d_FrmActorPtr& child : children) child->DoneActor();
    }

    v3d_CUtilArray<v3d_FrmActorPtr> children;
    static inline int dones = 0;
};

/// Registers under "name", active; counts its frames and their time, and pings the actor "outside"
/// of its scope every frame; "frames" answers the count.
class Counter : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializeBase(ctx, info);
        // The same list serves storing and loading, so its order is the layout of the state. A
        // field left out would come back with its initial value, since a loaded counter does not
        // run InitActor. The entry is part of it because the loaded counter must be found under
        // its name again.
        v3d_CompSer(ctx, GetName(), scope, entry, outside, frames, time, heard);
    }
    void InitActor(v3d_CFrmAdmin* s, v3d_CUtilQlmChunk* param) override {
        ++Inits::count;
        scope = s;
        v3d_CFrmConfig cfg(*this, s, param);
        cfg.Name();
        cfg.Finish();
        cfg.Register(entry);
        // "outside" is the name under which the saver registers its outside target in the inner
        // scope; the counter never learns the target's real name.
        outside = s->FindActorReq(GetName(), "outside");
        SetActorState(v3d_FrmActorState::Active);
    }
    void Action(float frameTime) override {
        ++frames;
        time += frameTime;
        // The target may be gone by the time of a step, so it is fetched and tested anew for each
        // ping.
        if (v3d_CFrmActor* target = outside.Get()) target->call(GetName(), this, "ping");
    }
    int intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (cmd == "frames") return frames;
        return v3d_CFrmActor::intCall(info, sender, cmd);
    }
    /// Every command is kept by its first letter, so that the picture shows what arrived.
    void call(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd) override {
        // "tick" adds "t", "ignored_by_counter" adds "i", and both "on" and "off" add "o". The
        // text grows in order of arrival, so an event that fires in another order or number after
        // loading changes the picture. Nothing goes on to the base class, so unknown commands
        // raise no report here.
        heard = heard + v3d_CUtilStr(cmd.View().substr(0, 1));
    }

    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_CFrmAdminEntry entry;
    v3d_CUtilEye<v3d_CFrmActor> outside;
    int frames = 0;
    float time = 0;
    v3d_CUtilStr heard;
};

/// Every step schedules "tick" to "counter" through the event manager of the actor "events", and
/// every fourth step recycles the pool member with id 1.
class Ticker : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), events, counter, pool, frames);
    }
    // The three names are looked up right here, so a ticker has to come after the event manager,
    // the counter and the pool in the children list; the configured tree puts it last.
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk*) override {
        events = scope->FindActorReq(GetName(), "events");
        counter = scope->FindActorReq(GetName(), "counter");
        pool = scope->FindActorReq(GetName(), "sparks");
        SetActorState(v3d_FrmActorState::Active);
    }
    void Action(float) override {
        ++frames;
        // The manager object is asked for in every step instead of being kept, which leaves
        // nothing but the eye on the "events" actor to be stored.
        const v3d_FrmObjPtr mgr = events ? events->objCall(GetName(), this, "get_evtmgrobj") : nullptr;
        if (auto* evtMgr = v3d_CompCast<v3d_CFrmEvtMgr>(mgr)) {
            // The delay cycles with the frame count: 0.7 for frame 1, 0.8 for frame 2, 0.6 for
            // frame 3, then 0.7 again. All are longer than two steps of 0.25, so events of several
            // frames overlap and some are pending whenever the state is stored.
            evtMgr->InsertEvent(0.6f + 0.1f * static_cast<float>(frames % 3), counter.Get(), GetName(), this, "tick");
        }
        // Runs in frames 4, 8, 12 and so on. The member with id 1 may not be there, hence the test
        // of the found child.
        if (frames % 4 == 0 && pool) {
            if (v3d_CFrmActor* first = pool->FindChild("1")) first->call(GetName(), this, "recycle");
        }
    }

    v3d_CUtilEye<v3d_CFrmActor> events;
    v3d_CUtilEye<v3d_CFrmActor> counter;
    v3d_CUtilEye<v3d_CFrmActor> pool;
    int frames = 0;
};

/// Registers a member of its own under "loner" that it never stores.
class Loner : public v3d_CFrmActor {
public:
    // Stores the base state only and leaves out both member and entry. Whatever else refers to the
    // member then points at an object that the state does not contain, which is what the failing
    // store test needs.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override { SerializeBase(ctx, info); }
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk*) override {
        // The member is made with new and not by type name, so its component type, environment and
        // name have to be set by hand before it is registered.
        member = new Member;
        member->SetCompType("test.member", v3d_CompBuildKey);
        member->SetEnv(GetEnv());
        member->SetName("loner");
        scope->Register(GetName(), entry, "loner", member.Get());
    }

    v3d_CUtilPtr<Member> member;
    v3d_CFrmAdminEntry entry;
};

// The short names combine with the module's name: "tree" in the module "stest" is created as type
// "stest.tree".
constexpr v3d_CompTableEntry kStateActors[] = {
    v3d_CompEntry<Tree>("tree"),
    v3d_CompEntry<Counter>("counter"),
    v3d_CompEntry<Loner>("loner"),
    v3d_CompEntry<Ticker>("ticker"),
};

v3d_CCompModuleEntry* StateModule(const char* buildTag) {
    // Built at the first call and kept until the program ends, so the environments of all tests in
    // this run are served by the same module object.
    static v3d_CCompTableModule module("stest", kStateActors);
    return module.Admit(buildTag);
}

using StreamWrap = v3d_CCompObjWrap<v3d_CUtilPtr<v3d_CUtilStream>>;

/// Serves the one resource "options.qlm".
class NoResMgr final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        // The answer for an unknown name is a null stream that is already final; both are set
        // first, so the early return below needs no more work.
        stream = nullptr;
        final = true;
        if (!(name == "options.qlm")) return;
        v3d_CUtilPtr<v3d_CUtilMemStream> text = new v3d_CUtilMemStream(nullptr, name, name);
        // The size is counted by hand and must match the text: "log", "0" and "$" with a blank
        // after each make 8 bytes.
        text->Write(8, "log 0 $ ");
        // Writing leaves the position behind the text, at 8; without the step back a reader would
        // start at the end and find nothing.
        text->SetPos(0);
        stream = text;
    }
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}
};

/// A stream that holds a few hundred bytes and then fails the way a full disk does: it reports the
/// write, drops it and is closed from then on.
class FullDisk final : public v3d_CUtilMemStream {
public:
    explicit FullDisk(v3d_CUtilMsgHandler* handler) : v3d_CUtilMemStream(nullptr, "disk", "disk"), m_handler(handler) {}

    bool IsOpen() override { return m_open && v3d_CUtilMemStream::IsOpen(); }
    // Led through WritePartial so that both ways of writing meet the same limit and the same
    // closed state.
    void Write(int size, const void* src) override { WritePartial(size, src); }
    int WritePartial(int size, const void* src) override {
        if (!m_open) return 0;
        // A write that ends exactly at byte 300 still fits. At position 290 a write of 20 would
        // end at 310, so it is dropped whole and none of its bytes are kept.
        if (GetPos() + size > 300) {
            // Closing is what limits the disk to a single report: later writes return at the check
            // above. The test for the failed write relies on finding exactly one code.
            m_open = false;
            v3d_UtilMsgError(m_handler.Get(), v3d_CUtilMsg({"test.disk_full", "[0:]Disk full."}, "disk"));
            return 0;
        }
        return v3d_CUtilMemStream::WritePartial(size, src);
    }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    bool m_open = true;
};

// The inner tree of most tests: a counter (the delegate's target), the members' factory and a pool.
constexpr const char* kTreeParam =
    "children { type \"stest.counter\" param { name \"counter\" } }"
    " { type \"test.member_factory\" param { name \"maker\" } }"
    " { type \"mod_core.pool\" param { name \"sparks\" deleg_name \"sparks_all\" factory \"maker\""
    " appear_cmd \"appear\" pre_produce 1 } }";

class SerializeTest : public ContainerTest {
protected:
    SerializeTest() {
        Inits::count = 0;
        Tree::dones = 0;
        // The module has to be admitted before a saver is made, because the saver creates its
        // child by type name, "stest.tree" by default.
        env->GetFactoryDisp()->Admit(rec.Handler(), "shell", "stest", StateModule, nullptr);
        env->GetFactoryDisp()->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        env->SetResMgr(v3d_CUtilPtr<v3d_CDrvResMgr>(new NoResMgr).Get());
        world = NewMember("world");
        // Registered in the outer scope before any saver exists, since a saver looks up "world"
        // and "notes" by the names in its parameters.
        scope->Register("test", worldEntry, "world", world.Get());
        notes = NewMember("notes");
        scope->Register("test", notesEntry, "notes", notes.Get());
        user = NewMember("user");
    }

    using Options = std::vector<std::pair<std::string, std::string>>;

    /// A state file actor "saver" (delegate "saved") around the tree; each option replaces the key's
    /// default text.
    v3d_CUtilPtr<v3d_CModCoreSerialize> MakeSaver(const Options& options = {}, const char* tree = kTreeParam) {
        // Values are pasted into the parameter text as they stand, so a string needs its own
        // quotes: "\"inner\"" gives the key scope a quoted text, and "\"\"" an empty one.
        std::vector<std::pair<std::string, std::string>> keys = {
            {"scope", "\"inner\""},
            {"local_outside_name", "\"outside\""},
            {"export_name", "\"saver\""},
            {"export_deleg_name", "\"saved\""},
            {"deleg_target", "\"counter\""},
            {"outside_target", "\"world\""},
            {"ident", "\"velmora\""},
            {"notify_target", "\"notes\""},
            {"notify_cmd_delete_pre", "\"del_pre\""},
            {"notify_cmd_delete_post", "\"del_post\""},
            {"notify_cmd_store_pre", "\"store_pre\""},
            {"notify_cmd_store_post", "\"store_post\""},
            {"notify_cmd_load_pre", "\"load_pre\""},
            {"notify_cmd_load_post", "\"load_post\""},
            {"child_type", "\"stest.tree\""},
            {"child_param", std::string("{ ") + tree + " }"},
        };
        for (const auto& [key, value] : options) {
            bool replaced = false;
            for (auto& entry : keys) {
                if (entry.first == key) {
                    entry.second = value;
                    replaced = true;
                }
            }
            // Keys without a default are added at the end. {"ser_version_id", "3"} takes this way,
            // while {"ident", "\"\""} replaces the default in its place.
            if (!replaced) keys.emplace_back(key, value);
        }
        std::string param;
        for (const auto& [key, value] : keys) param += key + " " + value + " ";
        return Create<v3d_CModCoreSerialize>("mod_core.serialize", param);
    }

    /// A counted wrapper of the stream, as the stream commands take it.
    static v3d_CUtilPtr<StreamWrap> Wrap(v3d_CUtilStream* stream) { return new StreamWrap(stream); }

    std::vector<std::string> Notes() {
        std::vector<std::string> heard;
        for (const v3d_CUtilStr& s : notes->heard) heard.emplace_back(s.View());
        // Emptied with every reading, so a call returns what arrived since the last one. Tests
        // also call it just to drop notes they do not want to compare.
        notes->heard.Clear();
        return heard;
    }

    std::vector<std::string> InfoCodes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.infos) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    /// Everything that the tree's stepping changes, read through the saver's scope.
    static std::string Picture(v3d_CModCoreSerialize& saver) {
        std::ostringstream out;
        auto* counter = v3d_CompCast<Counter>(saver.FindChild("counter"));
        auto* pool = v3d_CompCast<v3d_CModCorePool>(saver.FindChild("sparks"));
        // A tree without these actors gives this fixed text and no crash. Two broken trees would
        // compare equal, so tests that compare pictures also search the text for something a whole
        // tree shows.
        if (counter == nullptr || pool == nullptr) return "incomplete";
        out << "frames " << counter->frames << " time " << counter->time << ";";
        v3d_FrmLines lines;
        pool->DumpInfo(lines);
        for (const v3d_CUtilStr& line : lines) out << ' ' << line.View();
        v3d_FrmLines ids;
        pool->GetChildNames(ids);
        for (const v3d_CUtilStr& id : ids) {
            auto* m = v3d_CompCast<Member>(pool->FindChild(id));
            out << " [" << m->GetName().View() << " steps " << m->steps << " heard " << m->heard.GetCount() << "]";
        }
        return out.str();
    }

    /// One frame of play: the pool hands out a member on even frames and the oldest member recycles
    /// itself on every third.
    static void Play(v3d_CModCoreSerialize& saver, int frame) {
        // Looked up again in each frame, because a load replaces the whole tree and a pointer from
        // an earlier frame would belong to the old one.
        auto* pool = v3d_CompCast<v3d_CModCorePool>(saver.FindChild("sparks"));
        if (frame % 2 == 0) {
            if (v3d_FrmActorPtr m = pool->actorCall("", nullptr, "produce")) m->call("", nullptr, "activate");
        }
        if (frame % 3 == 0) {
            if (v3d_CFrmActor* first = pool->FindChild("1")) first->call("", nullptr, "recycle");
        }
        // The tree steps after the pool commands of the frame. A step of 0.25 is exact in binary,
        // so the summed time prints the same in both runs.
        saver.Action(0.25f);
    }

    v3d_CUtilPtr<Member> world;
    v3d_CFrmAdminEntry worldEntry;
    v3d_CUtilPtr<Member> notes;
    v3d_CFrmAdminEntry notesEntry;
    v3d_CUtilPtr<Member> user;
};

TEST_F(SerializeTest, SetUpWiresInnerScopeOutsideTargetAndDelegate) {
    v3d_CUtilPtr<v3d_CModCoreSerialize> saver = MakeSaver();
    ASSERT_TRUE(saver);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    EXPECT_TRUE(saver->IsActive());
    EXPECT_EQ(scope->FindActor("saver"), saver.Get());
    v3d_CFrmActor* saved = scope->FindActor("saved");
    ASSERT_EQ(saved, saver->GetDeleg());
    EXPECT_EQ(saver->GetDeleg()->GetTypeName(), "mod_core.serialize_del");
    EXPECT_EQ(saver->GetDeleg()->GetName(), saver->GetName());
    v3d_CFrmAdmin* inner = saver->GetInnerScope();
    EXPECT_EQ(inner->GetName(), "inner");
    EXPECT_EQ(inner->GetParent(), nullptr);
    EXPECT_EQ(inner->FindActor("outside"), world.Get());
    // "world" is registered in the outer scope, yet a path upwards from the inner scope does not
    // reach it. Actors of the child tree get at the outer world through the name "outside" alone,
    // which keeps a stored tree apart from its surroundings.
    EXPECT_EQ(inner->FindActor("^world"), nullptr) << "the inner scope has no parent";
    EXPECT_EQ(saver->actorCall("", user.Get(), "get_child").Get(), saver->GetChild());

    // The outside reaches the counter through the delegate, and paths go on in the inner scope.
    saver->Action(0.5f);
    // The delegate passes the question on to its target, the counter, which has made one step.
    EXPECT_EQ(saved->intCall("", user.Get(), "frames"), 1);
    EXPECT_EQ(Actor_FindByPath("saver/counter", scope.Get()), saver->FindChild("counter"));
    EXPECT_EQ(Actor_FindByPath("saved/sparks", scope.Get()), saver->FindChild("sparks"));
    EXPECT_EQ(world->heard.GetCount(), 1) << "the child reached the outside target";
    // One run for the tree and one for the counter; the member factory and the pool are not
    // counted.
    EXPECT_EQ(Inits::count, 2);
}

TEST_F(SerializeTest, TreeStoredMidRunIsLoadedWithoutInitAndGoesOnIdentically) {
    TempDir dir;
    const v3d_CUtilStr path(std::string_view(dir.Path("state.sav")));
    v3d_CUtilPtr<v3d_CModCoreSerialize> saver = MakeSaver({{"ser_version_id", "3"}});
    for (int frame = 1; frame <= 5; ++frame) Play(*saver, frame);

    // Only leaves a request, as the empty notes below show. The next Action carries it out before
    // it steps the child, so the file holds a counter with 5 frames although frame 6 is being
    // played.
    saver->callStr("", user.Get(), "store_file", path);
    EXPECT_EQ(Notes(), std::vector<std::string>{});
    Play(*saver, 6);  // the store happens first in this step
    EXPECT_EQ(Notes(), (std::vector<std::string>{"store_pre", "store_post"}));
    ASSERT_TRUE(std::filesystem::exists(path.GetChars()));
    for (int frame = 7; frame <= 12; ++frame) Play(*saver, frame);
    // The result of the uninterrupted run, 12 frames long. It is the measure for the run that
    // starts from the file.
    const std::string played = Picture(*saver);
    const int pings = world->heard.GetCount();
    const int inits = Inits::count;

    rec.infos.clear();
    saver->callStr("", user.Get(), "load_file", path);
    // Frame 6 has to be played again because the file holds the state from before its step. Play's
    // pool commands still reach the old tree, which this Action then replaces; the stored state
    // already includes what those commands did in the first run.
    Play(*saver, 6);
    // The old child is destroyed before the state is read, so the names in the inner scope are
    // free for the loaded actors.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"del_pre", "del_post", "load_pre", "load_post"}));
    EXPECT_EQ(Tree::dones, 1) << "the old child was told it is done";
    for (int frame = 7; frame <= 12; ++frame) Play(*saver, frame);

    EXPECT_EQ(Codes(), std::vector<std::string>{});
    EXPECT_EQ(Inits::count, inits) << "nothing loaded was set up again";
    EXPECT_EQ(Picture(*saver), played);
    // Both pictures could also match as "incomplete"; finding a member's name shows that a pool
    // with members was really compared.
    EXPECT_NE(played.find("member"), std::string::npos) << played;
    // Frames 6 to 12 are played after the load, which makes 7 pings from the restored counter.
    EXPECT_EQ(world->heard.GetCount(), pings + 7) << "the restored counter pings the same outside actor";
    EXPECT_EQ(scope->FindActor("saved")->intCall("", user.Get(), "frames"), 12)
        << "the delegate points at the restored counter";
    EXPECT_EQ(InfoCodes(), (std::vector<std::string>{"mod/core/mod_core_serialize.load_pre",
                                                     "mod/core/mod_core_serialize.load_raw_post",
                                                     "mod/core/mod_core_serialize.load_post"}));
    EXPECT_EQ(rec.infos[0].msg.FormatText(), "user: Loading state from \"" + std::string(path.View()) + "\"...");
}

// A configured tree of core actors: a group holding the options, an event manager with events
// pending at every step, a pool fed every step by a per-step sender, a switch and the counter.
constexpr const char* kConfiguredTree =
    "children"
    " { type \"mod_qlm.data\" param { name \"options\" res \"options.qlm\" } }"
    " { type \"mod_core.evtmgr\" param { name \"events\" extconfig_actor \"options\" extconfig_entry_log \"log\" } }"
    " { type \"stest.counter\" param { name \"counter\" } }"
    " { type \"mod_core.factory\" param { name \"maker\" type \"test.member\" param {} } }"
    " { type \"mod_core.pool\" param { name \"sparks\" deleg_name \"sparks_all\" factory \"maker\""
    "   appear_cmd \"activate\" pre_produce 2 } }"
    " { type \"mod_core.switch\" param { name \"light\" target \"counter\" cmd_on \"on\" cmd_off \"off\" } }"
    " { type \"mod_core.onaction\" param { name \"feed\" target \"sparks\" cmd \"produce\" } }"
    " { type \"stest.ticker\" param {} }";

/// What the configured tree's steps change: the counter, the pending events, the pool's members.
std::string TreePicture(v3d_CModCoreSerialize& saver) {
    std::ostringstream out;
    auto* counter = v3d_CompCast<Counter>(saver.FindChild("counter"));
    auto* events = v3d_CompCast<v3d_CModCoreEvtMgr>(saver.FindChild("events"));
    auto* pool = v3d_CompCast<v3d_CModCorePool>(saver.FindChild("sparks"));
    auto* light = saver.FindChild("light");
    // As in Picture, the fixed text stands for a tree that lacks one of its actors; the searches
    // for "tick" and a recycled member at the end of the test rule it out.
    if (counter == nullptr || events == nullptr || pool == nullptr || light == nullptr) return "incomplete";
    out << "frames " << counter->frames << " heard " << counter->heard.View() << " light "
        << light->intCall("", nullptr, "get_value") << ";";
    v3d_FrmLines lines;
    // The pending events are part of the picture, so a loaded event manager has to hold the same
    // events as the one that was never interrupted.
    events->GetEvtMgr()->Dump(lines, nullptr);
    pool->DumpInfo(lines);
    for (const v3d_CUtilStr& line : lines) out << ' ' << line.View();
    v3d_FrmLines ids;
    pool->GetChildNames(ids);
    for (const v3d_CUtilStr& id : ids) {
        auto* m = v3d_CompCast<Member>(pool->FindChild(id));
        out << " [" << m->GetName().View() << " steps " << m->steps << "]";
    }
    return out.str();
}

TEST_F(SerializeTest, ConfiguredTreeWithEventsAndPoolMembersGoesOnIdenticallyAfterLoading) {
    v3d_CUtilPtr<v3d_CModCoreSerialize> saver = MakeSaver({{"child_type", "\"mod_core.group\""}}, kConfiguredTree);
    ASSERT_TRUE(saver);
    ASSERT_EQ(Codes(), std::vector<std::string>{});
    ASSERT_NE(v3d_CompCast<v3d_CModCoreGroup>(saver->GetChild()), nullptr);
    // Actors are looked up by name in each frame, so the same lambda drives the tree before and
    // after the load. Frames 10 and 15 send through the delegate after the load and show that it
    // reached the restored counter. The toggle in frame 7 comes after the store and therefore has
    // to be repeated in the replay.
    const auto step = [&](int frame) {
        if (frame % 5 == 0) scope->FindActor("saved")->call("", user.Get(), "ignored_by_counter");
        if (frame == 7) saver->FindChild("light")->call("", user.Get(), "toggle_value");
        saver->Action(0.25f);
    };
    for (int frame = 1; frame <= 6; ++frame) step(frame);
    ASSERT_GT(v3d_CompCast<v3d_CModCoreEvtMgr>(saver->FindChild("events"))->GetEvtMgr()->GetEvents().GetCount(), 1)
        << "events are pending when the state is stored";

    v3d_CUtilPtr<ByteStream> stream = new ByteStream(rec.Handler());
    saver->callObj("", user.Get(), "store_perform_stream", Wrap(stream.Get()).Get());
    const int inits = Inits::count;
    for (int frame = 7; frame <= 16; ++frame) step(frame);
    const std::string played = TreePicture(*saver);

    // A perform load is refused while a child exists, so the tree is deleted first, and the Action
    // carries the deletion out. Only then is the stream set back to its start and read.
    saver->call("", user.Get(), "delete");
    saver->Action(0.25f);
    stream->SetPos(0);
    saver->callObj("", user.Get(), "load_perform_stream", Wrap(stream.Get()).Get());
    for (int frame = 7; frame <= 16; ++frame) step(frame);

    EXPECT_EQ(Codes(), std::vector<std::string>{});
    EXPECT_EQ(Inits::count, inits);
    EXPECT_EQ(TreePicture(*saver), played);
    EXPECT_NE(played.find("tick"), std::string::npos) << played;
    EXPECT_NE(played.find("[unknown state]"), std::string::npos) << "a recycled member is part of it: " << played;
}

TEST_F(SerializeTest, BlockLayoutHasHeaderLengthAndCheckedPayload) {
    v3d_CUtilPtr<v3d_CModCoreSerialize> saver = MakeSaver({{"ident", "\"\""}});
    v3d_CUtilPtr<ByteStream> stream = new ByteStream(rec.Handler());
    saver->callObj("", user.Get(), "store_perform_stream", Wrap(stream.Get()).Get());
    const std::vector<std::uint8_t>& bytes = stream->Bytes();
    ASSERT_GT(bytes.size(), 30u);
    // The header is 21 characters and a closing zero. The length 22 is passed to the string on
    // purpose, as it would otherwise stop in front of the zero.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 22), std::string("Vorak3D_Serialization\0", 22));
    std::uint64_t length = 0;
    // Eight bytes follow the header, the highest first: with 1 and 44 in the last two places, the
    // value is 1 * 256 + 44 = 300. The checked part starts at 22 + 8 = 30.
    for (int i = 22; i < 30; ++i) length = length << 8 | bytes[i];
    EXPECT_EQ(length, bytes.size() - 30) << "the length counts the checked part";
    // The checked part: payload bytes behind the block's table, then the big-endian Adler-32.
    v3d_CUtilPtr<ByteStream> payload = new ByteStream(std::span(bytes).subspan(30), rec.Handler());
    v3d_CUtilPtr<v3d_CLibStreamChecked> checked = new v3d_CLibStreamChecked("t", "t", payload.Get(), 4096);
    // The 20 bytes are the build key of 14 characters with its closing zero, one zero for the
    // empty ident and four bytes for the version, which is 0 as no ser_version_id is given.
    std::string head(15 + 1 + 4, '?');
    checked->Read(static_cast<int>(head.size()), head.data());
    EXPECT_EQ(head, std::string("cvsds5o_h82m9b\0\0\0\0\0\0", 20)) << "build key, the empty ident, version 0";

    ASSERT_EQ(InfoCodes(), (std::vector<std::string>{"mod/core/mod_core_serialize.store_pre",
                                                     "mod/core/mod_core_serialize.store_raw_post",
                                                     "mod/core/mod_core_serialize.store_post"}));
    EXPECT_EQ(rec.infos[0].msg.FormatText(), "user: Storing state to \"bytes\"...");
    // The reported count covers the whole block, header and length included, and not just the
    // checked part.
    EXPECT_EQ(rec.infos[2].msg.FormatText(), "user: Stored " + std::to_string(bytes.size()) + " bytes into \"bytes\".");
}

TEST_F(SerializeTest, FailedWriteGivesNoByteCount) {
    v3d_CUtilPtr<v3d_CModCoreSerialize> saver = MakeSaver();
    v3d_CUtilPtr<FullDisk> disk = new FullDisk(rec.Handler());
    saver->callObj("", user.Get(), "store_perform_stream", Wrap(disk.Get()).Get());
    // One code in all: the saver adds no error of its own to the one from the stream. It also does
    // not throw here, unlike a store whose objects are incomplete.
    EXPECT_EQ(Codes(), std::vector<std::string>{"test.disk_full"});
    for (const std::string& code : InfoCodes()) EXPECT_NE(code, "mod/core/mod_core_serialize.store_post");
    EXPECT_EQ(InfoCodes().front(), "mod/core/mod_core_serialize.store_pre");
}

TEST_F(SerializeTest, TwoBlocksInOneStreamAndARefusedLoadSkipsItsBlock) {
    v3d_CUtilPtr<v3d_CModCoreSerialize> saver = MakeSaver();
    v3d_CUtilPtr<ByteStream> stream = new ByteStream(rec.Handler());
    v3d_CUtilPtr<StreamWrap> wrap = Wrap(stream.Get());
    saver->callObj("", user.Get(), "store_perform_stream", wrap.Get());
    const std::int64_t firstEnd = stream->GetPos();
    // The step between the stores makes the blocks differ: the first holds a counter with 0
    // frames, the second one with 1. The frame count at the end tells which block was read.
    saver->Action(0.25f);
    saver->callObj("", user.Get(), "store_perform_stream", wrap.Get());
    EXPECT_EQ(stream->GetPos(), stream->GetSize());

    stream->SetPos(0);
    rec.infos.clear();
    saver->callObj("", user.Get(), "load_perform_stream", wrap.Get());
    ASSERT_EQ(Codes(), std::vector<std::string>{"mod/core/mod_core_serialize.cannot_load_now"});
    EXPECT_EQ(rec.errors[0].msg.FormatText(), saver->GetName() +
                                                  ": Cannot load \"bytes\" requested by \"user\" before "
                                                  "the current child is destroyed.");
    EXPECT_EQ(stream->GetPos(), firstEnd) << "a refused load leaves the stream behind its block";
    EXPECT_EQ(InfoCodes(), std::vector<std::string>{"mod/core/mod_core_serialize.load_pre"})
        << "no byte count for a load that did not happen";

    // The stream is not set back here. The refused load left it at the second block, so the next
    // load continues from there once the child is gone.
    saver->call("", user.Get(), "delete");
    saver->Action(0.25f);
    EXPECT_EQ(saver->GetChild(), nullptr);
    saver->callObj("", user.Get(), "load_perform_stream", wrap.Get());
    EXPECT_EQ(stream->GetPos(), stream->GetSize());
    EXPECT_EQ(saver->FindChild("counter")->intCall("", user.Get(), "frames"), 1) << "the second block was loaded";
    EXPECT_EQ(rec.ErrorCount(), 1);
}

TEST_F(SerializeTest, DeleteRunsTheDestroyStepAtItsAction) {
    struct Case {
        const char* cmd;
        int actionsBefore;
    };
    // The number is how many Actions pass before the one that destroys: none for "delete", one for
    // "delete_delayed". The child must still be there right before that last Action.
    for (const Case c : {Case{"delete", 0}, Case{"delete_delayed", 1}}) {
        SCOPED_TRACE(c.cmd);
        // The saver of the first case ends with the loop body, which frees the names "saver" and
        // "saved" for the second case.
        v3d_CUtilPtr<v3d_CModCoreSerialize> saver = MakeSaver();
        Notes();
        saver->call("", user.Get(), c.cmd);
        for (int i = 0; i < c.actionsBefore; ++i) saver->Action(0.25f);
        EXPECT_NE(saver->GetChild(), nullptr);
        saver->Action(0.25f);
        EXPECT_EQ(saver->GetChild(), nullptr);
        EXPECT_EQ(saver->FindChild("counter"), nullptr);
        EXPECT_EQ(Notes(), (std::vector<std::string>{"del_pre", "del_post"}));
        EXPECT_EQ(scope->FindActor("saved")->intCall("", user.Get(), "frames"), 0) << "the delegate lost its target";
    }
    // One code per case, from asking the delegate for its frames after the deletion; it reports
    // the lost target and answers 0.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"frm/actor/frm_deleg.no_target", "frm/actor/frm_deleg.no_target"}));
}

TEST_F(SerializeTest, DelayedStoreWritesInTheSecondActionBeforeTheChildSteps) {
    TempDir dir;
    const v3d_CUtilStr path(std::string_view(dir.Path("later.sav")));
    v3d_CUtilPtr<v3d_CModCoreSerialize> saver = MakeSaver();
    saver->callStr("", user.Get(), "store_delayed_file", path);
    saver->Action(0.25f);
    EXPECT_FALSE(std::filesystem::exists(path.GetChars()));
    saver->Action(0.25f);
    EXPECT_TRUE(std::filesystem::exists(path.GetChars()));
    // Two steps have been made, but the file was written at the start of the second Action. The
    // counter loaded from it below therefore shows 1 and not 2.
    EXPECT_EQ(saver->FindChild("counter")->intCall("", user.Get(), "frames"), 2);

    // The file holds the state of before the second step.
    v3d_CUtilPtr<v3d_CModCoreSerialize> other =
        MakeSaver({{"export_name", "\"other\""}, {"export_deleg_name", "\"\""}});
    other->call("", user.Get(), "delete");
    other->Action(0.25f);
    other->callStr("", user.Get(), "load_perform_file", path);
    EXPECT_EQ(other->FindChild("counter")->intCall("", user.Get(), "frames"), 1);

    // Drops the notes of the earlier stores, loads and deletions, so the empty list below speaks
    // for the empty file name alone.
    Notes();
    saver->callStr("", user.Get(), "store_file", "");
    saver->Action(0.25f);
    EXPECT_EQ(Notes(), std::vector<std::string>{}) << "an empty name stores nothing";
}

TEST_F(SerializeTest, RefusedBlocksLeaveTheChildAlone) {
    v3d_CUtilPtr<v3d_CModCoreSerialize> writer = MakeSaver({{"ser_version_id", "3"}});
    v3d_CUtilPtr<ByteStream> good = new ByteStream(rec.Handler());
    writer->callObj("", user.Get(), "store_perform_stream", Wrap(good.Get()).Get());
    std::vector<std::uint8_t> longer = good->Bytes();
    // Byte 29 is the last and lowest of the eight length bytes at 22 to 29, so the block now
    // claims one byte more than follows.
    longer[29] += 1;  // one byte more than the stream holds
    std::vector<std::uint8_t> wrongHeader = good->Bytes();
    wrongHeader[3] = 'X';

    struct Case {
        const char* version;
        const char* ident;
        std::vector<std::uint8_t> bytes;
        const char* code;  // "" passes the checks
    };
    // A block of version 3 passes with a reader of version 3 or 4 and is refused by version 2: a
    // reader takes its own version and older ones. The ident has to match in full, and an empty
    // ident in the reader does not stand for any. An empty stream counts as a wrong header.
    const Case cases[] = {
        {"3", "\"velmora\"", good->Bytes(), ""},
        {"4", "\"velmora\"", good->Bytes(), ""},
        {"2", "\"velmora\"", good->Bytes(), "mod/core/mod_core_serialize.load_serversionid"},
        {"3", "\"velmora2\"", good->Bytes(), "mod/core/mod_core_serialize.ident_mismatch"},
        {"3", "\"\"", good->Bytes(), "mod/core/mod_core_serialize.ident_mismatch"},
        {"3", "\"velmora\"", wrongHeader, "mod/core/mod_core_serialize.header_mismatch"},
        {"3", "\"velmora\"", longer, "mod/core/mod_core_serialize.header_mismatch"},
        {"3", "\"velmora\"", {}, "mod/core/mod_core_serialize.header_mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.ident + " " + c.code);
        rec.errors.clear();
        v3d_CUtilPtr<v3d_CModCoreSerialize> reader = MakeSaver({{"ser_version_id", c.version},
                                                                {"ident", c.ident},
                                                                {"export_name", "\"reader\""},
                                                                {"export_deleg_name", "\"\""}});
        reader->Action(0.25f);
        v3d_CFrmActor* child = reader->GetChild();
        v3d_CUtilPtr<ByteStream> stream = new ByteStream(c.bytes, rec.Handler());
        reader->callObj("", user.Get(), "load_perform_stream", Wrap(stream.Get()).Get());
        // The reader still has its child, so even a good block ends in a refusal. The code tells
        // how far it got: cannot_load_now means that header, version and ident were accepted
        // first.
        if (*c.code == 0) {
            EXPECT_EQ(reader->GetChild(), child) << "a perform load never destroys";
            EXPECT_EQ(Codes(), std::vector<std::string>{"mod/core/mod_core_serialize.cannot_load_now"});
        } else {
            EXPECT_EQ(reader->GetChild(), child);
            EXPECT_EQ(Codes(), std::vector<std::string>{c.code});
        }
        Notes();
    }
    // The three version checks name what they found.
    rec.errors.clear();
    v3d_CUtilPtr<v3d_CModCoreSerialize> old =
        MakeSaver({{"ser_version_id", "2"}, {"export_name", "\"old\""}, {"export_deleg_name", "\"\""}});
    old->callObj("", user.Get(), "load_perform_stream", Wrap(new ByteStream(good->Bytes(), rec.Handler())).Get());
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "user: Stream \"bytes\" has serialization version ID 3, but this software only supports version ID 2.");
}

TEST_F(SerializeTest, StoreThatCannotCompleteThrowsAndLeavesNoFile) {
    TempDir dir;
    const v3d_CUtilStr path(std::string_view(dir.Path("broken.sav")));
    // The delegate's target lies outside what the child stores.
    v3d_CUtilPtr<v3d_CModCoreSerialize> saver =
        MakeSaver({{"deleg_target", "\"loner\""}}, "children { type \"stest.loner\" }");
    ASSERT_EQ(saver->GetDeleg()->GetTarget()->GetName(), "loner");
    // The store throws instead of returning a result. Neither the target file nor a temporary one
    // may remain, or a later load could pick up an incomplete state.
    EXPECT_THROW(saver->callStr("", user.Get(), "store_perform_file", path), v3d_CUtilMsg);
    EXPECT_EQ(Codes().back(), "comp/state/comp_ser.write_check_done_report");
    EXPECT_FALSE(std::filesystem::exists(path.GetChars()));
    EXPECT_TRUE(dir.List().empty()) << "no temporary file stays behind";

    // The outside target is gone.
    rec.errors.clear();
    // Frees the exported names before MakeSaver uses them again.
    saver = nullptr;
    v3d_CUtilPtr<v3d_CModCoreSerialize> lost = MakeSaver();
    // The fixture's pointer is what keeps the outside target alive, so this ends it while the
    // saver still refers to it.
    world = nullptr;
    Notes();
    // EXPECT_THROW would check the type of the exception alone; catching it by hand allows a look
    // at its code.
    try {
        lost->callStr("", user.Get(), "store_perform_file", path);
        ADD_FAILURE() << "the store went through";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "comp/state/comp_ser.write_obj_new_null");
    }
    // The exception leaves the store before its end, so the notify target hears the start but not
    // "store_post".
    EXPECT_EQ(Notes(), std::vector<std::string>{"store_pre"});
    EXPECT_FALSE(std::filesystem::exists(path.GetChars()));
}

TEST_F(SerializeTest, MissingFileAndWrongObjectKeepTheChild) {
    v3d_CUtilPtr<v3d_CModCoreSerialize> saver = MakeSaver();
    v3d_CFrmActor* child = saver->GetChild();
    saver->callStr("", user.Get(), "load_file", "/nonexistent/dir/none.sav");
    // The child survives a load from a path that does not exist. The file therefore has to be
    // opened before the old child is destroyed, and a failed opening ends the request.
    saver->Action(0.25f);
    EXPECT_EQ(saver->GetChild(), child);
    ASSERT_EQ(rec.ErrorCount(), 1) << "the file reports the miss";

    rec.errors.clear();
    saver->callStr("", user.Get(), "load_delayed_file", "/nonexistent/dir/none.sav");
    saver->callObj("", user.Get(), "load_perform_stream", NewMember("not a stream").Get());
    EXPECT_EQ(Codes(), std::vector<std::string>{"comp/core/comp_obj.factory.wrong_type"});
    saver->Action(0.25f);
    saver->Action(0.25f);
    EXPECT_EQ(rec.ErrorCount(), 1) << "the step cleared the pending request";
    EXPECT_EQ(saver->GetChild(), child);
}

TEST_F(SerializeTest, StoredSaverInsideALargerTreeComesBack) {
    v3d_CUtilPtr<v3d_CModCoreSerialize> saver = MakeSaver({{"ser_version_id", "7"}});
    saver->Action(0.25f);
    // Left pending on purpose, so that the stored saver carries an open request with it.
    saver->callStr("", user.Get(), "store_delayed_file", "later.sav");
    v3d_CUtilPtr<v3d_CModCoreSerialize> back;
    RoundTrip(
        [&](v3d_CCompSerCtx& ctx) {
            // The saver refers to "notes" as its notify target, so that actor is written along
            // with it. The reading side has to take both in the same order, even though it does
            // not keep the second result.
            v3d_FrmSerWriteActor(ctx, "store", saver.Get(), true);
            v3d_FrmSerWriteActor(ctx, "store", notes.Get(), true);
        },
        [&](v3d_CCompSerCtx& ctx) {
            back = v3d_CompCast<v3d_CModCoreSerialize>(v3d_FrmSerReadActor(ctx, "load"));
            v3d_FrmSerReadActor(ctx, "load");
        },
        [&] { saver = nullptr; }, world.Get());
    ASSERT_TRUE(back);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    EXPECT_EQ(scope->FindActor("saver"), back.Get());
    EXPECT_EQ(scope->FindActor("saved"), back->GetDeleg());
    EXPECT_EQ(back->GetDeleg()->GetTypeName(), "mod_core.serialize_del");
    EXPECT_EQ(back->GetInnerScope()->FindActor("outside"), world.Get());
    EXPECT_EQ(back->FindChild("counter")->intCall("", user.Get(), "frames"), 1);
    EXPECT_EQ(scope->FindActor("saved")->intCall("", user.Get(), "frames"), 1);
    // One Action and no more: a second would carry out the store and write to the relative path.
    back->Action(0.25f);  // the pending delayed store counts down
    EXPECT_FALSE(std::filesystem::exists("later.sav"));
}

TEST_F(SerializeTest, DamagedStateEndsInReportsOrAThrownMessage) {
    v3d_CUtilPtr<v3d_CModCoreSerialize> writer = MakeSaver();
    for (int frame = 1; frame <= 5; ++frame) Play(*writer, frame);
    v3d_CUtilPtr<ByteStream> good = new ByteStream(rec.Handler());
    writer->callObj("", user.Get(), "store_perform_stream", Wrap(good.Get()).Get());
    // The component state without its checksums, so that damage reaches the state reader itself.
    v3d_CUtilPtr<ByteStream> raw = new ByteStream(rec.Handler());
    writer->StoreRaw(raw.Get(), "raw");
    writer = nullptr;

    v3d_CUtilPtr<v3d_CModCoreSerialize> reader =
        MakeSaver({{"export_name", "\"reader\""}, {"export_deleg_name", "\"\""}});
    reader->call("", user.Get(), "delete");
    reader->Action(0.25f);
    const auto read = [&](std::span<const std::uint8_t> bytes) {
        rec.errors.clear();
        rec.infos.clear();
        // A block read by the round before may have loaded in spite of its damage. A load is
        // refused while a child exists, so without this the following blocks would not be read at
        // all.
        if (reader->GetChild() != nullptr) reader->DestroyChild();
        v3d_CUtilPtr<ByteStream> stream = new ByteStream(bytes, rec.Handler());
        reader->LoadStream(stream.Get(), "mutant", false);
        // State that was loaded despite damage is stepped once, so that wrong values have a chance
        // to show in the actors and not just in the reader.
        reader->Action(0.25f);
    };
    const MutationReport mutated = RunMutations(good->Bytes(), 2161, 600, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    // A run in which no block was refused by an exception would prove little; this shows that the
    // changes did reach the checks.
    EXPECT_GT(mutated.thrown, 0);
    const MutationReport truncated = RunTruncations(good->Bytes(), read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();

    // Works on the state from StoreRaw, which has no checksums that would stop a changed byte
    // early. The step follows only if LoadRaw answers that it succeeded.
    const auto readRaw = [&](std::span<const std::uint8_t> bytes) {
        rec.errors.clear();
        rec.infos.clear();
        if (reader->GetChild() != nullptr) reader->DestroyChild();
        v3d_CUtilPtr<ByteStream> stream = new ByteStream(bytes, rec.Handler());
        if (reader->LoadRaw(stream.Get(), "mutant", false)) reader->Action(0.25f);
    };
    const MutationReport damaged = RunMutations(raw->Bytes(), 2162, 2000, readRaw);
    EXPECT_TRUE(damaged.failures.empty()) << damaged.Summary();
    EXPECT_GT(damaged.thrown, 0);
    // Cutting the state at its end tests another path than changed bytes: the reader runs out of
    // input in the middle of an object.
    const MutationReport cut = RunTruncations(raw->Bytes(), readRaw);
    EXPECT_TRUE(cut.failures.empty()) << cut.Summary();
}

}  // namespace
