/// The command stream: state commands as bytes, for links to client images and for reference state
/// resources.
///
/// A stream is a sequence of commands, each its command byte (1 to 79) followed by its arguments in
/// the order of eng/interf/emp_commands.h, with no length and no padding: ints and floats as 4
/// big-endian bytes (floats by their IEEE single bits), bools as one byte, texts as their bytes and a
/// zero byte, transforms as 7 floats, vectors as 3, and the one byte span as an int count and the raw
/// bytes. Contexts, ready objects and the three local operations are never written.
///
/// The writer `v3d_CEngEmpSend` is a stage that turns every command it receives into bytes on its
/// stream (a counted reference that its owner sets before the first command) and passes nothing on;
/// write errors are the stream's own. The reader `EngEmp_ReadCommand` reads one command and calls it
/// on a target stage. Stream bytes are outside data: the reader checks them before it calls anything
/// and throws (as `v3d_CUtilMsg`) when a command byte is no command (`kIllegalCmd`), when the stream
/// ends inside a command (the stream's own exact-read error, else `kTruncated`), or when an id, index,
/// count, size or offset lies outside the bounds below (`kIllegalArg`); the commands before the bad one
/// have been applied, the bad one is not.
#pragma once

#include "eng/interf/emp_base.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/stream/stream.h"

/// What the reader accepts. Object ids are at least 1 for the command's own object and at least 0
/// (none) in a reference; slot counts and indexes count the slots of one object; parameter blocks
/// reach at most the largest size. Higher values can only come from damaged data, and would make the
/// receiving tables grow without bound.
struct v3d_EngEmpStreamLimits {
    static constexpr int kMaxId = 1 << 20;
    static constexpr int kMaxSlots = 1 << 16;
    static constexpr int kMaxParamSize = 1 << 16;
};

class v3d_CEngEmpSend : public v3d_CEngEmpBase {
public:
    v3d_CEngEmpSend() = default;
    explicit v3d_CEngEmpSend(v3d_CUtilStream* stream) : m_stream(stream) {}

    /// Releases the previous stream.
    void SetStream(v3d_CUtilStream* stream) { m_stream = stream; }
    v3d_CUtilStream* GetStream() const noexcept { return m_stream.Get(); }

    V3D_ENG_EMP_COMMANDS(V3D_ENG_EMP_DECLARE_OVERRIDE, V3D_ENG_EMP_SKIP)

private:
    v3d_CUtilPtr<v3d_CUtilStream> m_stream;
};

/// The reader's messages; argument 0 the reader's context, 1 the stream's name.
struct v3d_EngEmpStreamMsg {
    /// Argument 2: the byte in decimal.
    static constexpr v3d_UtilMsgDef kIllegalCmd{"eng/emp/eng_emp_stream.rec.illegal_cmd",
                                                "[0:]Illegal state update command [2] in stream \"[1]\"."};
    /// Argument 2: the command's name.
    static constexpr v3d_UtilMsgDef kTruncated{"eng/emp/eng_emp_stream.rec.truncated",
                                               "[0:]State update command [2] is cut short in stream \"[1]\"."};
    /// Arguments 2: the command's name, 3: the argument's name, 4: its value.
    static constexpr v3d_UtilMsgDef kIllegalArg{
        "eng/emp/eng_emp_stream.rec.illegal_arg",
        "[0:]Illegal value [4] for [3] of state update command [2] in stream \"[1]\"."};
};

/// Reads one command from the stream's position and calls it on target. Create commands get context
/// as their context and no ready object; `ExecBlock` gets the context text read from the stream.
void EngEmp_ReadCommand(const v3d_CUtilStr& context, v3d_CEngEmpBase& target, v3d_CUtilStream& stream);
/// Reads every command from the start of the stream to its end.
void EngEmp_ReadAllCommands(const v3d_CUtilStr& context, v3d_CEngEmpBase& target, v3d_CUtilStream& stream);
