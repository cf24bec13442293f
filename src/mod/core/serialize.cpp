#include "mod/core/serialize.h"

#include "comp/core/factory.h"
#include "comp/state/ser_ctx_read.h"
#include "comp/state/ser_ctx_write.h"
#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "util/base/number_text.h"
#include "util/stream/cached_file.h"
#include "util/stream/checked_stream.h"
#include "util/stream/file_stream.h"
#include "util/stream/offset_stream.h"
#include "util/stream/stream_str.h"
#include "util/stream/stream_value.h"
#include "util/stream/sub_stream.h"

namespace {

constexpr v3d_UtilMsgDef kStorePre{"mod/core/mod_core_serialize.store_pre", "[0:]Storing state to \"[1]\"..."};
constexpr v3d_UtilMsgDef kStorePost{"mod/core/mod_core_serialize.store_post", "[0:]Stored [2] bytes into \"[1]\"."};
constexpr v3d_UtilMsgDef kStoreRawPost{"mod/core/mod_core_serialize.store_raw_post",
                                       "[0:]Stored [2] objects into \"[1]\"."};
constexpr v3d_UtilMsgDef kHeaderMismatch{
    "mod/core/mod_core_serialize.header_mismatch",
    "[0:]Stream \"[1]\" is no valid Vorak 3D serialization file. It has a wrong header. "};
constexpr v3d_UtilMsgDef kVersionMismatch{"mod/core/mod_core_serialize.version_mismatch",
                                          "[0:]Stream \"[1]\" has version \"[2]\", but needs \"[3]\"."};
constexpr v3d_UtilMsgDef kIdentMismatch{"mod/core/mod_core_serialize.ident_mismatch",
                                        "[0:]Stream \"[1]\" has identification\"[2]\", but needs \"[3]\"."};
constexpr v3d_UtilMsgDef kTooNew{
    "mod/core/mod_core_serialize.load_serversionid",
    "[0:]Stream \"[1]\" has serialization version ID [2], but this software only supports version ID [3]."};
constexpr v3d_UtilMsgDef kLoadPre{"mod/core/mod_core_serialize.load_pre", "[0:]Loading state from \"[1]\"..."};
constexpr v3d_UtilMsgDef kCannotLoadNow{
    "mod/core/mod_core_serialize.cannot_load_now",
    "[0:]Cannot load \"[1]\" requested by \"[2]\" before the current child is destroyed."};
constexpr v3d_UtilMsgDef kLoadPost{"mod/core/mod_core_serialize.load_post", "[0:]Loaded [2] bytes from \"[1]\"."};
constexpr v3d_UtilMsgDef kLoadRawPost{"mod/core/mod_core_serialize.load_raw_post",
                                      "[0:]Loaded [2] objects from \"[1]\"."};

constexpr int kBlockSize = 4096;
constexpr int kStoreFlags = v3d_UtilFileFlag::Output;
constexpr int kLoadFlags = v3d_UtilFileFlag::Read | v3d_UtilFileFlag::ShareRead;

// The configuration keys of the notifications, in the order of the configuration and of `Note`.
constexpr const char* kNoteKeys[] = {"notify_cmd_delete_pre", "notify_cmd_delete_post", "notify_cmd_store_pre",
                                     "notify_cmd_store_post", "notify_cmd_load_pre",    "notify_cmd_load_post"};

using StreamWrap = v3d_CCompObjWrap<v3d_CUtilPtr<v3d_CUtilStream>>;

v3d_CUtilStr Decimal(std::int64_t value) {
    return v3d_UtilInt64ToStr(value);
}

}  // namespace

v3d_CModCoreSerialize::v3d_CModCoreSerialize() noexcept = default;

v3d_CModCoreSerialize::~v3d_CModCoreSerialize() = default;

