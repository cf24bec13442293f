// The 27 call slots as a table of test cases, written by hand, and an actor that writes every call
// it gets down with its values. A relay test calls each slot of the relay through the table and
// compares what reached the recorder, and what came back, with the texts of the row.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

namespace {

// A named, counted actor that answers every command as the base does.
inline v3d_FrmActorPtr NamedActor(const char* name) {
    v3d_FrmActorPtr actor = new v3d_CFrmActor;
    actor->SetName(name);
    return actor;
}

// The objects that calls carry and answer, counted so that holding them anywhere is safe.
struct SlotValues {
    v3d_CUtilQlmChunkPtr paramChunk = QlmChunk_New();
    v3d_CUtilQlmChunkPtr answerChunk = QlmChunk_New();
    v3d_FrmActorPtr paramActor = NamedActor("param actor");
    v3d_FrmActorPtr answerActor = NamedActor("answer actor");
    v3d_CUtilPtr<v3d_CFrmAdmin> scope = new v3d_CFrmAdmin;

    // Built on first use and then shared, because the `Text` overloads recognise these objects by
    // address: a row's lambda and the code that prints the value must see the same instance. The
    // unnamed namespace gives each test source that includes this header its own set.
    static SlotValues& Get() {
        static SlotValues values;
        return values;
    }
};

inline std::string Text(int v) {
    return std::to_string(v);
}
// Uses a stream rather than `std::to_string`, which would write 2.5 as "2.500000". The default
// stream format drops trailing zeros and keeps six significant digits, so 0.25f becomes "0.25" and
// 3.0f becomes "3", as the rows spell them.
inline std::string Text(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
inline std::string Text(const v3d_CUtilStr& v) {
    return std::string(v.View());
}
// Actors are told apart by name alone, so two actors with the same name give the same text.
inline std::string Text(const v3d_CFrmActor* actor) {
    return actor != nullptr ? std::string(actor->GetName().View()) : "null";
}
// Takes over when the static type is only the object base. The cast finds out whether it is an
// actor, so the actor answered by `objCall` still prints its name; the shared scope is recognised
// by address, and other objects become "obj".
inline std::string Text(const v3d_CCompObj* obj) {
    if (obj == nullptr) return "null";
    if (const auto* actor = dynamic_cast<const v3d_CFrmActor*>(obj)) return Text(actor);
    return obj == SlotValues::Get().scope.Get() ? "scope" : "obj";
}
inline std::string Text(const v3d_CUtilQlmChunk* chunk) {
    const SlotValues& v = SlotValues::Get();
    if (chunk == nullptr) return "null";
    // Compares addresses, not content: a relay that passed on a copy of the parameter chunk would
    // show as "chunk" instead of "param chunk". Chunks a test makes for itself also print as
    // "chunk".
    return chunk == v.paramChunk.Get() ? "param chunk" : chunk == v.answerChunk.Get() ? "answer chunk" : "chunk";
}
// The counted pointer overloads unwrap and forward, so an empty pointer prints "null" just like a
// raw null one, which is the zero text of the rows that answer pointers.
inline std::string Text(const v3d_FrmActorPtr& p) {
    return Text(p.Get());
}
inline std::string Text(const v3d_FrmObjPtr& p) {
    return Text(p.Get());
}
inline std::string Text(const v3d_CUtilQlmChunkPtr& p) {
    return Text(p.Get());
}
// Joins `n` elements with commas and no spaces, starting at `f`, which must have at least `n` of
// them. For 1, 2, 3 the result is "1,2,3"; with `n` zero it is empty.
template <class F>
std::string Floats(const F* f, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i > 0 ? "," : "") + Text(f[i]);
    return out;
}
inline std::string Text(const v3d_FrmVec3f& v) {
    return Text(v.x) + "," + Text(v.y) + "," + Text(v.z);
}
inline std::string Text(const v3d_FrmVec4f& v) {
    return Text(v.x) + "," + Text(v.y) + "," + Text(v.z) + "," + Text(v.w);
}
inline std::string Text(const v3d_FrmQuatf& q) {
    return Text(q.x) + "," + Text(q.y) + "," + Text(q.z) + "," + Text(q.w);
}
// The bar separates translation from rotation, so {{1, 2, 3}, {4, 5, 6, 7}} prints as
// "1,2,3|4,5,6,7".
inline std::string Text(const v3d_FrmTranslQuatf& t) {
    return Text(t.t) + "|" + Text(t.q);
}
// Prints the elements in storage order, so a transposed matrix gives a different text.
inline std::string Text(const v3d_FrmMat3x3f& m) {
    return Floats(m.m, 9);
}
inline std::string Text(const v3d_FrmMat4x4f& m) {
    return Floats(m.m, 16);
}
// Needed beside the object overload because `actorCallAdmin` passes its scope as an admin pointer.
// Only the shared scope prints as "scope"; another admin prints as "admin", so a relay that
// substitutes its own is noticed.
inline std::string Text(const v3d_CFrmAdmin* scope) {
    return scope == SlotValues::Get().scope.Get() ? "scope" : scope != nullptr ? "admin" : "null";
}

// Matrices whose elements count up from first, so that every element shows.
inline v3d_FrmMat3x3f Mat3(float first) {
    v3d_FrmMat3x3f m;
    // `Mat3(11)` holds 11 to 19 and `Mat3(1)` holds 1 to 9, so the parameter of `callMat3x3f`
    // cannot be mistaken for the answer of `mat3x3fCall`.
    for (int i = 0; i < 9; ++i) m.m[i] = first + static_cast<float>(i);
    return m;
}
inline v3d_FrmMat4x4f Mat4(float first) {
    v3d_FrmMat4x4f m;
    for (int i = 0; i < 16; ++i) m.m[i] = first + static_cast<float>(i);
    return m;
}

// What the recorder answers: a distinct, non-zero value of each result type.
template <class R>
R RecorderAnswer() {
    // The type picks one branch at compile time, and its value must print as the `answer` text of
    // the row: 2.5f as "2.5", the shared answer actor as "answer actor". Being non-zero, an answer
    // cannot be confused with the row's `zero`. For `void` no branch applies and the body is
    // empty, which is what a command needs.
    if constexpr (std::is_same_v<R, int>)
        return 7;
    else if constexpr (std::is_same_v<R, float>)
        return 2.5f;
    else if constexpr (std::is_same_v<R, v3d_CUtilStr>)
        return "seven";
    else if constexpr (std::is_same_v<R, v3d_CUtilQlmChunkPtr>)
        return SlotValues::Get().answerChunk;
    else if constexpr (std::is_same_v<R, v3d_FrmVec3f>)
        return {1, 2, 3};
    else if constexpr (std::is_same_v<R, v3d_FrmMat3x3f>)
        return Mat3(1);
    else if constexpr (std::is_same_v<R, v3d_FrmQuatf>)
        return {5, 6, 7, 8};
    else if constexpr (std::is_same_v<R, v3d_FrmTranslQuatf>)
        return {{1, 2, 3}, {4, 5, 6, 7}};
    else if constexpr (std::is_same_v<R, v3d_FrmVec4f>)
        return {4, 3, 2, 1};
    else if constexpr (std::is_same_v<R, v3d_FrmMat4x4f>)
        return Mat4(1);
    else if constexpr (std::is_same_v<R, v3d_FrmActorPtr>)
        return SlotValues::Get().answerActor;
    else if constexpr (std::is_same_v<R, v3d_FrmObjPtr>)
        return SlotValues::Get().answerActor.Get();
}

// Puts one space before each text, so the arguments 4 and 5 give " 4 5". The fold over the comma
// operator runs left to right, which keeps the parameters in call order.
template <class... A>
std::string ParamText(const A&... args) {
    std::string out;
    ((out += " " + Text(args)), ...);
    return out;
}

// Writes every call down as "slot info sender cmd params..." and answers `RecorderAnswer`.
class SlotRecorder : public v3d_CFrmActor {
public:
    explicit SlotRecorder(const char* name = "recorder") { SetName(name); }

// The 0 put before the slot's own arguments gives `ParamText` something to print even when there
// are none, and `substr(2)` then cuts its " 0" off again. For `callIntInt` with 4 and 5, " 0 4 5"
// becomes " 4 5"; for `call`, " 0" becomes the empty string. The line goes into `calls` first,
// since the journal copies it from there with the recorder's name in front.
#define V3D_TEST_RECORD(slot, R, params, args, sig)                                          \
    R slot(V3D_FRM_SLOT_PARAMS params) override {                                            \
        calls.push_back(#slot " " + Text(info) + " " + Text(sender) + " " + cmd.GetChars() + \
                        ParamText(0 V3D_FRM_EXPAND args).substr(2));                         \
        if (journal != nullptr) journal->push_back(Text(this) + ": " + calls.back());        \
        return RecorderAnswer<R>();                                                          \
    }
    // Expands the macro once per slot in the list, so the recorder follows the list by itself,
    // while the rows of `SlotCases` have to be written by hand. `override` makes the compiler
    // reject an expansion that matches no virtual method of the base.
    V3D_FRM_CALLS(V3D_TEST_RECORD)
#undef V3D_TEST_RECORD

