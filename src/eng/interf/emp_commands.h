/// The state commands: every change of the engine's scene state, listed once, in slot order.
///
/// The table is the single source of the state command interface (`v3d_CEngEmpBase`), of every stage
/// that forwards, fans out, records or ignores all commands, and of the command stream writer and
/// reader: each of them expands the list instead of spelling the 82 commands out again.
///
/// `V3D_ENG_EMP_COMMANDS(SENT, LOCAL)` expands one macro per command, in slot order, as
///     SENT(name, code, result type, (parameter declarations), (parameter names), (argument kinds))
/// for the 79 commands that travel in a command stream and LOCAL(...) with code 0 for the three that
/// never do (`AdvanceLocalTime`, `SetPosAlias`, `GetPosAlias`). A consumer that treats all commands
/// alike passes the same macro twice. The code is the command byte of the stream; the argument kinds
/// say, in parameter order, how each argument is encoded (`v3d_EngEmpArg`).
///
/// What the arguments mean, the rules every stage keeps and who owns what:
/// - Object ids are positive ints chosen by the sender; in an argument that names another object
///   (position, mode, model, texture, wave, position generator, shader, instance) 0 means none.
/// - Times and durations are seconds, as floats; the largest float means infinite or unset where a
///   command says so (`v3d_EngEmpEndless`).
/// - Texts, transforms, vectors and byte spans are borrowed for the call only; a stage that keeps one
///   copies it (texts are shared strings, copying one only counts a reference).
/// - A ready definition object (`object`) is borrowed too and is null when the command came from a
///   stream; a stage that keeps it takes a counted reference.
/// - `context` names where the object comes from: argument 0 of every report about the object. It and
///   the ready object are never written to a stream, except `ExecBlock`'s context, which travels as a
///   text (kind Text, not Context).
/// - A transform is 7 floats, translation then a quaternion that need not be of unit length (its
///   squared length scales uniformly); seven zeros are "no transform". `SetPosTransf` sets a
///   position's local transform. A box bound is a centre in the frame of the box's position and half
///   extents along that frame's axes, never a minimum and maximum.
/// - Clocks: `AdvanceSimTime` moves the simulation clock and is sent to clients; `AdvanceLocalTime`
///   moves the local clock and never leaves the process. Each step is a float; the stages keep both
///   clocks as doubles that start at 0 and return to 0 on `Reset`.
/// - A command on an id that has no object is the sender's error; what a stage does about it is the
///   stage's own contract, but no stage reads a record that does not exist.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "util/base/str.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

// The definition objects that create commands may carry; their interfaces are declared with their
// managers and factories. Commands only pass the pointers on.
class v3d_CEngShaderDef;
class v3d_CEngModelDef;
class v3d_CEngWaveData;
class v3d_CEngTexDef;

using v3d_EngVec3f = v3d_CUtilVec3<float>;
using v3d_EngTranslQuatf = v3d_CUtilTranslQuat<float>;

/// How one argument of a command is passed and encoded in a command stream (big-endian there).
enum class v3d_EngEmpArg : std::uint8_t {
    Int = 0,      ///< int: 4 bytes, two's complement
    Float = 1,    ///< float: the 4 bytes of its IEEE single-precision bits
    Bool = 2,     ///< bool: 1 byte, written 1 or 0, read as true when not 0
    Text = 3,     ///< const v3d_CUtilStr&: its bytes and one zero byte
    Context = 4,  ///< const v3d_CUtilStr&: the object's origin; never written, the reader supplies its own
    Transf = 5,   ///< const v3d_EngTranslQuatf&: 7 floats, translation x, y, z, quaternion x, y, z, w
    Vec3 = 6,     ///< const v3d_EngVec3f&: 3 floats, x, y, z
    Bytes = 7,    ///< std::span<const std::byte>: an int count, then that many raw bytes
    Object = 8,   ///< a ready definition object pointer; never written, the reader passes null
};

/// Whether an argument of that kind appears in a command stream.
constexpr bool v3d_EngEmpArgIsWritten(v3d_EngEmpArg kind) noexcept {
    return kind != v3d_EngEmpArg::Context && kind != v3d_EngEmpArg::Object;
}

/// Opens a parenthesised list of the table.
#define V3D_ENG_EMP_EXPAND(...) __VA_ARGS__
/// The list of the table with one argument put before its own: `V3D_ENG_EMP_PREPEND(out, (id, pos))` is
/// `(out, id, pos)`, and `(out)` for an empty list.
#define V3D_ENG_EMP_PREPEND(first, list) (first V3D_ENG_EMP_COMMA_LIST list)
#define V3D_ENG_EMP_COMMA_LIST(...) __VA_OPT__(, ) __VA_ARGS__

