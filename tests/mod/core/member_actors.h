// What the container tests share: members that count what happens to them and set their own state
// on command, a factory actor that makes such members, and an environment whose reports are recorded,
// with the core module and these test actors admitted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/actor.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "mod/core/bag.h"
#include "mod/core/module.h"
#include "mod/core/pool.h"
#include "mod/core/serialize.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

// Counts constructions and destructions of Member over the whole process, so ContainerTest resets
// it for each test. Being in an unnamed namespace, each source file that includes this header has
// counters of its own.
struct MemberLives {
    static inline int made = 0;
    static inline int destroyed = 0;
    static void Reset() { made = destroyed = 0; }
};

/// Counts its steps, tear-downs and the commands it hears; "recycle", "destroy", "activate" and
/// "deactivate" set its own state.
class Member : public v3d_CFrmActor {
public:
    Member() { ++MemberLives::made; }
    ~Member() override { ++MemberLives::destroyed; }

    // One statement serves both writing and reading, so the field order is the stored format.
    // Steps and heard commands survive a round trip; `dones`, `activations`, `lastInfo` and
    // `lastSender` start from their defaults in a loaded member.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), steps, heard);
    }
    void DoneActor() override { ++dones; }
    void Action(float) override { ++steps; }
    void SetActive(bool active) override { activations.push_back(active); }
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        // Logged before the command is looked at, so a command with no effect on the state, such
        // as "appear", is still counted. The base class is not called for it.
        heard.PushBack(v3d_CUtilStr(cmd.GetChars()));
        if (cmd == "recycle") SetActorState(v3d_FrmActorState::Recycle);
        if (cmd == "destroy") SetActorState(v3d_FrmActorState::Destroy);
        if (cmd == "activate") SetActorState(v3d_FrmActorState::Active);
        if (cmd == "deactivate") SetActorState(v3d_FrmActorState::Deactive);
        lastInfo = info;
        lastSender = sender;
    }

    int steps = 0;
    int dones = 0;
    v3d_CUtilArray<v3d_CUtilStr> heard;
    std::vector<bool> activations;
    v3d_CUtilStr lastInfo;
    // Kept only to compare with an expected sender; it holds no reference and may outlive the
    // actor it points to.
    v3d_CFrmActor* lastSender = nullptr;
};

/// Registers under "name"; answers actorCallAdmin "create" with a new member named "member <n>",
/// remembering the scope it was given. Stores its registration and its count.
class MemberFactory : public v3d_CFrmActor {
public:
    // The scopes list is left out, so a loaded factory starts with it empty.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), entry, made);
    }
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name();
        cfg.Finish();
        cfg.Register(entry);
    }
    v3d_FrmActorPtr actorCallAdmin(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                   v3d_CFrmAdmin* adm) override {
        // Other commands are left to the base class.
        if (!(cmd == "create")) return v3d_CFrmActor::actorCallAdmin(info, sender, cmd, adm);
        v3d_CUtilPtr<Member> member = new Member;
        // The member is made with `new`, not through the dispatcher, so its type name, build key
        // and environment are set by hand. The type name must match the module and table entry
        // below, "test" plus "member", for a stored member to be created again on loading.
        member->SetCompType("test.member", v3d_CompBuildKey);
        member->SetEnv(GetEnv());
        // The count goes up before it is used, so the first member is "member 1".
        member->SetName(v3d_CUtilStr(std::string_view("member " + std::to_string(++made))));
        scopes.push_back(adm);
        return member;
    }

    v3d_CFrmAdminEntry entry;
    // Members made by this one factory, unlike MemberLives::made, which also counts those from
    // NewMember and from loading.
    int made = 0;
    std::vector<v3d_CFrmAdmin*> scopes;
};

// Names stand without the module prefix; the module "test" below turns "member" into
// "test.member".
constexpr v3d_CompTableEntry kMemberActors[] = {
    v3d_CompEntry<Member>("member"),
    v3d_CompEntry<MemberFactory>("member_factory"),
};

