/*
 * Loads an index resource and the flat record files it names into phase records per animation and
 * limb chain, and answers weight queries on them. InitActor builds the resource object and loads
 * it at once; Load runs ReadIndex, which calls ReadDataFile per id, which hands the raw bytes to
 * ReadRecords. The index watch runs the same Load again on the same data object, so animation
 * objects survive a reload while their chains are swapped. A pointer from GetChain therefore needs
 * its own reference if it is kept across loads.
 */
#include "game/anim/anim_ik.h"

#include <algorithm>
#include <cstring>

#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "util/base/msg.h"
#include "util/quilm/load_store.h"
#include "util/stream/byte_order.h"

namespace {

using Transform = v3d_CUtilTranslQuat<float>;

// Chain number, phase and weight at 4 bytes each, then three transforms of 28 bytes: 12 + 84 = 96.
constexpr std::size_t kRecordSize = 96;
constexpr const char* kIndexFormat = "kvt2_ikr_0";

float DecodeF32(const std::uint8_t* p) {
    const std::uint32_t bits = v3d_UtilDecodeU32LE(p);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Transform DecodeTransform(const std::uint8_t* p) {
    return {{DecodeF32(p), DecodeF32(p + 4), DecodeF32(p + 8)},
            {DecodeF32(p + 12), DecodeF32(p + 16), DecodeF32(p + 20), DecodeF32(p + 24)}};
}

}  // namespace

// ---- chains

int zt_CAnimIKChain::RecordAt(float p) const {
    const int n = static_cast<int>(m_records.size());
    // Needs at least one record; ReadRecords appends one right after it creates a chain. With
    // phases 0.1, 0.5 and 0.9, both 0.05 and 0.95 give record 2, while 0.5 gives record 0, whose
    // span includes its end. The negated test also sends a NaN here.
    if (p < m_records.front().phase || !(p < m_records.back().phase)) return n - 1;
    for (int i = 0; i + 1 < n; ++i) {
        if (p <= m_records[static_cast<std::size_t>(i + 1)].phase) return i;
    }
    // Phases out of order leave no span that holds p: the wrapping one stands in.
    return n - 1;
}

// In the wrapping span the start moves down by one cycle, and so does p when it lies past the end.
// With weight 0 at 0.2 and 1 at 0.8, p = 0.9 gives start -0.2 and x -0.1, a quarter of the way
// from 1 to 0: 0.75.
float zt_CAnimIKChain::WeightAt(float p) const {
    const int i = RecordAt(p);
    const int j = Next(i);
    const zt_CAnimIKPhase& from = m_records[static_cast<std::size_t>(i)];
    const zt_CAnimIKPhase& to = m_records[static_cast<std::size_t>(j)];
    if (i == j) return from.weight;
    const float start = j < i ? from.phase - 1.0f : from.phase;
    const float x = p > to.phase ? p - 1.0f : p;
    // Records at phases 0 and 1 make a wrapping span of length zero, which would divide by zero
    // below.
    if (start == to.phase) return from.weight;
    const float w = from.weight + (to.weight - from.weight) * (x - start) / (to.phase - start);
    return std::min(1.0f, std::max(0.0f, w));
}

// ---- animations

const zt_CAnimIKChain* zt_CAnimIK::GetChain(zt_IKChain type) const {
    const auto found = m_chains.find(static_cast<int>(type));
    return found != m_chains.end() ? found->second.Get() : nullptr;
}

bool zt_CAnimIK::ReadRecords(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % kRecordSize != 0) return false;
    zt_CAnimIKChain* current = nullptr;
    for (std::size_t at = 0; at < bytes.size(); at += kRecordSize) {
        const std::uint8_t* r = bytes.data() + at;
        const int chain = static_cast<int>(v3d_UtilDecodeU32LE(r));
        // Runs count, not chain numbers: the order 0, 0, 1, 0 leaves chain 0 with the last record
        // alone.
        if (current == nullptr || static_cast<int>(current->GetType()) != chain) {
            v3d_CUtilPtr<zt_CAnimIKChain> fresh = new zt_CAnimIKChain(static_cast<zt_IKChain>(chain));
            m_chains[chain] = fresh;
            current = fresh.Get();
        }
        current->Append({DecodeF32(r + 4), DecodeF32(r + 8), DecodeTransform(r + 12), DecodeTransform(r + 40),
                         DecodeTransform(r + 68)});
    }
    return true;
}

