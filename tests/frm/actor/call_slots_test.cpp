/*
 * Checks that the macro lists of call slots can generate whole classes. One expansion gives
 * Recorder, which writes down each call and answers a fixed value; another gives Relay, which
 * passes each call on to a target. The main test calls every slot on the relay, compares the
 * answers, and then compares the recorder's list, so a slot wired to the wrong name or losing a
 * parameter shows up. The second test counts the entries of the two partial lists and looks at
 * default answers.
 */
#include "frm/actor/call_slots.h"

#include <string>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/call_text.h"

namespace {

// Writes every call down, with its values, and answers a distinct value.
class Recorder : public v3d_CFrmActor {
public:
// The leading 0 gives Params a first argument, so a slot without parameters compiles by the same
// pattern. Its text, a space and "0", is cut off again by substr(2): for callInt with -3, " 0 -3"
// becomes " -3", and without parameters " 0" becomes empty.
#define RECORD(name, R, params, args, sig)                                                                  \
    R name(V3D_FRM_SLOT_PARAMS params) override {                                                           \
        calls.push_back(std::string(#name) + " " + Text(info) + " " + Text(sender) + " " + cmd.GetChars() + \
                        Params(0 V3D_FRM_EXPAND args).substr(2));                                           \
        return CallAnswer<R>();                                                                             \
    }
    V3D_FRM_CALLS(RECORD)
#undef RECORD
    std::vector<std::string> calls;
};

// Passes every slot on to its target under its own name, written once from the list.
class Relay : public v3d_CFrmActor {
public:
    // Only declares the overrides; RELAY below defines them from the same list. The target is a
    // plain pointer used without a check, so it must be set before the first call and outlive the
    // last.
    V3D_FRM_CALLS(V3D_FRM_DECLARE_OVERRIDE)
    v3d_CFrmActor* target = nullptr;
};

// Replaces info by the relay's own name and leaves sender, command and parameters as they came.
// That is why info itself goes unused.
#define RELAY(name, R, params, args, sig)                                \
    R Relay::name(V3D_FRM_SLOT_PARAMS params) {                          \
        v3d_FrmUnused(info);                                             \
        return target->name(GetName(), sender, cmd V3D_FRM_EXPAND args); \
    }
V3D_FRM_CALLS(RELAY)
#undef RELAY

TEST(FrmCallSlotsTest, ListForwardsAll27SlotsWithTheirValues) {
    Recorder target;
    Relay relay;
    relay.SetName("relay");
    relay.target = &target;
    v3d_CFrmActor sender;
    v3d_CFrmAdmin scope;
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    const v3d_CUtilStr info = "caller";
    v3d_CFrmActor* s = &sender;

    EXPECT_EQ(relay.intCall(info, s, "c"), 7);
    EXPECT_EQ(relay.floatCall(info, s, "c"), 2.5f);
    EXPECT_EQ(relay.strCall(info, s, "c"), "seven");
    // AnswerChunk keeps one static chunk, so equal addresses prove that the recorder's own answer
    // came back.
    EXPECT_EQ(relay.chunkCall(info, s, "c").Get(), AnswerChunk().Get());
    EXPECT_EQ(relay.vec3fCall(info, s, "c"), (v3d_FrmVec3f{1, 2, 3}));
    EXPECT_EQ(relay.mat3x3fCall(info, s, "c"), v3d_FrmMat3x3f::Identity());
    EXPECT_EQ(Text(relay.quatfCall(info, s, "c")), "0,0,0,1");
    EXPECT_EQ(Text(relay.translquatfCall(info, s, "c")), "5,6,7|0,0,1,0");
    EXPECT_EQ(relay.vec4fCall(info, s, "c"), (v3d_FrmVec4f{1, 2, 3, 4}));
    EXPECT_EQ(relay.mat4x4fCall(info, s, "c"), v3d_FrmMat4x4f::Identity());
    // For actors and objects the recorder answers null, so the value tells little here; the list
    // of calls below shows that these slots were reached.
    EXPECT_EQ(relay.actorCall(info, s, "c"), nullptr);
    EXPECT_EQ(relay.actorCallAdmin(info, s, "c", &scope), nullptr);
    EXPECT_EQ(relay.objCall(info, s, "c"), nullptr);
    relay.call(info, s, "c");
    relay.callInt(info, s, "c", -3);
    relay.callIntInt(info, s, "c", 4, 5);
    relay.callFloat(info, s, "c", 0.25f);
    relay.callStr(info, s, "c", "text");
    relay.callChunk(info, s, "c", chunk.Get());
    relay.callVec3f(info, s, "c", {1, 2, 3});
    relay.callMat3x3f(info, s, "c", v3d_FrmMat3x3f::Identity());
    relay.callQuatf(info, s, "c", {1, 2, 3, 4});
    relay.callTranslquatf(info, s, "c", {{1, 2, 3}, {4, 5, 6, 7}});
    relay.callVec4f(info, s, "c", {4, 3, 2, 1});
    relay.callMat4x4f(info, s, "c", v3d_FrmMat4x4f::Identity());
    relay.callActor(info, s, "c", nullptr);
    relay.callObj(info, s, "c", &scope);

    // The second word is "relay" in each line although the calls were made with "caller". Pointers
    // appear only as "ptr" or "null", and matrices by their first and last element, so an identity
    // reads "1..1".
    const std::vector<std::string> expected = {
        "intCall relay ptr c",
        "floatCall relay ptr c",
        "strCall relay ptr c",
        "chunkCall relay ptr c",
        "vec3fCall relay ptr c",
        "mat3x3fCall relay ptr c",
        "quatfCall relay ptr c",
        "translquatfCall relay ptr c",
        "vec4fCall relay ptr c",
        "mat4x4fCall relay ptr c",
        "actorCall relay ptr c",
        "actorCallAdmin relay ptr c ptr",
        "objCall relay ptr c",
        "call relay ptr c",
        "callInt relay ptr c -3",
        "callIntInt relay ptr c 4 5",
        "callFloat relay ptr c 0.25",
        "callStr relay ptr c text",
        "callChunk relay ptr c ptr",
        "callVec3f relay ptr c 1,2,3",
        "callMat3x3f relay ptr c 1..1",
        "callQuatf relay ptr c 1,2,3,4",
        "callTranslquatf relay ptr c 1,2,3|4,5,6,7",
        "callVec4f relay ptr c 4,3,2,1",
        "callMat4x4f relay ptr c 1..1",
        "callActor relay ptr c null",
        "callObj relay ptr c ptr",
    };
    EXPECT_EQ(target.calls, expected);
}

TEST(FrmCallSlotsTest, SlotCountsAndDefaults) {
    int values = 0, commands = 0;
// Each list entry expands to one increment and its arguments are ignored. The sums 13 and 14 make
// up the 27 slots of the test above.
#define COUNT_VALUE(name, R, params, args, sig) ++values;
#define COUNT_COMMAND(name, R, params, args, sig) ++commands;
    V3D_FRM_VALUE_CALLS(COUNT_VALUE)
    V3D_FRM_COMMAND_CALLS(COUNT_COMMAND)
#undef COUNT_VALUE
#undef COUNT_COMMAND
    EXPECT_EQ(values, 13);
    EXPECT_EQ(commands, 14);
    EXPECT_EQ(v3d_FrmCallDefault<v3d_FrmQuatf>().w, 0.0f) << "the zero quaternion, not the identity";
    // An identity matrix would have 1 here, so 0 shows that the default is the zero matrix.
    EXPECT_EQ(v3d_FrmCallDefault<v3d_FrmMat3x3f>().m[0], 0.0f);
}

}  // namespace