void v3d_CModCoreSerialize::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    const v3d_CUtilStr& name = GetName();
    v3d_CompSer(ctx, name, m_scope, m_outsideEntry, m_ownEntry, m_delegEntry);
    v3d_CompSerSubObj(ctx, name, m_deleg, true, [this] {
        v3d_CUtilPtr<v3d_CModCoreSerializeDel> deleg = new v3d_CModCoreSerializeDel;
        deleg->SetCompType(GetTypeName() + "_del", GetTypeVersion());
        return deleg;
    });
    v3d_CompSer(ctx, name, m_delegTarget, m_outsideTarget, m_child, m_ident, m_serVersionId, m_notifyTarget);
    for (v3d_CUtilStr& cmd : m_notifyCmds) v3d_CompSer(ctx, name, cmd);
    v3d_CompSer(ctx, name, m_storeRequested, m_loadRequested, m_fileName, m_requester, m_delay);
}

void v3d_CModCoreSerialize::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr scopeName;
    v3d_CUtilStr localOutsideName;
    v3d_CUtilStr exportName;
    v3d_CUtilStr exportDelegName;
    bool ignoreNoTarget = false;
    v3d_CUtilStr delegTargetName;
    v3d_CUtilStr outsideTargetName;
    v3d_CUtilStr notifyTargetName;
    bool activateNow = true;
    v3d_CUtilStr childType;
    v3d_CUtilStr childTypeInfo;
    v3d_CUtilQlmChunkPtr childParam;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Require("scope", scopeName)
        .Require("local_outside_name", localOutsideName)
        .Require("export_name", exportName)
        .Get("export_deleg_name", exportDelegName)
        .Get("ignore_no_target", ignoreNoTarget, false)
        .Require("deleg_target", delegTargetName)
        .Require("outside_target", outsideTargetName)
        .Require("ident", m_ident)
        .Get("ser_version_id", m_serVersionId, 0)
        .Require("notify_target", notifyTargetName);
    for (int i = 0; i < kNoteCount; ++i) cfg.Require(kNoteKeys[i], m_notifyCmds[i]);
    cfg.Get("activate_now", activateNow, true);
    cfg.ExtractStr(childType, childTypeInfo, "child_type", true, {});
    cfg.Require("child_param", childParam).Finish();

    m_scope = new v3d_CFrmAdmin;
    m_scope->SetEnv(GetEnv());
    m_scope->SetName(scopeName);

    v3d_CFrmActor* outside = v3d_FrmFindActorReq(scope, GetName(), outsideTargetName);
    m_outsideTarget = outside;
    m_scope->Register(GetName(), m_outsideEntry, localOutsideName, outside);
    if (scope != nullptr) scope->Register(GetName(), m_ownEntry, exportName, this);

    m_deleg = new v3d_CModCoreSerializeDel;
    m_deleg->SetCompType(GetEnv() != nullptr ? GetEnv()->GetShared(GetTypeName() + "_del") : GetTypeName() + "_del",
                         GetTypeVersion());
    m_deleg->SetName(GetName());
    m_deleg->SetEnv(GetEnv());
    m_deleg->SetQuietNoTarget(ignoreNoTarget);
    m_deleg->SetLocalTarget(this);
    if (scope != nullptr) scope->Register(GetName(), m_delegEntry, exportDelegName, m_deleg.Get());

    m_notifyTarget = v3d_FrmFindActorReq(scope, GetName(), notifyTargetName);

    m_loadRequested = false;
    m_child = v3d_FrmCreateActor(GetEnv(), childTypeInfo, childType, m_scope.Get(), childParam.Get());

    m_delegTarget = m_scope->FindActorReq(GetName(), delegTargetName);
    m_deleg->SetTarget(m_delegTarget.Get());

    if (activateNow) SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModCoreSerialize::DoneActor() {
    if (const v3d_FrmActorPtr child = m_child) child->DoneActor();
}

void v3d_CModCoreSerialize::DumpInfo(v3d_FrmLines& lines) {
    if (m_scope) m_scope->DumpInfo(lines);
}

void v3d_CModCoreSerialize::GetChildNames(v3d_FrmLines& lines) {
    if (m_scope) m_scope->GetNames(lines);
}

v3d_CFrmActor* v3d_CModCoreSerialize::FindChild(const v3d_CUtilStr& name) {
    return m_scope ? m_scope->FindActor(name) : nullptr;
}

