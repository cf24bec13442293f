/// Named command streams: the actor commands that one side of a state link sends the other, written
/// into a byte stream by a sender and replayed on a target actor by the receiver at the other end.
///
///     v3d_CUtilPtr<v3d_CModEngBaseStreamSend> send = new v3d_CModEngBaseStreamSend(env, name, stream);
///     deleg->SetTarget(send.Get());                    // commands sent to the delegate are written
///     binary->Send(*send->TakeStream(newStream));      // at "perform_send"
///     recv->Receive(block);                            // the other side's channel delivers the block
///
/// Format: one code byte per record, then the one-byte index of the command name and the arguments,
/// ints and floats as 32-bit big-endian, texts zero-terminated. Code 1 (index, name) defines an index;
/// codes 10 to 18 are `call`, `callInt`, `callIntInt`, `callFloat`, `callStr`, `callVec3f`,
/// `callQuatf`, `callMat3x3f` (nine floats, row by row) and `callTranslquatf` (translation, then
/// quaternion x, y, z, w). A name travels once and is then two bytes; at most 256 names are known,
/// and the 257th takes the index of the least recently used one, defining it anew.
///
/// The sender answers only those nine slots; every other slot is the actor base's unknown command.
/// The receiver replays each block from its start on its target with its name as info and its
/// sender actor as sender; without a target the commands are read and dropped. A block holding an
/// illegal code is reported as "illegal_cmd_received" to the receiver's handler and the rest of it is
/// dropped; a record cut short is reported by the stream the same way. Both live as long as one
/// connection of their link actor. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "eng/interf/packet_eval.h"
#include "frm/actor/actor.h"
#include "util/base/eye.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/stream/stream.h"

class v3d_CFrmEnv;

/// The record codes of a named command stream.
enum class v3d_ModEngBaseStreamCode : std::uint8_t {
    Define = 1,
    Call = 10,
    CallInt = 11,
    CallIntInt = 12,
    CallFloat = 13,
    CallStr = 14,
    CallVec3f = 15,
    CallQuatf = 16,
    CallMat3x3f = 17,
    CallTranslquatf = 18,
};

/// One name of a sender's name table: where it sits in the name map and in the order of use, and the
/// index the stream knows it by.
struct v3d_CModEngBaseStreamEntry {
    std::map<std::string, v3d_CModEngBaseStreamEntry*>::iterator node;
    std::list<v3d_CModEngBaseStreamEntry*>::iterator recent;
    int index = 0;
};

class v3d_CModEngBaseStreamSend final : public v3d_CFrmActor {
public:
    /// The sender bears name and env; stream is where records go (may be null: nothing is written).
    v3d_CModEngBaseStreamSend(v3d_CFrmEnv* env, const v3d_CUtilStr& name, v3d_CUtilStream* stream);

    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int value)) override;
    void callIntInt(V3D_FRM_SLOT_PARAMS(, int a, int b)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float value)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& value)) override;
    void callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& value)) override;
    void callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& value)) override;
    void callMat3x3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmMat3x3f& value)) override;
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& value)) override;

    v3d_CUtilStream* GetStream() const noexcept { return m_stream.Get(); }
    /// The filled stream; the sender writes into next from now on.
    v3d_CUtilPtr<v3d_CUtilStream> TakeStream(v3d_CUtilStream* next);
    /// The number of names known, at most 256.
    int GetEntryCount() const noexcept { return static_cast<int>(m_entries.size()); }

private:
    using Entry = v3d_CModEngBaseStreamEntry;

    /// Writes the code and the name's index, defining the index first when needed; false without a
    /// stream.
    bool Begin(v3d_CFrmCmd cmd, v3d_ModEngBaseStreamCode code);
    void Floats(const float* values, int count);

    v3d_CUtilPtr<v3d_CUtilStream> m_stream;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::map<std::string, Entry*> m_names;
    std::list<Entry*> m_recent;
};

class v3d_CModEngBaseStreamRecv final : public v3d_CEngPacketEval {
public:
    /// handler receives the reports; name is the stream's name in them.
    v3d_CModEngBaseStreamRecv(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& name, v3d_CFrmActor* sender,
                              v3d_CFrmActor* target);

    void Receive(v3d_CUtilStream& block) override;

private:
    void ReadBlock(v3d_CUtilStream& block);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_name;
    v3d_CUtilEye<v3d_CFrmActor> m_sender;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    std::array<v3d_CUtilStr, 256> m_names;
};
