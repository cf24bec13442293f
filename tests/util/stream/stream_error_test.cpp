/*
 * Checks both outcomes of v3d_UtilStreamReport: a handler receives the message under the class
 * given as template argument, while a null handler makes the call throw it. Both tests share one
 * probe message with three placeholders.
 */
#include "util/stream/stream_error.h"

#include <typeindex>
#include <typeinfo>

#include "util/stream/msg_recorder.h"

namespace {

constexpr v3d_UtilMsgDef kProbe{"util/stream/util_probe.case", "[0:]Probe \"[1]\" at [2]."};

}  // namespace

TEST(StreamErrorTest, ReportGoesToTheHandlerWithItsClassAndArgumentsInOrder) {
    MsgRecorder rec;
    v3d_UtilStreamReport<v3d_CUtilStdStorageError>(rec.Handler(), kProbe, "here.qlm|3,1", "buffer", "12");
    ASSERT_EQ(rec.ErrorCount(), 1);
    const auto& e = rec.errors[0];
    EXPECT_EQ(e.type, std::type_index(typeid(v3d_CUtilStdStorageError)));
    EXPECT_EQ(e.msg.m_Code, kProbe.code);
    ASSERT_EQ(e.msg.GetArgCount(), 3);
    EXPECT_EQ(e.msg.GetArg(0), "here.qlm|3,1");
    EXPECT_EQ(e.msg.GetArg(1), "buffer");
    EXPECT_EQ(e.msg.GetArg(2), "12");
    EXPECT_TRUE(rec.infos.empty());
}

TEST(StreamErrorTest, ReportWithoutHandlerThrowsThePlainMessage) {
    try {
        v3d_UtilStreamReport<v3d_CUtilMemStreamError>(static_cast<v3d_CUtilMsgHandler*>(nullptr), kProbe, "", "mem");
        FAIL() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        // The catch clause would accept a derived class too, so the exact type is compared: what
        // is thrown must not be of the class named in the call.
        EXPECT_EQ(std::type_index(typeid(msg)), std::type_index(typeid(v3d_CUtilMsg)));
        EXPECT_EQ(msg.m_Code, kProbe.code);
        // The count follows the two arguments passed, not the three placeholders in the text.
        EXPECT_EQ(msg.GetArgCount(), 2);
        EXPECT_EQ(msg.GetArg(1), "mem");
    }
}
