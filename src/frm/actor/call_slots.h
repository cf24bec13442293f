/// The 27 typed call slots through which actors talk to each other, listed once.
///
/// Every slot takes the caller's description of the call (`info`, argument 0 of any report about it),
/// the calling actor (`sender`, may be null, borrowed for the call) and the command name (`cmd`), then
/// the slot's own parameters. The thirteen value calls answer a value; the fourteen commands answer
/// nothing. Results that are objects come back counted; parameters are borrowed for the call.
///
/// `V3D_FRM_CALLS(X)` expands X once per slot, in slot order, as
///     X(name, result type, (, parameter declarations), (, parameter names), "signature text")
/// so that a class that forwards, bounces or broadcasts every slot writes each step once:
///
///     class v3d_CFrmBounce : public v3d_CFrmActor {
///         V3D_FRM_CALLS(V3D_FRM_DECLARE_OVERRIDE)
///     };
///     #define BOUNCE(name, R, params, args, sig) R v3d_CFrmBounce::name(V3D_FRM_SLOT_PARAMS params) { ...
///         sender->name(GetName(), sender, cmd V3D_FRM_EXPAND args) ... }
///     V3D_FRM_CALLS(BOUNCE)
///
/// An actor that answers a few commands overrides those slots by hand, with the parameter lists below.
#pragma once

#include <cstring>
#include <string_view>
#include <type_traits>

#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/mat3x3.h"
#include "util/math/mat4x4.h"
#include "util/math/quat.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"
#include "util/quilm/tree.h"

class v3d_CCompObj;
class v3d_CFrmActor;
class v3d_CFrmAdmin;

using v3d_FrmVec3f = v3d_CUtilVec3<float>;
using v3d_FrmVec4f = v3d_CUtilVec4<float>;
using v3d_FrmQuatf = v3d_CUtilQuat<float>;
using v3d_FrmTranslQuatf = v3d_CUtilTranslQuat<float>;
using v3d_FrmMat3x3f = v3d_CUtilMat3x3<float>;
using v3d_FrmMat4x4f = v3d_CUtilMat4x4<float>;
using v3d_FrmActorPtr = v3d_CUtilPtr<v3d_CFrmActor>;
using v3d_FrmObjPtr = v3d_CUtilPtr<v3d_CCompObj>;

/// The command name of a call: a zero-terminated text borrowed for the length of the call, compared
/// byte for byte and case-sensitively. Built from a literal, a text or a shared string (which must
/// outlive the call); null reads as "". An actor finds its own commands through the rows of
/// cmd_table.h, which compare with `==`; a slot compares a command itself only with a name it was
/// configured with.
class v3d_CFrmCmd {
public:
    v3d_CFrmCmd(const char* text) noexcept : m_text(text != nullptr ? text : "") {}  // names are texts
    v3d_CFrmCmd(const v3d_CUtilStr& text) noexcept : m_text(text.GetChars()) {}      // names are texts

    const char* GetChars() const noexcept { return m_text; }
    std::string_view View() const noexcept { return m_text; }
    bool IsEmpty() const noexcept { return *m_text == 0; }
    operator const char*() const noexcept { return m_text; }  // for messages and C-style callers

    bool operator==(const char* other) const noexcept {
        return std::strcmp(m_text, other != nullptr ? other : "") == 0;
    }
    bool operator==(const v3d_CFrmCmd& other) const noexcept { return std::strcmp(m_text, other.m_text) == 0; }
    bool operator==(const v3d_CUtilStr& other) const noexcept { return *this == other.GetChars(); }

private:
    const char* m_text;
};

/// The answer of a slot to a command it does not know: the zero of its type (0, 0.0, the empty
/// string, null, vectors, quaternions, transforms and matrices of all-zero components, never the
/// identity), or nothing for a command.
template <class R>
R v3d_FrmCallDefault() {
    if constexpr (!std::is_void_v<R>) return R{};
}

/// Takes its arguments and does nothing: how slot bodies generated from the list mark parameters that
/// they do not use.
template <class... A>
constexpr void v3d_FrmUnused(const A&...) noexcept {}

// Expands a parenthesised list that begins with a comma (or is empty) into what follows `cmd`.
#define V3D_FRM_EXPAND(...) __VA_ARGS__
/// The parameter list of a slot, from the list's parameter column.
#define V3D_FRM_SLOT_PARAMS(...) const v3d_CUtilStr &info, v3d_CFrmActor *sender, v3d_CFrmCmd cmd __VA_ARGS__