// clang-format off
#define V3D_ENG_EMP_COMMANDS(SENT, LOCAL) \
    SENT (Reset,                   1, void, (), (), ()) \
    SENT (SetResBase,              2, void, (const v3d_CUtilStr& name), (name), (Text)) \
    SENT (ExecBlock,               3, void, (const v3d_CUtilStr& context, const v3d_CUtilStr& resource, int checksum), (context, resource, checksum), (Text, Text, Int)) \
    SENT (AdvanceSimTime,          4, void, (float dt), (dt), (Float)) \
    LOCAL(AdvanceLocalTime,        0, void, (float dt), (dt), (Float)) \
    SENT (CreateShader,            5, void, (int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name, v3d_CEngShaderDef* object), (id, context, name, object), (Int, Context, Text, Object)) \
    SENT (DestroyShader,           6, void, (int id), (id), (Int)) \
    SENT (CreateModel,             7, void, (int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name, v3d_CEngModelDef* object), (id, context, name, object), (Int, Context, Text, Object)) \
    SENT (DestroyModel,            8, void, (int id), (id), (Int)) \
    SENT (CreateWave,              9, void, (int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name, v3d_CEngWaveData* object), (id, context, name, object), (Int, Context, Text, Object)) \
    SENT (DestroyWave,            10, void, (int id), (id), (Int)) \
    SENT (CreatePosGen,           11, void, (int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name), (id, context, name), (Int, Context, Text)) \
    SENT (DestroyPosGen,          12, void, (int id), (id), (Int)) \
    SENT (CreateTex,              13, void, (int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name, v3d_CEngTexDef* object), (id, context, name, object), (Int, Context, Text, Object)) \
    SENT (DestroyTex,             14, void, (int id), (id), (Int)) \
    SENT (TexGoto,                15, void, (int id, float pos), (id, pos), (Int, Float)) \
    SENT (TexPlayFrom,            16, void, (int id, float pos), (id, pos), (Int, Float)) \
    SENT (CreateMode,             17, void, (int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name), (id, context, name), (Int, Context, Text)) \
    SENT (DestroyMode,            18, void, (int id), (id), (Int)) \
    SENT (SetModeEnable,          19, void, (int id, bool on), (id, on), (Int, Bool)) \
    SENT (SetModeProperty,        20, void, (int id, int bits), (id, bits), (Int, Int)) \
    SENT (JumpModePhase,          21, void, (int id, float phase), (id, phase), (Int, Float)) \
    SENT (MarkModeJump,           22, void, (int id), (id), (Int)) \
    SENT (SetModeVel,             23, void, (int id, float vel), (id, vel), (Int, Float)) \
    SENT (SetModeTarget,          24, void, (int id, float target, float phase), (id, target, phase), (Int, Float, Float)) \
    SENT (CreatePos,              25, void, (int id, int incarn, const v3d_CUtilStr& context, const v3d_CUtilStr& name), (id, incarn, context, name), (Int, Int, Context, Text)) \
    SENT (DestroyPos,             26, void, (int id), (id), (Int)) \
    SENT (SetPosEnable,           27, void, (int id, bool on), (id, on), (Int, Bool)) \
    SENT (IncPosJumpCount,        28, void, (int id), (id), (Int)) \
    SENT (SetPosPosGen,           29, void, (int id, int posGenId), (id, posGenId), (Int, Int)) \
    SENT (SetPosTransf,           30, void, (int id, const v3d_EngTranslQuatf& transf), (id, transf), (Int, Transf)) \
    SENT (SetPosParentCount,      31, void, (int id, int n), (id, n), (Int, Int)) \
    SENT (SetPosParentAt,         32, void, (int id, int index, int posId), (id, index, posId), (Int, Int, Int)) \
    SENT (SetPosModeCount,        33, void, (int id, int n), (id, n), (Int, Int)) \
    SENT (SetPosModeAt,           34, void, (int id, int index, int modeId), (id, index, modeId), (Int, Int, Int)) \
    SENT (SetPosSwitchCount,      35, void, (int id, int n), (id, n), (Int, Int)) \
    SENT (SetPosSwitchAt,         36, void, (int id, int index, int value), (id, index, value), (Int, Int, Int)) \
    SENT (SetPosModel,            37, void, (int id, int modelId), (id, modelId), (Int, Int)) \
    SENT (SetPosPhys,             38, void, (int id, const v3d_CUtilStr& phys), (id, phys), (Int, Text)) \
    SENT (SetPosPhysState,        39, void, (int id, const v3d_EngTranslQuatf& a, const v3d_EngTranslQuatf& b), (id, a, b), (Int, Transf, Transf)) \
    SENT (CreateInst,             40, void, (int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name), (id, context, name), (Int, Context, Text)) \
    SENT (DestroyInst,            41, void, (int id), (id), (Int)) \
    SENT (SetInstKindBase,        42, void, (int id, int bits), (id, bits), (Int, Int)) \
    SENT (SetInstIlkInt,          43, void, (int id, int value), (id, value), (Int, Int)) \
    SENT (SetInstIlkStr,          44, void, (int id, const v3d_CUtilStr& value), (id, value), (Int, Text)) \
    SENT (SetInstGroup,           45, void, (int id, int group), (id, group), (Int, Int)) \
    SENT (SetInstParamSize,       46, void, (int id, int size), (id, size), (Int, Int)) \
    SENT (SetInstParamData,       47, void, (int id, int offset, std::span<const std::byte> data), (id, offset, data), (Int, Int, Bytes)) \
    SENT (SetInstPos,             48, void, (int id, int posId), (id, posId), (Int, Int)) \
    SENT (SetInstParent,          49, void, (int id, int instId), (id, instId), (Int, Int)) \
    SENT (SetInstProperty,        50, void, (int id, int bits), (id, bits), (Int, Int)) \
    SENT (SetInstModel,           51, void, (int id, int modelId), (id, modelId), (Int, Int)) \
    SENT (SetInstShader,          52, void, (int id, int shaderId), (id, shaderId), (Int, Int)) \
    SENT (SetInstTexCount,        53, void, (int id, int n), (id, n), (Int, Int)) \
    SENT (SetInstTexAt,           54, void, (int id, int index, int texId), (id, index, texId), (Int, Int, Int)) \
    SENT (SetInstTexModeCount,    55, void, (int id, int n), (id, n), (Int, Int)) \
    SENT (SetInstTexModeAt,       56, void, (int id, int index, int modeId), (id, index, modeId), (Int, Int, Int)) \
    SENT (SetInstAnimModeCount,   57, void, (int id, int n), (id, n), (Int, Int)) \
    SENT (SetInstAnimModeAt,      58, void, (int id, int index, int modeId), (id, index, modeId), (Int, Int, Int)) \
    SENT (SetInstAnimPosCount,    59, void, (int id, int n), (id, n), (Int, Int)) \
    SENT (SetInstAnimPosAt,       60, void, (int id, int index, int posId), (id, index, posId), (Int, Int, Int)) \
    SENT (NotifyInstShader,       61, void, (int id), (id), (Int)) \
    SENT (CreateBox,              62, void, (int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name), (id, context, name), (Int, Context, Text)) \
    SENT (DestroyBox,             63, void, (int id), (id), (Int)) \
    SENT (SetBoxIlkInt,           64, void, (int id, int value), (id, value), (Int, Int)) \
    SENT (SetBoxIlkStr,           65, void, (int id, const v3d_CUtilStr& value), (id, value), (Int, Text)) \
    SENT (SetBoxPos,              66, void, (int id, int posId), (id, posId), (Int, Int)) \
    SENT (SetBoxBounds,           67, void, (int id, const v3d_EngVec3f& center, const v3d_EngVec3f& halfExtents), (id, center, halfExtents), (Int, Vec3, Vec3)) \
    SENT (CreateSound,            68, void, (int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name), (id, context, name), (Int, Context, Text)) \
    SENT (DestroySound,           69, void, (int id), (id), (Int)) \
    SENT (SetSoundPos,            70, void, (int id, int posId), (id, posId), (Int, Int)) \
    SENT (SetSoundWave,           71, void, (int id, int waveId), (id, waveId), (Int, Int)) \
    SENT (SetSoundProperty,       72, void, (int id, int bits), (id, bits), (Int, Int)) \
    SENT (SetSoundGroup,          73, void, (int id, int group), (id, group), (Int, Int)) \
    SENT (SetSoundEffect,         74, void, (int id, const v3d_CUtilStr& effect), (id, effect), (Int, Text)) \
    SENT (SetSoundModeCount,      75, void, (int id, int n), (id, n), (Int, Int)) \
    SENT (SetSoundModeAt,         76, void, (int id, int index, int modeId), (id, index, modeId), (Int, Int, Int)) \
    SENT (SetSoundRangeSizeVolume,77, void, (int id, float range, float size, float volume), (id, range, size, volume), (Int, Float, Float, Float)) \
    SENT (PlaySound,              78, void, (int id, float elapsed, float remaining), (id, elapsed, remaining), (Int, Float, Float)) \
    SENT (StopSound,              79, void, (int id), (id), (Int)) \
    LOCAL(SetPosAlias,             0, void, (int posId, int aliasId), (posId, aliasId), (Int, Int)) \
    LOCAL(GetPosAlias,             0, int,  (int posId), (posId), (Int))
