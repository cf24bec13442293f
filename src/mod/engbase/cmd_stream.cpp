/*
 * Packs named actor commands into a byte stream at one end and replays them on a target actor at
 * the other. Each call on the sender goes through Begin, which writes a one-byte code and a
 * one-byte name index, preceded by a Define record when the name has no index yet; the arguments
 * follow. The receiver keeps the matching index table and reads the records back in the same
 * layout. Both tables outlive a single block, so blocks must be read in the order they were
 * filled, by the same receiver.
 */
#include "mod/engbase/cmd_stream.h"

#include <bit>

#include "frm/actor/env.h"
#include "util/stream/stream_str.h"
#include "util/stream/stream_value.h"

namespace {

constexpr v3d_UtilMsgDef kIllegalCmd{"mod/eng/mod_engbase_stream.illegal_cmd_received",
                                     "[0:]Illegal client command received from \"[1]\"."};
// An index is written as one byte, so 256 names, 0 to 255, are the most that the format can tell
// apart.
constexpr int kMaxEntries = 256;

using Code = v3d_ModEngBaseStreamCode;

}  // namespace

// ---- sender

v3d_CModEngBaseStreamSend::v3d_CModEngBaseStreamSend(v3d_CFrmEnv* env, const v3d_CUtilStr& name,
                                                     v3d_CUtilStream* stream)
    : m_stream(stream) {
    SetEnv(env);
    SetName(name);
}

v3d_CUtilPtr<v3d_CUtilStream> v3d_CModEngBaseStreamSend::TakeStream(v3d_CUtilStream* next) {
    // The filled block is held here before m_stream is replaced, so it still has an owner on
    // return. The name table is kept, and with a null next the commands are dropped until a stream
    // is set again.
    v3d_CUtilPtr<v3d_CUtilStream> filled = m_stream;
    m_stream = next;
    return filled;
}

bool v3d_CModEngBaseStreamSend::Begin(v3d_CFrmCmd cmd, v3d_ModEngBaseStreamCode code) {
    // This check comes before the table is touched: a name entered without its Define being
    // written would later be sent as an index unknown to the receiver.
    if (!m_stream) return false;
    v3d_CUtilStream& out = *m_stream;
    const std::string name(cmd.View());
    const auto found = m_names.find(name);
    Entry* entry = nullptr;
    if (found != m_names.end()) {
        entry = found->second;
        // Moving the list node to the front keeps its iterator valid, so entry->recent needs no
        // update.
        m_recent.splice(m_recent.begin(), m_recent, entry->recent);
    } else {
        if (static_cast<int>(m_entries.size()) < kMaxEntries) {
            auto made = std::make_unique<Entry>();
            // The table size before the insertion is the new index, so the first name gets 0 and
            // the next 1.
            made->index = static_cast<int>(m_entries.size());
            entry = made.get();
            m_entries.push_back(std::move(made));
            m_recent.push_front(entry);
            entry->recent = m_recent.begin();
        } else {
            // The least recently used name gives up its index; the receiver learns the new name
            // before the index is used again.
            entry = m_recent.back();
            m_names.erase(entry->node);
            m_recent.splice(m_recent.begin(), m_recent, entry->recent);
        }
        // Both branches arrive here with an entry that has an index but no name. After an eviction
        // the index is the old one, and the Define below replaces its name at the receiver.
        entry->node = m_names.emplace(name, entry).first;
        v3d_UtilStreamWriteU8(out, static_cast<std::uint8_t>(Code::Define));
        v3d_UtilStreamWriteU8(out, static_cast<std::uint8_t>(entry->index));
        v3d_UtilStreamWriteStrZ(&out, cmd.GetChars());
    }
    // For example, the first callInt of "jump" with -2 writes Define, 0, "jump", CallInt, 0 and
    // four value bytes; the second writes only CallInt, 0 and the value, six bytes in all.
    v3d_UtilStreamWriteU8(out, static_cast<std::uint8_t>(code));
    v3d_UtilStreamWriteU8(out, static_cast<std::uint8_t>(entry->index));
    return true;
}