    std::vector<std::string> calls;
    // When set, every call is also written here after the recorder's name, so that the order of
    // calls across several recorders shows.
    std::vector<std::string>* journal = nullptr;
};

// One row per slot: how to call it, the texts of the parameters it passes and of the answers.
struct SlotCase {
    // Must be spelt exactly like the method, because the recorder writes the method's own name and
    // `Recorded` writes this text; tests also look rows up by it.
    const char* slot;
    // Command rows leave `answer` and `zero` empty. An empty `zero` alone does not mark a command,
    // since the zero of `strCall` is the empty string too.
    bool isCommand;
    // Calls the slot with the command "cmd" and answers the text of its result ("" for commands).
    std::string (*invoke)(v3d_CFrmActor& actor, const v3d_CUtilStr& info, v3d_CFrmActor* sender);
    // Starts with a space when there are parameters and is empty otherwise, because `Recorded`
    // appends it straight after the command.
    const char* params;     // as the recorder writes them, after the command
    const char* answer;     // the recorder's answer
    const char* zero;       // the zero of the result type
    const char* signature;  // of the not-understood report
};

// The table is built once and handed out by reference, so rows stay valid for tests that keep a
// pointer to one. The lambdas capture nothing, as they must to convert to the plain function
// pointer in `invoke`, and therefore fetch shared objects through `SlotValues::Get()`. Values
// passed in a lambda and the row's `params` have to be changed together.
inline const std::vector<SlotCase>& SlotCases() {
    static const std::vector<SlotCase> cases = {
        {"intCall", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return Text(a.intCall(i, s, "cmd")); }, "",
         "7", "0", "int intCall( str info, actor sender, str cmd )"},
        {"floatCall", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return Text(a.floatCall(i, s, "cmd")); }, "",
         "2.5", "0", "float floatCall( str info, actor sender, str cmd )"},
        {"strCall", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return Text(a.strCall(i, s, "cmd")); }, "",
         "seven", "", "str strCall( str info, actor sender, str cmd )"},
        {"chunkCall", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return Text(a.chunkCall(i, s, "cmd")); }, "",
         "answer chunk", "null", "chunk chunkCall( str info, actor sender, str cmd )"},
        {"vec3fCall", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return Text(a.vec3fCall(i, s, "cmd")); }, "",
         "1,2,3", "0,0,0", "vec3f vec3fCall( str info, actor sender, str cmd )"},
        {"mat3x3fCall", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return Text(a.mat3x3fCall(i, s, "cmd")); }, "",
         "1,2,3,4,5,6,7,8,9", "0,0,0,0,0,0,0,0,0", "mat3x3f mat3x3fCall( str info, actor sender, str cmd )"},
        {"quatfCall", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return Text(a.quatfCall(i, s, "cmd")); }, "",
         "5,6,7,8", "0,0,0,0", "quatf quatfCall( str info, actor sender, str cmd )"},
        {"translquatfCall", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return Text(a.translquatfCall(i, s, "cmd")); },
         "", "1,2,3|4,5,6,7", "0,0,0|0,0,0,0", "translQuatf translquatfCall( str info, actor sender, str cmd )"},
        {"vec4fCall", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return Text(a.vec4fCall(i, s, "cmd")); }, "",
         "4,3,2,1", "0,0,0,0", "vec4f vec4fCall( str info, actor sender, str cmd )"},
        {"mat4x4fCall", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return Text(a.mat4x4fCall(i, s, "cmd")); }, "",
         "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
         "mat4x4f mat4x4fCall( str info, actor sender, str cmd )"},
        {"actorCall", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return Text(a.actorCall(i, s, "cmd")); }, "",
         "answer actor", "null", "actor actorCall( str info, actor sender, str cmd )"},
        {"actorCallAdmin", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             // The only slot here that both answers a value and takes a parameter after the
             // command, so its row fills `params` and `answer` alike.
             return Text(a.actorCallAdmin(i, s, "cmd", SlotValues::Get().scope.Get()));
         },
         " scope", "answer actor", "null", "actor actorCallAdmin( str info, actor sender, str cmd, admin adm )"},
        {"objCall", false,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return Text(a.objCall(i, s, "cmd")); }, "",
         "answer actor", "null", "obj objCall( str info, actor sender, str cmd )"},
        {"call", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) { return a.call(i, s, "cmd"), std::string(); },
         "", "", "", "void call( str info, actor sender, str cmd )"},
        {"callInt", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             // The comma operator makes the call first and then yields an empty string, so a
             // command fits the same function type as the slots that answer.
             return a.callInt(i, s, "cmd", -3), std::string();
         },
         " -3", "", "", "void callInt( str info, actor sender, str cmd, int param )"},
        {"callIntInt", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             // Two different values, so swapped parameters would be recorded as " 5 4" and fail
             // the comparison.
             return a.callIntInt(i, s, "cmd", 4, 5), std::string();
         },
         " 4 5", "", "", "void callIntInt( str info, actor sender, str cmd, int param1, int param2 )"},
        {"callFloat", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             // A quarter is exact in binary, so the printed text is "0.25" without rounding noise.
             return a.callFloat(i, s, "cmd", 0.25f), std::string();
         },
         " 0.25", "", "", "void callFloat( str info, actor sender, str cmd, float param )"},
        {"callStr", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             return a.callStr(i, s, "cmd", "text"), std::string();
         },
         " text", "", "", "void callStr( str info, actor sender, str cmd, str param )"},
        {"callChunk", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             return a.callChunk(i, s, "cmd", SlotValues::Get().paramChunk.Get()), std::string();
         },
         " param chunk", "", "", "void callChunk( str info, actor sender, str cmd, chunk param )"},
        {"callVec3f", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             // The fraction in the first component would be lost, and so noticed, if the vector
             // passed through integers on its way.
             return a.callVec3f(i, s, "cmd", {1.5f, 2, 3}), std::string();
         },
         " 1.5,2,3", "", "", "void callVec3f( str info, actor sender, str cmd, vec3f param )"},
        {"callMat3x3f", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             return a.callMat3x3f(i, s, "cmd", Mat3(11)), std::string();
         },
         " 11,12,13,14,15,16,17,18,19", "", "", "void callMat3x3f( str info, actor sender, str cmd, mat3x3f param )"},
        {"callQuatf", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             return a.callQuatf(i, s, "cmd", {1, 2, 3, 4}), std::string();
         },
         " 1,2,3,4", "", "", "void callQuatf( str info, actor sender, str cmd, quatf param )"},
        {"callTranslquatf", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             // The inner braces fill translation first and rotation second. All seven numbers
             // differ, so a component that moves between the two parts changes the text.
             return a.callTranslquatf(i, s, "cmd", {{9, 8, 7}, {6, 5, 4, 3}}), std::string();
         },
         " 9,8,7|6,5,4,3", "", "", "void callTranslquatf( str info, actor sender, str cmd, translquatf param )"},
        {"callVec4f", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             return a.callVec4f(i, s, "cmd", {-1, -2, -3, -4}), std::string();
         },
         " -1,-2,-3,-4", "", "", "void callVec4f( str info, actor sender, str cmd, vec4f param )"},
        {"callMat4x4f", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             return a.callMat4x4f(i, s, "cmd", Mat4(21)), std::string();
         },
         " 21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36", "", "",
         "void callMat4x4f( str info, actor sender, str cmd, mat4x4f param )"},
        {"callActor", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             // Passes a raw pointer; the shared values hold the reference that keeps the actor
             // alive for the rest of the run.
             return a.callActor(i, s, "cmd", SlotValues::Get().paramActor.Get()), std::string();
         },
         " param actor", "", "", "void callActor( str info, actor sender, str cmd, actor param )"},
        {"callObj", true,
         [](v3d_CFrmActor& a, const v3d_CUtilStr& i, v3d_CFrmActor* s) {
             // Passes an object that is not an actor, so the recorded text comes from the address
             // check in the object overload and not from a name.
             return a.callObj(i, s, "cmd", SlotValues::Get().scope.Get()), std::string();
         },
         " scope", "", "", "void callObj( str info, actor sender, str cmd, obj param )"},
    };
    return cases;
}

// What the recorder writes for a call of the row's slot with that info and sender.
inline std::string Recorded(const SlotCase& c, const char* info, const char* sender) {
    // The command is fixed because each row's lambda passes "cmd". The `callIntInt` row with
    // "info" and "sender" gives "callIntInt info sender cmd 4 5"; for a call without a sender,
    // pass "null", as the recorder writes it.
    return std::string(c.slot) + " " + info + " " + sender + " cmd" + c.params;
}

}  // namespace