void v3d_CModCoreSerialize::Action(float frameTime) {
    if (m_delay > 0) {
        --m_delay;
    } else {
        // The steps clear the request, so what they need is taken first.
        const v3d_CUtilStr fileName = m_fileName;
        const v3d_CUtilStr requester = m_requester;
        const bool load = m_loadRequested;
        if (m_storeRequested) StoreFile(fileName, requester);
        if (load) LoadFile(fileName, requester, true);
        m_storeRequested = false;
        m_loadRequested = false;
    }
    if (const v3d_FrmActorPtr child = m_child) child->Action(frameTime);
}

void v3d_CModCoreSerialize::SetActive(bool active) {
    if (const v3d_FrmActorPtr child = m_child) child->SetActive(active);
}

v3d_FrmActorPtr v3d_CModCoreSerialize::actorCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCoreSerialize;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"get_child", [](Self& self, v3d_FrmCaller) -> v3d_FrmActorPtr { return self.m_child; }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModCoreSerialize::call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCoreSerialize;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"delete", [](Self& self, v3d_FrmCaller c) { self.Request(false, true, {}, c.sender, 0); }},
        {"delete_delayed", [](Self& self, v3d_FrmCaller c) { self.Request(false, true, {}, c.sender, 1); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModCoreSerialize::callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                    const v3d_CUtilStr& param) {
    using Self = v3d_CModCoreSerialize;
    using Text = const v3d_CUtilStr&;
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"store_file", [](Self& self, v3d_FrmCaller c, Text file) { self.Request(true, false, file, c.sender, 0); }},
        {"store_delayed_file",
         [](Self& self, v3d_FrmCaller c, Text file) { self.Request(true, false, file, c.sender, 1); }},
        {"load_file", [](Self& self, v3d_FrmCaller c, Text file) { self.Request(false, true, file, c.sender, 0); }},
        {"load_delayed_file",
         [](Self& self, v3d_FrmCaller c, Text file) { self.Request(false, true, file, c.sender, 1); }},
        {"store_perform_file",
         [](Self& self, v3d_FrmCaller c, Text file) { self.StoreFile(file, v3d_FrmGetActorName(c.sender)); }},
        {"load_perform_file",
         [](Self& self, v3d_FrmCaller c, Text file) { self.LoadFile(file, v3d_FrmGetActorName(c.sender), false); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModCoreSerialize::callObj(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                    v3d_CCompObj* param) {
    using Self = v3d_CModCoreSerialize;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"store_perform_stream",
         [](Self& self, v3d_FrmCaller c, v3d_CCompObj* stream) { self.PerformStream(true, c.sender, stream); }},
        {"load_perform_stream",
         [](Self& self, v3d_FrmCaller c, v3d_CCompObj* stream) { self.PerformStream(false, c.sender, stream); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

void v3d_CModCoreSerialize::PerformStream(bool store, v3d_CFrmActor* sender, v3d_CCompObj* param) {
    const v3d_CUtilStr requester = v3d_FrmGetActorName(sender);
    const StreamWrap* wrap = v3d_CompObjCast<StreamWrap>(GetMsgHandler(), requester, param);
    const v3d_CUtilPtr<v3d_CUtilStream> stream = wrap != nullptr ? wrap->m_Value : nullptr;
    if (store) {
        StoreStream(stream.Get(), requester);
    } else {
        LoadStream(stream.Get(), requester, false);
    }
}

void v3d_CModCoreSerialize::Request(bool store, bool load, const v3d_CUtilStr& fileName, v3d_CFrmActor* sender,
                                    int delay) {
    m_storeRequested = store;
    m_loadRequested = load;
    m_fileName = fileName;
    m_requester = v3d_FrmGetActorName(sender);
    m_delay = delay;
}

void v3d_CModCoreSerialize::ClearRequests() noexcept {
    m_storeRequested = false;
    m_loadRequested = false;
    m_delay = 0;
}

void v3d_CModCoreSerialize::Notify(Note note) {
    const v3d_CUtilStr& cmd = m_notifyCmds[static_cast<int>(note)];
    v3d_CFrmActor* target = m_notifyTarget.Get();
    if (target == nullptr || cmd.IsEmpty()) return;
    const v3d_CFrmActorHold hold(target);
    const v3d_CUtilStr command = cmd;  // borrowed by the call, which may let go of this actor
    target->call(GetName(), this, command);
}

void v3d_CModCoreSerialize::StoreFile(const v3d_CUtilStr& fileName, const v3d_CUtilStr& requester) {
    if (fileName.IsEmpty()) return;
    const v3d_CUtilPtr<v3d_CUtilCachedVolatileFile> file =
        new v3d_CUtilCachedVolatileFile(GetMsgHandler(), requester, {}, fileName, kStoreFlags);
    if (file->IsOpen()) StoreStream(file.Get(), requester);
    file->Close();
}

void v3d_CModCoreSerialize::LoadFile(const v3d_CUtilStr& fileName, const v3d_CUtilStr& requester, bool destroyFirst) {
    if (fileName.IsEmpty()) {
        // A load of nothing after the destroy step is how "delete" removes the child.
        if (destroyFirst) DestroyChild();
        return;
    }
    const v3d_CUtilPtr<v3d_CUtilCachedFile> file =
        new v3d_CUtilCachedFile(GetMsgHandler(), requester, {}, fileName, kLoadFlags);
    if (file->IsOpen()) LoadStream(file.Get(), requester, destroyFirst);
    file->Close();
}

void v3d_CModCoreSerialize::StoreStream(v3d_CUtilStream* stream, const v3d_CUtilStr& requester) {
    ClearRequests();
    if (stream == nullptr || !stream->IsOpen()) return;
    const v3d_CUtilStr streamName = stream->GetName();
    ReportInfo(kStorePre, requester, streamName);

    const std::int64_t p0 = stream->GetPos();
    v3d_UtilStreamWriteStrZ(stream, kHeader);
    const std::int64_t p1 = stream->GetPos();
    v3d_UtilStreamWriteU64BE(*stream, 0);
    const std::int64_t p2 = stream->GetPos();

    const v3d_CUtilPtr<v3d_CUtilOffsetStream> block = new v3d_CUtilOffsetStream(stream, streamName, p2);
    const v3d_CUtilPtr<v3d_CLibStreamChecked> checked =
        new v3d_CLibStreamChecked(requester, streamName, block.Get(), kBlockSize);
    v3d_UtilStreamWriteStrZ(checked.Get(), v3d_CompBuildKey);
    v3d_UtilStreamWriteStrZ(checked.Get(), m_ident);
    v3d_UtilStreamWriteU32BE(*checked, static_cast<std::uint32_t>(m_serVersionId));
    StoreRaw(checked.Get(), requester);
    checked->StoreBlock();
    const bool written = checked->IsOpen();

    const std::int64_t p3 = stream->GetPos();
    const std::int64_t length = block->GetSize();
    stream->SetPos(p1);
    v3d_UtilStreamWriteU64BE(*stream, static_cast<std::uint64_t>(length));
    stream->SetPos(p3);
    // A stream that failed on the way has reported it and closed itself.
    if (written && stream->IsOpen()) ReportInfo(kStorePost, requester, streamName, Decimal(p3 - p0));
}

void v3d_CModCoreSerialize::LoadStream(v3d_CUtilStream* stream, const v3d_CUtilStr& requester, bool destroyFirst) {
    ClearRequests();
    if (stream == nullptr || !stream->IsOpen()) return;
    const v3d_CUtilStr streamName = stream->GetName();

    const std::int64_t p0 = stream->GetPos();
    if (!v3d_UtilStreamMatchTextZ(stream, kHeader)) return ReportError(kHeaderMismatch, requester, streamName);
    const std::uint64_t length = v3d_UtilStreamReadU64BE(*stream);
    const std::int64_t start = stream->GetPos();
    // The length comes from the file: a block that the stream cannot hold is no state block.
    if (!stream->IsOpen() || length > static_cast<std::uint64_t>(stream->GetRemain())) {
        return ReportError(kHeaderMismatch, requester, streamName);
    }
    const std::int64_t end = start + static_cast<std::int64_t>(length);

    const v3d_CUtilPtr<v3d_CUtilSubStream> block = new v3d_CUtilSubStream(
        GetMsgHandler(), requester, streamName, stream, start, static_cast<std::int64_t>(length));
    const v3d_CUtilPtr<v3d_CLibStreamChecked> checked =
        new v3d_CLibStreamChecked(requester, streamName, block.Get(), kBlockSize);
    v3d_CUtilStr buildKey;
    v3d_UtilStreamReadStrZ(buildKey, checked.Get());
    if (!(buildKey == v3d_CompBuildKey)) {
        return ReportError(kVersionMismatch, requester, streamName, buildKey, v3d_CompBuildKey);
    }
    v3d_CUtilStr ident;
    v3d_UtilStreamReadStrZ(ident, checked.Get());
    if (!(ident == m_ident)) return ReportError(kIdentMismatch, requester, streamName, ident, m_ident);
    const auto versionId = static_cast<std::int32_t>(v3d_UtilStreamReadU32BE(*checked));
    if (versionId > m_serVersionId) return ReportError(kTooNew, requester, streamName, versionId, m_serVersionId);

    ReportInfo(kLoadPre, requester, streamName);
    const bool loaded = LoadRaw(checked.Get(), requester, destroyFirst);
    stream->SetPos(end);
    if (loaded) ReportInfo(kLoadPost, requester, streamName, Decimal(end - p0));
}

void v3d_CModCoreSerialize::SerializeKnown(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& requester) {
    v3d_CFrmEnv* env = GetEnv();
    v3d_CCompObj* known[] = {env, env != nullptr ? env->GetResMgr() : nullptr, m_scope.Get(), m_outsideTarget.Get()};
    for (v3d_CCompObj* object : known) v3d_CompSerKnownObj(ctx, requester, object);
}

void v3d_CModCoreSerialize::StoreRaw(v3d_CUtilStream* stream, const v3d_CUtilStr& requester) {
    ClearRequests();
    if (stream == nullptr || !stream->IsOpen()) return;
    Notify(Note::StorePre);
    v3d_CCompSerCtxWrite ctx(GetMsgHandler(), requester, m_serVersionId, stream);
    SerializeKnown(ctx, requester);
    v3d_FrmSerWriteActor(ctx, requester, m_child.Get(), true);
    v3d_FrmSerWriteActor(ctx, requester, m_delegTarget.Get(), false);
    ctx.CheckDone();
    Notify(Note::StorePost);
    ReportInfo(kStoreRawPost, requester, stream->GetName(), ctx.GetObjCount());
}

bool v3d_CModCoreSerialize::LoadRaw(v3d_CUtilStream* stream, const v3d_CUtilStr& requester, bool destroyFirst) {
    ClearRequests();
    if (stream == nullptr || !stream->IsOpen()) return false;
    if (destroyFirst) DestroyChild();
    if (m_child) {
        ReportError(kCannotLoadNow, GetName(), stream->GetName(), requester);
        return false;
    }
    m_delegTarget = nullptr;
    Notify(Note::LoadPre);
    v3d_CFrmEnv* env = GetEnv();
    v3d_CCompSerCtxRead ctx(GetMsgHandler(), requester, m_serVersionId, stream,
                            env != nullptr ? &env->GetStrPool() : nullptr,
                            env != nullptr ? env->GetFactoryDisp() : nullptr);
    SerializeKnown(ctx, requester);
    m_child = v3d_FrmSerReadActor(ctx, requester);
    m_delegTarget = v3d_FrmSerReadActor(ctx, requester).Get();
    if (m_deleg) m_deleg->SetTarget(m_delegTarget.Get());
    Notify(Note::LoadPost);
    ReportInfo(kLoadRawPost, requester, stream->GetName(), ctx.GetObjCount());
    return true;
}

void v3d_CModCoreSerialize::DestroyChild() {
    Notify(Note::DeletePre);
    if (const v3d_FrmActorPtr child = m_child) child->DoneActor();
    m_child = nullptr;
    if (m_deleg) m_deleg->SetTarget(nullptr);
    Notify(Note::DeletePost);
}
