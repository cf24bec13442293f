/*
 * Turns a resource name into a stream over part of a pack file: the look-up yields a pack and a
 * span, and the stream reads the bytes later. Two process-wide atomics join the manager to the
 * free functions: one holds the manager that `PackFile_OpenStream` asks, the other the handler
 * that pack streams report to. The constructor fills the first, `Init` the second, and the
 * destructor empties both if its manager is still the registered one.
 */
#include "app/pack/pack_file_mgr.h"

#include <atomic>
#include <mutex>

#include "app/pack/pack_file.h"
#include "app/pack/pack_file_stream.h"
#include "comp/core/factory.h"
#include "comp/util/factory_disp.h"
#include "util/quilm/tree.h"

namespace {

constexpr v3d_UtilMsgDef kPackRefused{"app/pack/pack_file_mgr.pack_refused",
                                      "[0:]Pack file \"[1]\" is not used: [#2]."};

constexpr const char* kChildType = "drv_stdres.resmgr_file";
constexpr std::string_view kFirstLevelPackage = "init.pak";
constexpr std::string_view kFallbackLevelPackage = "zerovude.der";

std::atomic<PackFileMgr*> currentMgr{nullptr};
std::atomic<v3d_CUtilMsgHandler*> reportHandler{nullptr};

v3d_CUtilQlmChunkPtr ChildSettings() {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    v3d_UtilQlmAddStrField(chunk.Get(), "name_prefix", "res:");
    v3d_UtilQlmAddStrField(chunk.Get(), "ref_dir", v3d_CUtilStr(PackFile_GetPackDir()));
    v3d_UtilQlmAddIntField(chunk.Get(), "allow_any_filename", 0);
    v3d_UtilQlmAddIntField(chunk.Get(), "strict_filename", 0);
    v3d_UtilQlmAddIntField(chunk.Get(), "file_cache_size", 4096);
    v3d_UtilQlmAddIntField(chunk.Get(), "enable_log", 0);
    return chunk;
}

}  // namespace

PackFileMgr::PackFileMgr() {
    // A manager constructed later replaces this one here, so the newest receives the opens.
    currentMgr.store(this);
    PackFile_SetMainThread();
    // No handler is known yet, so the fault is kept until `Init` can report it.
    m_commonFault = PackFile_OpenCommonPack();
}

PackFileMgr::~PackFileMgr() {
    // A failed exchange overwrites its expected value, which therefore has to be a copy of `this`.
    PackFileMgr* self = this;
    // Clears the registration only if it still names this manager; destroying a replaced one
    // leaves its successor and that one's report handler in place.
    if (currentMgr.compare_exchange_strong(self, nullptr)) PackFile_SetReportHandler(nullptr);
}

void PackFileMgr::Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& /*info*/, v3d_CCompFactoryDisp* factory,
                       v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CCompObj* passOn,
                       v3d_CUtilQlmChunk* /*settings*/) {
    m_handler = handler;
    if (currentMgr.load() == this) PackFile_SetReportHandler(handler);
    if (m_commonFault != PackIndexFault::None) {
        v3d_UtilMsgError(handler, kPackRefused, "", "common.pak", PackFile_IndexFaultText(m_commonFault));
    }
    // The fallback is tried only when the first package is refused. Its own result is not checked:
    // without a level pack, `GetResource` goes straight on to the common pack.
    if (!PackFile_SetLevelPackage(kFirstLevelPackage)) PackFile_SetLevelPackage(kFallbackLevelPackage);
    m_child = v3d_CompCreateTyped<v3d_CDrvResMgr>(handler, "", factory, kChildType, v3d_CompBuildKey);
    if (m_child) m_child->Init(handler, "", factory, memStack, storage, passOn, ChildSettings().Get());
}

void PackFileMgr::Done() {
    // Only the child is told. This manager stays registered, so opens from the packs still work
    // until it is destroyed.
    if (m_child) m_child->Done();
}

void PackFileMgr::Step() {
    if (m_child) m_child->Step();
}

void PackFileMgr::RefreshAll() {
    if (m_child) m_child->RefreshAll();
}

void PackFileMgr::Refresh(const v3d_CUtilStr& info, const v3d_CUtilStr& name) {
    if (m_child) m_child->Refresh(info, name);
}

void PackFileMgr::GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* /*watcher*/,
                              const v3d_CUtilStr& /*info*/, const v3d_CUtilStr& name, bool /*missingIsError*/,
                              v3d_DrvResGenerosity /*generosity*/) {
    const PackFileRec* pack = nullptr;
    std::optional<PackSpan> span;
    {
        // One hold of the lock covers fetching a pack record and searching its index, so that the
        // two are used as a pair. It ends before the stream is made.
        std::lock_guard guard(PackFile_GetLock());
        if (const PackFileRec* level = PackFile_GetLevelPack()) {
            span = PackFile_GetLevelIndex().Find(name);
            if (span) pack = level;
        }
        // Tests the span, not the level pack, so a loaded level pack that lacks the name also
        // leads here.
        if (!span) {
            if (const PackFileRec* common = PackFile_GetCommonPack()) {
                span = PackFile_GetCommonIndex().Find(name);
                if (span) pack = common;
            }
        }
    }
    if (!span) return;
    stream = new PackFileStream(pack, name, span->offset, span->size);
    final = true;
    PackFile_DrawLoading();
}

v3d_CUtilPtr<PackFileMgr> PackFileMgr_Create() {
    return new PackFileMgr;
}

bool PackFile_OpenStream(v3d_CUtilPtr<v3d_CUtilStream>& stream, const v3d_CUtilStr& name) {
    PackFileMgr* mgr = currentMgr.load();
    if (mgr == nullptr) return false;
    bool final = false;
    // Opening into a local pointer makes success depend on this look-up alone, not on what the
    // caller's pointer already held, and leaves that pointer untouched on a miss.
    v3d_CUtilPtr<v3d_CUtilStream> found;
    mgr->GetResource(found, final, nullptr, "", name, true, v3d_DrvResGenerosity::WantFinal);
    if (!found) return false;
    stream = std::move(found);
    return true;
}

void PackFile_SetReportHandler(v3d_CUtilMsgHandler* handler) {
    reportHandler.store(handler);
}

v3d_CUtilMsgHandler* PackFile_GetReportHandler() {
    return reportHandler.load();
}
