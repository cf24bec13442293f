#include "drv/resupdate/res_mgr.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "comp/core/factory.h"
#include "comp/util/factory_disp.h"
#include "util/base/number_text.h"
#include "util/quilm/extract.h"
#include "util/stream/mem_stream.h"
#include "util/stream/stream_str.h"
#include "util/stream/sub_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

/// Everything from the payload's start to where it stops giving bytes.
Bytes ReadPayload(v3d_CUtilStream& payload) {
    constexpr int kPiece = 64 * 1024;
    Bytes bytes;
    payload.SetPos(0);
    for (;;) {
        const std::size_t have = bytes.size();
        bytes.resize(have + kPiece);
        const int got = payload.ReadPartial(kPiece, bytes.data() + have);
        bytes.resize(have + static_cast<std::size_t>(std::max(got, 0)));
        if (got <= 0) return bytes;
    }
}

/// The zero-terminated text at the front of rest, which then starts behind the zero; false when there
/// is no zero.
bool TakeTextZ(std::span<const std::uint8_t>& rest, v3d_CUtilStr& text) {
    const auto zero = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    if (zero == rest.end()) return false;
    const auto length = static_cast<std::size_t>(zero - rest.begin());
    text = v3d_CUtilStr(std::string_view(reinterpret_cast<const char*>(rest.data()), length));
    rest = rest.subspan(length + 1);
    return true;
}

}  // namespace

void v3d_CDrvResUpdateResMgr::Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                   v3d_CCompFactoryDisp* factory, v3d_CUtilMemStack* memStack,
                                   v3d_CUtilStorageMgr* storage, v3d_CCompObj* passOn, v3d_CUtilQlmChunk* settings) {
    m_handler = handler;
    m_info = info;
    v3d_CUtilStr childType, childInfo;
    v3d_CUtilQlmChunkPtr childParam;
    v3d_CUtilQlmExtract read(handler, settings);
    read.ExtractStr(childType, childInfo, "child_type", true, {});
    read.Require("child_param", childParam)
        .Require("addr", m_addr, v3d_CUtilStr())
        .Require("ignore_socket_errors", m_ignoreSocketErrors, false)
        .Require("com_buf_size", m_comBufSize, 0)
        .Finish();

    m_child = v3d_CompCreateTyped<v3d_CDrvResMgr>(handler, childInfo, factory, childType, v3d_CompBuildKey);
    if (m_child) m_child->Init(handler, childInfo, factory, memStack, storage, passOn, childParam.Get());
}

void v3d_CDrvResUpdateResMgr::Done() {
    if (m_conn) m_conn->Close();
}

void v3d_CDrvResUpdateResMgr::Step() {
    NameSet changed;
    TakeMessages(changed);
    for (const v3d_CUtilStr& name : changed) Refresh(m_info, name);
    if (m_child) m_child->Step();
}

void v3d_CDrvResUpdateResMgr::TakeMessages(NameSet& changed) {
    while (m_conn) {
        const v3d_CUtilPtr<v3d_CDrvResUpdateServerConn> conn = m_conn;
        if (!conn->IsAlive()) {
            m_conn = nullptr;
            return;
        }
        v3d_CUtilStr msgName;
        v3d_CUtilPtr<v3d_CUtilStream> payload;
        if (!conn->Receive(msgName, payload) || !payload) return;
        TakeMessage(msgName, *payload, changed);
    }
}

void v3d_CDrvResUpdateResMgr::TakeMessage(const v3d_CUtilStr& msgName, v3d_CUtilStream& payload, NameSet& changed) {
    const bool isDelete = msgName == v3d_DrvResUpdateMsgDelete;
    if (!isDelete && !(msgName == v3d_DrvResUpdateMsgDefine)) return;
    const Bytes bytes = ReadPayload(payload);
    std::span<const std::uint8_t> rest(bytes);
    v3d_CUtilStr name, streamName;
    if (!TakeTextZ(rest, name) || (!isDelete && !TakeTextZ(rest, streamName))) {
        v3d_UtilMsgError(m_handler, kDrvResUpdateBadMessage, m_info, msgName);
        return;
    }
    if (isDelete) {
        m_overlay[name] = nullptr;
    } else {
        Define(name, streamName, rest);
    }
    changed.insert(name);
}

void v3d_CDrvResUpdateResMgr::Define(const v3d_CUtilStr& name, const v3d_CUtilStr& streamName,
                                     std::span<const std::uint8_t> bytes) {
    const v3d_CUtilPtr<v3d_CUtilMemStream> stored = new v3d_CUtilMemStream(m_handler.Get(), m_info, streamName);
    // Writes take an int; the memory stream itself refuses to grow beyond what an int counts.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    for (std::size_t done = 0; done < bytes.size(); done += kPiece) {
        const std::size_t piece = std::min(kPiece, bytes.size() - done);
        stored->Write(static_cast<int>(piece), bytes.data() + done);
    }
    stored->Flush();
    m_overlay[name] = stored.Get();
}

void v3d_CDrvResUpdateResMgr::GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher,
                                          const v3d_CUtilStr& info, const v3d_CUtilStr& name, bool missingIsError,
                                          v3d_DrvResGenerosity generosity) {
    stream = nullptr;
    final = false;
    if (const auto found = m_overlay.find(name); found != m_overlay.end()) {
        final = true;
        m_watches.Get(name)->Attach(watcher);
        ServeOverlay(stream, found->second.Get(), info, name, missingIsError);
    } else if (m_child) {
        const v3d_CUtilPtr<v3d_CDrvResUpdateWatch> watch = m_watches.Get(name);
        watch->Attach(watcher);
        m_child->GetResource(stream, final, watch->GetObserver(), info, name, missingIsError, generosity);
    }
    if (m_conn) SendAddWatch(stream.Get());
}

void v3d_CDrvResUpdateResMgr::ServeOverlay(v3d_CUtilPtr<v3d_CUtilStream>& stream, v3d_CUtilStream* stored,
                                           const v3d_CUtilStr& info, const v3d_CUtilStr& name, bool missingIsError) {
    if (stored == nullptr) {
        if (missingIsError) {
            v3d_UtilMsgError(m_handler, kDrvResUpdateNotFound, info, name);
        } else {
            v3d_UtilMsgInfo(m_handler, kDrvResUpdateNotFound, info, name);
        }
        return;
    }
    const v3d_CUtilStr storedName = stored->GetName();
    stream = new v3d_CUtilSubStream(m_handler.Get(), info, storedName, stored, 0, stored->GetSize());
    v3d_UtilMsgInfo(m_handler, kDrvResUpdateGetResource, info, storedName, v3d_UtilInt64ToStr(stream->GetSize()));
}

void v3d_CDrvResUpdateResMgr::SendAddWatch(v3d_CUtilStream* result) {
    const v3d_CUtilPtr<v3d_CDrvResUpdateServerConn> conn = m_conn;
    const v3d_CUtilPtr<v3d_CUtilStream> out = conn->NewMsgStream();
    if (!out) return;
    if (result != nullptr) v3d_UtilStreamWriteStr(out.Get(), result->GetName());
    conn->Send(v3d_DrvResUpdateMsgAddWatch, out.Get());
}

void v3d_CDrvResUpdateResMgr::RefreshAll() {
    for (const v3d_CUtilPtr<v3d_CDrvResUpdateWatch>& watch : m_watches.TakeAll()) watch->Notify();
}

void v3d_CDrvResUpdateResMgr::Refresh(const v3d_CUtilStr&, const v3d_CUtilStr& name) {
    m_watches.Get(name)->Notify();
}