// To be called only after Begin returned true, since m_stream is used without a check.
void v3d_CModEngBaseStreamSend::Floats(const float* values, int count) {
    for (int i = 0; i < count; ++i) v3d_UtilStreamWriteF32BE(*m_stream, values[i]);
}

// Neither info nor the sender is transmitted here or in the other calls; the receiver puts its own
// name and sender in their place. The result of Begin can be ignored because no arguments follow.
void v3d_CModEngBaseStreamSend::call(V3D_FRM_SLOT_PARAMS()) {
    v3d_FrmUnused(info, sender);
    Begin(cmd, Code::Call);
}

void v3d_CModEngBaseStreamSend::callInt(V3D_FRM_SLOT_PARAMS(, int value)) {
    v3d_FrmUnused(info, sender);
    if (Begin(cmd, Code::CallInt)) v3d_UtilStreamWriteU32BE(*m_stream, static_cast<std::uint32_t>(value));
}

void v3d_CModEngBaseStreamSend::callIntInt(V3D_FRM_SLOT_PARAMS(, int a, int b)) {
    v3d_FrmUnused(info, sender);
    if (!Begin(cmd, Code::CallIntInt)) return;
    v3d_UtilStreamWriteU32BE(*m_stream, static_cast<std::uint32_t>(a));
    v3d_UtilStreamWriteU32BE(*m_stream, static_cast<std::uint32_t>(b));
}

void v3d_CModEngBaseStreamSend::callFloat(V3D_FRM_SLOT_PARAMS(, float value)) {
    v3d_FrmUnused(info, sender);
    if (Begin(cmd, Code::CallFloat)) Floats(&value, 1);
}

void v3d_CModEngBaseStreamSend::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& value)) {
    v3d_FrmUnused(info, sender);
    if (Begin(cmd, Code::CallStr)) v3d_UtilStreamWriteStrZ(m_stream.Get(), value);
}

void v3d_CModEngBaseStreamSend::callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& value)) {
    v3d_FrmUnused(info, sender);
    const float f[3] = {value.x, value.y, value.z};
    if (Begin(cmd, Code::CallVec3f)) Floats(f, 3);
}

void v3d_CModEngBaseStreamSend::callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& value)) {
    v3d_FrmUnused(info, sender);
    const float f[4] = {value.x, value.y, value.z, value.w};
    if (Begin(cmd, Code::CallQuatf)) Floats(f, 4);
}

void v3d_CModEngBaseStreamSend::callMat3x3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmMat3x3f& value)) {
    v3d_FrmUnused(info, sender);
    // The nine values go out in index order and are stored back by the same index, so the matrix
    // layout plays no part.
    if (Begin(cmd, Code::CallMat3x3f)) Floats(value.m, 9);
}

void v3d_CModEngBaseStreamSend::callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& value)) {
    v3d_FrmUnused(info, sender);
    // Translation first, then the rotation as x, y, z, w; ReadBlock takes f[0] to f[2] and f[3] to
    // f[6] apart in this order.
    const float f[7] = {value.t.x, value.t.y, value.t.z, value.q.x, value.q.y, value.q.z, value.q.w};
    if (Begin(cmd, Code::CallTranslquatf)) Floats(f, 7);
}

// ---- receiver

v3d_CModEngBaseStreamRecv::v3d_CModEngBaseStreamRecv(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name,
                                                     v3d_CFrmActor* sender, v3d_CFrmActor* target)
    : m_handler(handler), m_name(name), m_sender(sender), m_target(target) {}

