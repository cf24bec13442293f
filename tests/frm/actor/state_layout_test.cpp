// The bytes that the framework's storable parts write: a state file holds them, so their order and
// framing are a format, spelt out here byte by byte rather than only read back by the same code.
#include <cstdint>
#include <string_view>
#include <vector>

#include "comp/state/ser_ctx_write.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/bag.h"
#include "frm/actor/deleg.h"
#include "frm/actor/evt_mgr.h"
#include "frm/actor/frm_fixture.h"
#include "util/stream/mem_stream.h"

namespace {

// A delegate that owns a scope with its name record, an event manager and a signal.
class Holder : public v3d_CFrmDeleg {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        SerializeBase(ctx, info);
        v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_events, m_sig);
    }

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmEvtMgr> m_events;
    v3d_CFrmEvtSig m_sig;
};

class Box : public v3d_CFrmActorMgrBag {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override { SerializeBase(ctx, info); }
};

class Plain : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override { SerializeBase(ctx, info); }
};

class Expect {
public:
    Expect& U8(std::uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    Expect& U32(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) U8(static_cast<std::uint8_t>(v >> shift));
        return *this;
    }
    Expect& NewStr(std::uint32_t id, std::string_view text) {
        U8(0xC0).U32(id);
        for (const char c : text) U8(static_cast<std::uint8_t>(c));
        return U8(0);
    }
    Expect& OldStr(std::uint32_t id) { return U8(0xC0).U32(id); }
    Expect& ObjRef(std::uint32_t id) { return U8(0xC5).U32(id).U8(0xB0).U8(0xC6); }
    Expect& SubRef(std::uint32_t id) { return U8(0xC3).U32(id).U8(0xB0).U8(0xC4); }

    std::vector<std::uint8_t> bytes;
};

class FrmStateLayoutTest : public FrmTest {};

TEST_F(FrmStateLayoutTest, ActorsScopesRecordsManagersEventsAndSignalsKeepTheirByteOrder) {
    const v3d_CUtilStr key = v3d_CompBuildKey;
    v3d_CUtilPtr<v3d_CFrmAdmin> room = new v3d_CFrmAdmin;
    room->SetEnv(env.Get());
    room->SetName("room");

    v3d_CUtilPtr<Box> box = new Box;
    box->SetCompType("t.box", key);
    box->SetEnv(env.Get());
    box->SetName("box");
    v3d_CUtilPtr<v3d_CFrmActorMgr> mgr = new v3d_CFrmActorMgr;
    mgr->SetEnv(env.Get());
    box->SetActorMgr(mgr.Get());
    v3d_CUtilPtr<Plain> member = new Plain;
    member->SetCompType("t.plain", key);
    member->SetEnv(env.Get());
    member->SetName("m");
    member->SetActorState(v3d_FrmActorState::Active);
    box->InsertActor("fill", member.Get());

    v3d_CUtilPtr<Holder> holder = new Holder;
    holder->SetCompType("t.holder", key);
    holder->SetEnv(env.Get());
    holder->SetName("holder");
    holder->SetActorState(v3d_FrmActorState::Active);
    holder->SetTarget(box.Get());
    holder->SetQuietNoTarget(true);
    holder->m_scope = room;
    room->Register("cfg", holder->m_entry, "h", holder.Get());
    holder->m_events = new v3d_CFrmEvtMgr;
    holder->m_events->SetEnv(env.Get());
    holder->m_events->SetName("ev");
    holder->m_events->InsertEvent(0.5f, box.Get(), "i", nullptr, "go");
    holder->m_events->RegisterSig(holder->m_sig, box.Get(), "i", holder.Get(), "ring");

    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "state", "state");
    {
        v3d_CCompSerCtxWrite ctx(rec.Handler(), "store", 1, stream.Get());
        v3d_CompSerKnownObj(ctx, "store", env.Get());
        v3d_FrmSerWriteActor(ctx, "store", holder.Get(), true);
        v3d_FrmSerWriteActor(ctx, "store", box.Get(), true);
        ctx.CheckDone();
    }
    ASSERT_EQ(rec.ErrorCount(), 0);

    Expect e;
    e.U32(1);  // the environment, known to both sides
    // The holder: object element with its type strings and content.
    e.U8(0xC5).U32(2).NewStr(1, "t.holder").NewStr(2, key.View()).U8(0xB1);
    e.U32(1).NewStr(3, "holder").U32(1);  // actor base: environment, name, state
    // Delegate part: the target (weak, first seen here), the local target (none), enabled, quiet.
    e.U8(0xC5).U32(3).NewStr(4, "t.box").OldStr(2).U8(0xB0).U8(0xC6);
    e.ObjRef(0).U8(1).U8(1);
    // The scope, strong: environment, name, parent (none).
    e.U8(0xC3).U32(4).U8(0xB1).U32(1).NewStr(5, "room").SubRef(0).U8(0xC4);
    // The name record: name, actor (weak), scope (weak).
    e.NewStr(6, "h").ObjRef(2).SubRef(4);
    // The event manager, strong: environment, name, trace, one event (delay, target, info, sender, command).
    e.U8(0xC3).U32(5).U8(0xB1).U32(1).NewStr(7, "ev").U8(0).U32(1);
    e.U32(0x3F000000).ObjRef(3).NewStr(8, "i").ObjRef(0).NewStr(9, "go").U8(0xC4);
    // The signal: its manager (content already written), target, info, sender, command.
    e.SubRef(5).ObjRef(3).OldStr(8).ObjRef(2).NewStr(10, "ring");
    e.U8(0xC6);
    // The box: known by now, so no type strings; actor base, then its manager as a strong sub-object
    // with environment, active flag, member count and each member strong.
    e.U8(0xC5).U32(3).U8(0xB1).U32(1).NewStr(11, "box").U32(0);
    e.U8(0xC3).U32(6).U8(0xB1).U32(1).U8(0).U32(1);
    e.U8(0xC5).U32(7).NewStr(12, "t.plain").OldStr(2).U8(0xB1).U32(1).NewStr(13, "m").U32(1).U8(0xC6);
    e.U8(0xC4).U8(0xC6);

    std::vector<std::uint8_t> written(static_cast<std::size_t>(stream->GetSize()));
    stream->SetPos(0);
    stream->Read(static_cast<int>(written.size()), written.data());
    EXPECT_EQ(written, e.bytes);
}

}  // namespace