// clang-format off
#define V3D_FRM_VALUE_CALLS(X) \
    X(intCall,         int,                (), (), "int intCall( str info, actor sender, str cmd )") \
    X(floatCall,       float,              (), (), "float floatCall( str info, actor sender, str cmd )") \
    X(strCall,         v3d_CUtilStr,       (), (), "str strCall( str info, actor sender, str cmd )") \
    X(chunkCall,       v3d_CUtilQlmChunkPtr, (), (), "chunk chunkCall( str info, actor sender, str cmd )") \
    X(vec3fCall,       v3d_FrmVec3f,       (), (), "vec3f vec3fCall( str info, actor sender, str cmd )") \
    X(mat3x3fCall,     v3d_FrmMat3x3f,     (), (), "mat3x3f mat3x3fCall( str info, actor sender, str cmd )") \
    X(quatfCall,       v3d_FrmQuatf,       (), (), "quatf quatfCall( str info, actor sender, str cmd )") \
    X(translquatfCall, v3d_FrmTranslQuatf, (), (), "translQuatf translquatfCall( str info, actor sender, str cmd )") \
    X(vec4fCall,       v3d_FrmVec4f,       (), (), "vec4f vec4fCall( str info, actor sender, str cmd )") \
    X(mat4x4fCall,     v3d_FrmMat4x4f,     (), (), "mat4x4f mat4x4fCall( str info, actor sender, str cmd )") \
    X(actorCall,       v3d_FrmActorPtr,    (), (), "actor actorCall( str info, actor sender, str cmd )") \
    X(actorCallAdmin,  v3d_FrmActorPtr,    (, v3d_CFrmAdmin* adm), (, adm), "actor actorCallAdmin( str info, actor sender, str cmd, admin adm )") \
    X(objCall,         v3d_FrmObjPtr,      (), (), "obj objCall( str info, actor sender, str cmd )")

#define V3D_FRM_COMMAND_CALLS(X) \
    X(call,            void, (), (), "void call( str info, actor sender, str cmd )") \
    X(callInt,         void, (, int param), (, param), "void callInt( str info, actor sender, str cmd, int param )") \
    X(callIntInt,      void, (, int param1, int param2), (, param1, param2), "void callIntInt( str info, actor sender, str cmd, int param1, int param2 )") \
    X(callFloat,       void, (, float param), (, param), "void callFloat( str info, actor sender, str cmd, float param )") \
    X(callStr,         void, (, const v3d_CUtilStr& param), (, param), "void callStr( str info, actor sender, str cmd, str param )") \
    X(callChunk,       void, (, v3d_CUtilQlmChunk* param), (, param), "void callChunk( str info, actor sender, str cmd, chunk param )") \
    X(callVec3f,       void, (, const v3d_FrmVec3f& param), (, param), "void callVec3f( str info, actor sender, str cmd, vec3f param )") \
    X(callMat3x3f,     void, (, const v3d_FrmMat3x3f& param), (, param), "void callMat3x3f( str info, actor sender, str cmd, mat3x3f param )") \
    X(callQuatf,       void, (, const v3d_FrmQuatf& param), (, param), "void callQuatf( str info, actor sender, str cmd, quatf param )") \
    X(callTranslquatf, void, (, const v3d_FrmTranslQuatf& param), (, param), "void callTranslquatf( str info, actor sender, str cmd, translquatf param )") \
    X(callVec4f,       void, (, const v3d_FrmVec4f& param), (, param), "void callVec4f( str info, actor sender, str cmd, vec4f param )") \
    X(callMat4x4f,     void, (, const v3d_FrmMat4x4f& param), (, param), "void callMat4x4f( str info, actor sender, str cmd, mat4x4f param )") \
    X(callActor,       void, (, v3d_CFrmActor* param), (, param), "void callActor( str info, actor sender, str cmd, actor param )") \
    X(callObj,         void, (, v3d_CCompObj* param), (, param), "void callObj( str info, actor sender, str cmd, obj param )")
// clang-format on

#define V3D_FRM_CALLS(X) V3D_FRM_VALUE_CALLS(X) V3D_FRM_COMMAND_CALLS(X)

/// Declares one slot as a virtual function; the actor base uses it.
#define V3D_FRM_DECLARE_SLOT(name, R, params, args, sig) virtual R name(V3D_FRM_SLOT_PARAMS params);
/// Declares one slot as an override, for classes that take all slots over.
#define V3D_FRM_DECLARE_OVERRIDE(name, R, params, args, sig) R name(V3D_FRM_SLOT_PARAMS params) override;