void v3d_CModEngBaseStreamRecv::Receive(v3d_CUtilStream& block) {
    // The channel must not see a throw: what cannot be read is reported and the rest dropped.
    try {
        ReadBlock(block);
    } catch (const v3d_CUtilMsg& msg) {
        // Commands delivered before the error stay delivered, and names already defined stay in
        // the table. A v3d_CUtilMsg thrown by the target while it handles a command also ends up
        // here and ends the block.
        v3d_UtilMsgError(m_handler, msg);
    }
}

void v3d_CModEngBaseStreamRecv::ReadBlock(v3d_CUtilStream& in) {
    // Reading starts at the front, wherever filling the block left the position.
    in.SetPos(0);
    const auto readFloats = [&in](float* out, int count) {
        for (int i = 0; i < count; ++i) out[i] = v3d_UtilStreamReadF32BE(in);
    };
    // The cast undoes the sender's cast to unsigned, so -2 travels as 0xFFFFFFFE and comes back as
    // -2.
    const auto readInt = [&in] { return static_cast<int>(v3d_UtilStreamReadU32BE(in)); };
    while (!in.IsAtEnd()) {
        const auto code = static_cast<Code>(v3d_UtilStreamReadU8(in));
        if (code == Code::Define) {
            const int index = v3d_UtilStreamReadU8(in);
            v3d_UtilStreamReadStrZ(m_names[static_cast<std::size_t>(index)], &in);
            continue;
        }
        // The test relies on the order of the codes, with Call first and CallTranslquatf last
        // among the commands. A code added between them needs a case in both switches: without one
        // in the first, its arguments would be read as the next record.
        if (code < Code::Call || code > Code::CallTranslquatf)
            v3d_UtilMsgThrow(kIllegalCmd, v3d_FrmGetActorName(m_sender.Get()), m_name);
        const v3d_CUtilStr name = m_names[v3d_UtilStreamReadU8(in)];
        // Nine floats are enough for the largest argument, the 3x3 matrix.
        float f[9] = {};
        int a = 0;
        int b = 0;
        v3d_CUtilStr text;
        switch (code) {
            case Code::CallInt: a = readInt(); break;
            case Code::CallIntInt:
                a = readInt();
                b = readInt();
                break;
            case Code::CallFloat: readFloats(f, 1); break;
            case Code::CallStr: v3d_UtilStreamReadStrZ(text, &in); break;
            case Code::CallVec3f: readFloats(f, 3); break;
            case Code::CallQuatf: readFloats(f, 4); break;
            case Code::CallMat3x3f: readFloats(f, 9); break;
            case Code::CallTranslquatf: readFloats(f, 7); break;
            default: break;
        }
        // The arguments are read before this check, so with the target gone the loop still finds
        // the next record and keeps learning names. Target and sender are fetched for each command
        // because handling the previous one may have removed them.
        const v3d_CFrmActorHold target(m_target.Get());
        if (!target) continue;
        const v3d_CFrmActorHold sender(m_sender.Get());
        v3d_CFrmActor* from = sender.Get();
        switch (code) {
            case Code::Call: target->call(m_name, from, name); break;
            case Code::CallInt: target->callInt(m_name, from, name, a); break;
            case Code::CallIntInt: target->callIntInt(m_name, from, name, a, b); break;
            case Code::CallFloat: target->callFloat(m_name, from, name, f[0]); break;
            case Code::CallStr: target->callStr(m_name, from, name, text); break;
            case Code::CallVec3f: target->callVec3f(m_name, from, name, {f[0], f[1], f[2]}); break;
            case Code::CallQuatf: target->callQuatf(m_name, from, name, {f[0], f[1], f[2], f[3]}); break;
            case Code::CallMat3x3f: {
                v3d_FrmMat3x3f m;
                for (int i = 0; i < 9; ++i) m.m[i] = f[i];
                target->callMat3x3f(m_name, from, name, m);
                break;
            }
            case Code::CallTranslquatf:
                target->callTranslquatf(m_name, from, name, {{f[0], f[1], f[2]}, {f[3], f[4], f[5], f[6]}});
                break;
            default: break;
        }
    }
}