const zt_CAnimIK* zt_CCharacterIK::Find(int animId) const {
    const auto found = m_anims.find(animId);
    return found != m_anims.end() ? found->second.Get() : nullptr;
}

zt_CAnimIK& zt_CCharacterIK::GetOrAdd(int animId) {
    v3d_CUtilPtr<zt_CAnimIK>& slot = m_anims[animId];
    if (!slot) slot = new zt_CAnimIK(animId);
    return *slot;
}

// ---- resource

zt_CAnimIKRes::zt_CAnimIKRes(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info,
                             const v3d_CUtilStr& fileName)
    : m_handler(handler),
      m_resMgr(resMgr),
      m_info(info),
      m_fileName(fileName),
      m_indexWatch(this, &zt_CAnimIKRes::Load) {}

void zt_CAnimIKRes::Load() {
    // Also called by the resource manager when the index changed: hold on while reading.
    const v3d_CUtilPtr<zt_CAnimIKRes> hold(this);
    m_loaded = true;
    // Without a resource manager the observers are not notified either.
    if (!m_resMgr) return;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    m_resMgr->GetResource(stream, m_final, &m_indexWatch, m_info, m_fileName, false,
                          v3d_DrvResGenerosity::AllowMissing);
    if (stream && !stream->IsAtEnd()) {
        int format = 0;
        v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader;
        v3d_UtilQlmOpenSeqRead(m_handler.Get(), m_info, stream.Get(), false, format, reader);
        if (reader) {
            ReadIndex(*reader);
            reader->Finish();
        }
    }
    m_users.NotifyAll();
}

void zt_CAnimIKRes::ReadIndex(v3d_CUtilQlmSeqRead& in) {
    if (!in.HasRemainField()) return;
    in.BeginField();
    const bool known = in.GetRemainStr() > 0 && in.ReadStr() == kIndexFormat;
    in.EndField();
    // Leaving before m_data is touched keeps what an earlier load read.
    if (!known || !in.HasRemainField()) return;
    std::vector<Entry> entries;
    in.BeginField();
    for (int n = in.GetRemainChunk(); n > 0; --n) {
        in.BeginChunk();
        Entry entry{-1, {}};
        bool hasId = false;
        bool hasFile = false;
        if (in.HasRemainField()) {
            in.BeginField();
            if ((hasId = in.GetRemainInt() > 0)) entry.id = in.ReadInt();
            in.EndField();
        }
        if (in.HasRemainField()) {
            in.BeginField();
            if ((hasFile = in.GetRemainStr() > 0)) entry.file = in.ReadStr();
            in.EndField();
        }
        in.EndChunk();
        if (hasId && hasFile) entries.push_back(entry);
    }
    in.EndField();
    // A file named for several ids is read once for each of them; each entry is used once.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The value -1 also marks entries already used. Files are handled in order of first
        // mention: for (12, a), (7, b), (15, a), file a is read for 12 and 15 before b for 7. If
        // one id names two files, the file handled later replaces the chains both contain.
        if (entries[i].id == -1) continue;
        for (std::size_t j = i; j < entries.size(); ++j) {
            if (entries[j].id == -1 || entries[j].file != entries[i].file) continue;
            // The animation is added before its file is opened, so Find can return one without
            // chains.
            ReadDataFile(entries[i].file, m_data->GetOrAdd(entries[j].id));
            entries[j].id = -1;
        }
    }
}

void zt_CAnimIKRes::ReadDataFile(const v3d_CUtilStr& file, zt_CAnimIK& anim) {
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    // No watch is passed, so only a change of the index triggers a reload.
    m_resMgr->GetResource(stream, final, nullptr, "anim_ik_actor", file, false, v3d_DrvResGenerosity::AllowMissing);
    if (!stream) return;
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[4096];
    // A read may return less than a full block; only zero or a negative count ends the loop.
    for (int got = 0; (got = stream->ReadPartial(sizeof block, block)) > 0;)
        bytes.insert(bytes.end(), block, block + got);
    anim.ReadRecords(bytes);
}

// ---- actor

void zt_CAnimIKActor::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    v3d_CUtilStr fileName;
    v3d_CUtilStr fileInfo;
    cfg.ExtractStr(fileName, fileInfo, "file_name", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    v3d_CFrmEnv* env = GetEnv();
    m_res = new zt_CAnimIKRes(env != nullptr ? env->GetMsgHandler() : nullptr,
                              env != nullptr ? env->GetResMgr() : nullptr, fileInfo, fileName);
    m_res->Load();
}