// clang-format on

/// Expands X once per command, sent or not.
#define V3D_ENG_EMP_ALL_COMMANDS(X) V3D_ENG_EMP_COMMANDS(X, X)

// Takes a row and expands to nothing: for consumers that want only one of the two groups.
#define V3D_ENG_EMP_SKIP(name, code, R, params, args, kinds)

/// The command bytes of the command stream, 1 to 79; 0 and 80 to 255 are no command.
enum class v3d_EngEmpCode : std::uint8_t {
#define V3D_ENG_EMP_CODE(name, code, R, params, args, kinds) name = code,
    V3D_ENG_EMP_COMMANDS(V3D_ENG_EMP_CODE, V3D_ENG_EMP_SKIP)
#undef V3D_ENG_EMP_CODE
};

/// The argument kinds of one command, as a type that templates (stream writer and reader) can take
/// apart and as an array for tables.
template <v3d_EngEmpArg... Kinds>
struct v3d_CEngEmpArgList {
    static constexpr std::array<v3d_EngEmpArg, sizeof...(Kinds)> kinds{Kinds...};
};

/// `v3d_CEngEmpArgs::CreateShader` and so on: the argument kinds of each command, by its name.
struct v3d_CEngEmpArgs {
    using enum v3d_EngEmpArg;
#define V3D_ENG_EMP_ARG_LIST(name, code, R, params, args, kinds) \
    using name = v3d_CEngEmpArgList<V3D_ENG_EMP_EXPAND kinds>;
    V3D_ENG_EMP_ALL_COMMANDS(V3D_ENG_EMP_ARG_LIST)
#undef V3D_ENG_EMP_ARG_LIST
};