v3d_CCompModuleEntry* MemberModule(const char* buildTag) {
    // Static, so the module is built on the first call and outlives the fixtures that use it.
    static v3d_CCompTableModule module("test", kMemberActors);
    return module.Admit(buildTag);
}

// Turns configuration text into a chunk by way of a memory stream. The outcome of the load is not
// checked, so the text must be well formed.
v3d_CUtilQlmChunkPtr ParseParam(std::string_view text) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg.qlm", "cfg.qlm");
    stream->Write(static_cast<int>(text.size()), text.data());
    // Writing leaves the position at the end; without going back to 0 the reader would find
    // nothing.
    stream->SetPos(0);
    int encoding = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmTextLoadChunk(nullptr, {}, stream.Get(), true, encoding, chunk);
    return chunk;
}

// Builds a fresh environment, dispatcher and scope for each test. The message handler is set
// first, so that reports from admitting the modules are recorded too.
class ContainerTest : public ::testing::Test {
protected:
    ContainerTest() {
        MemberLives::Reset();
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "mod_core", v3d_ModCoreEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "test", MemberModule, nullptr);
        // `disp` is local to the constructor; later code reaches the dispatcher through the
        // environment.
        env->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("level");
    }

    // Every actor made here gets the info "cfg.qlm|1,1", whatever its `name` field says, and that
    // text shows up as its name in dumps. The parsed chunk is a temporary that lives until
    // creation has finished.
    template <class T>
    v3d_CUtilPtr<T> Create(const char* type, std::string_view param) {
        return v3d_CompCast<T>(
            v3d_FrmCreateActor(env.Get(), "cfg.qlm|1,1", type, scope.Get(), ParseParam(param).Get()));
    }

    // A member that no factory made and that is registered in no scope; the caller holds the only
    // reference.
    v3d_CUtilPtr<Member> NewMember(const char* name) {
        v3d_CUtilPtr<Member> member = new Member;
        member->SetCompType("test.member", v3d_CompBuildKey);
        member->SetEnv(env.Get());
        member->SetName(name);
        return member;
    }

    std::vector<std::string> Names(v3d_CFrmActor* container) {
        v3d_FrmLines lines;
        container->GetChildNames(lines);
        std::vector<std::string> names;
        for (const v3d_CUtilStr& line : lines) names.emplace_back(line.View());
        return names;
    }

    // Codes in the order reported since the test began or the errors were last cleared.
    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    /// Writes the objects with the environment, the scope and alsoKnown known to both sides, then reads them back
    /// from the same bytes after the originals have gone.
    void RoundTrip(const std::function<void(v3d_CCompSerCtx&)>& write,
                   const std::function<void(v3d_CCompSerCtx&)>& read, const std::function<void()>& between,
                   v3d_CCompObj* alsoKnown = nullptr) {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "state", "state");
        {
            // The inner block ends the write context before the originals are dropped and reading
            // begins.
            v3d_CCompSerCtxWrite ctx(rec.Handler(), "store", 0, stream.Get());
            // Known objects are not written out but matched up on loading, so both sides must name
            // the same ones in the same order: environment, scope, then `alsoKnown` if given.
            v3d_CompSerKnownObj(ctx, "store", env.Get());
            v3d_CompSerKnownObj(ctx, "store", scope.Get());
            if (alsoKnown != nullptr) v3d_CompSerKnownObj(ctx, "store", alsoKnown);
            write(ctx);
            ctx.CheckDone();
        }
        // Here the caller lets go of the originals, so that loaded objects can register in the
        // same scope under the same names.
        between();
        stream->SetPos(0);
        v3d_CCompSerCtxRead ctx(rec.Handler(), "load", 0, stream.Get(), &env->GetStrPool(), env->GetFactoryDisp());
        v3d_CompSerKnownObj(ctx, "load", env.Get());
        v3d_CompSerKnownObj(ctx, "load", scope.Get());
        if (alsoKnown != nullptr) v3d_CompSerKnownObj(ctx, "load", alsoKnown);
        read(ctx);
    }

    // Declared first and so destroyed last: the environment holds a handler into the recorder,
    // which must outlive it.
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
};

}  // namespace