/// One row of the command table, for code that looks commands up at run time (stream reader,
/// reports, tests).
struct v3d_CEngEmpCommandInfo {
    std::string_view name;
    int slot;  ///< place in the interface: 0 is the destructor, 1 `Destroy`, commands from 2
    int code;  ///< command byte, 0 for a command that is never written
    std::span<const v3d_EngEmpArg> args;
};

/// The interface's slots: 0 the destructor, 1 `Destroy` (both from the counted base), then the
/// commands; 84 operations in all.
inline constexpr int v3d_EngEmpFirstCommandSlot = 2;
inline constexpr int v3d_EngEmpCommandCount = 0
#define V3D_ENG_EMP_COUNT(name, code, R, params, args, kinds) +1
    V3D_ENG_EMP_ALL_COMMANDS(V3D_ENG_EMP_COUNT);
#undef V3D_ENG_EMP_COUNT
inline constexpr int v3d_EngEmpSlotCount = v3d_EngEmpFirstCommandSlot + v3d_EngEmpCommandCount;
/// The highest command byte; a stream byte above it, or 0, is no command.
inline constexpr int v3d_EngEmpMaxCode = static_cast<int>(v3d_EngEmpCode::StopSound);

/// The command table in slot order.
inline constexpr std::array<v3d_CEngEmpCommandInfo, v3d_EngEmpCommandCount> v3d_EngEmpCommands = [] {
    std::array<v3d_CEngEmpCommandInfo, v3d_EngEmpCommandCount> rows{};
    int i = 0;
#define V3D_ENG_EMP_ROW(name, code, R, params, args, argKinds)                             \
    rows[i] = {#name, v3d_EngEmpFirstCommandSlot + i, code, v3d_CEngEmpArgs::name::kinds}; \
    ++i;
    V3D_ENG_EMP_ALL_COMMANDS(V3D_ENG_EMP_ROW)
#undef V3D_ENG_EMP_ROW
    return rows;
}();

/// The row of a command byte, or null for a byte that is no command.
constexpr const v3d_CEngEmpCommandInfo* v3d_EngEmpFindCode(int code) noexcept {
    if (code <= 0) return nullptr;
    for (const v3d_CEngEmpCommandInfo& row : v3d_EngEmpCommands)
        if (row.code == code) return &row;
    return nullptr;
}
