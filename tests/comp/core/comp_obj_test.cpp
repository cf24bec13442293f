#include "comp/core/comp_obj.h"

#include "comp/core/factory.h"
#include "comp/test_module.h"
#include "util/stream/msg_recorder.h"

namespace {

class Unrelated : public v3d_CCompObj {};

}  // namespace

TEST(CompObjTest, ComponentsStartUncountedAndDieWithTheirLastReference) {
    Lives::Reset();
    {
        v3d_CUtilPtr<v3d_CCompObj> held = new TestPlain;
        EXPECT_EQ(held->GetRefCount(), 1);
        v3d_CUtilPtr<v3d_CCompObj> second = held;
        EXPECT_EQ(held->GetRefCount(), 2);
    }
    EXPECT_EQ(Lives::destroyed, 1);
}

TEST(CompObjTest, TypeNamesComeFromTheRuntimeClass) {
    const v3d_CUtilPtr<v3d_CCompObj> other = new TestOther;
    EXPECT_EQ(v3d_CompGetTypeName(other.Get()), "(anonymous namespace)::TestOther");
    EXPECT_EQ(v3d_CompGetTypeName(static_cast<const v3d_CCompObj*>(nullptr)), "<null-pointer>");
    EXPECT_EQ(v3d_CompGetStaticTypeName<TestPlain>(), "(anonymous namespace)::TestPlain");
    EXPECT_EQ(v3d_CompGetStaticTypeName<v3d_CCompObjWrap<int>>(), "v3d_CCompObjWrap<int>");
}

TEST(CompObjTest, SilentCastAnswersNullForNullAndOtherClasses) {
    const v3d_CUtilPtr<v3d_CCompObj> other = new TestOther;
    EXPECT_EQ(v3d_CompCast<TestPlain>(other), other.Get());
    EXPECT_EQ(v3d_CompCast<Unrelated>(other), nullptr);
    EXPECT_EQ(v3d_CompCast<TestPlain>(static_cast<v3d_CCompObj*>(nullptr)), nullptr);
}

TEST(CompObjTest, CheckedCastReportsTheWrongClassWithAnEmptyTypeName) {
    MsgRecorder rec;
    const v3d_CUtilPtr<v3d_CCompObj> other = new TestOther;
    EXPECT_EQ(v3d_CompObjCast<TestPlain>(rec.Handler(), "here", other), other.Get());
    EXPECT_EQ(v3d_CompObjCast<TestPlain>(rec.Handler(), "here", static_cast<v3d_CCompObj*>(nullptr)), nullptr);
    EXPECT_EQ(rec.ErrorCount(), 0);

    EXPECT_EQ(v3d_CompObjCast<Unrelated>(rec.Handler(), "here", other), nullptr);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "here: Class \"\" has runtime type \"(anonymous namespace)::TestOther\" which cannot be casted to "
              "\"(anonymous namespace)::Unrelated\".");
    EXPECT_EQ(other->GetRefCount(), 1);

    EXPECT_THROW(v3d_CompObjCast<Unrelated>(nullptr, "here", other), v3d_CUtilMsg);
}

TEST(CompObjTest, WrapHoldsOneValueAsAComponent) {
    const v3d_CUtilPtr<v3d_CCompObjWrap<v3d_CUtilStr>> wrap = new v3d_CCompObjWrap<v3d_CUtilStr>("payload");
    const v3d_CUtilPtr<v3d_CCompObj> asComponent = wrap;
    auto* back = v3d_CompCast<v3d_CCompObjWrap<v3d_CUtilStr>>(asComponent);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Value, "payload");
    EXPECT_EQ(v3d_CompCast<v3d_CCompObjWrap<int>>(asComponent), nullptr);
}

TEST(CompObjTest, VersionsMatchOnlyWhenEqualAndBothEmptyOrBothNot) {
    const struct {
        const char* requested;
        const char* own;
        bool equal;
    } cases[] = {
        {"", "", true},
        {"cvsds5o_h82m9b", "cvsds5o_h82m9b", true},
        {"", "cvsds5o_h82m9b", false},
        {"cvsds5o_h82m9b", "", false},
        {"cvsds5o_h82m9", "cvsds5o_h82m9b", false},
        {"CVSDS5O_H82M9B", "cvsds5o_h82m9b", false},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        EXPECT_EQ(v3d_CompCheckVersion(rec.Handler(), "i", "t", c.requested, c.own), c.equal) << c.requested;
        EXPECT_EQ(rec.ErrorCount(), c.equal ? 0 : 1) << c.requested;
    }
    MsgRecorder rec;
    v3d_CompCheckVersion(rec.Handler(), "cfg|3,4", "dispatch", "old", v3d_CompBuildKey);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.LastCode(), "comp/core/comp_obj.version_error");
    EXPECT_EQ(rec.errors[0].msg.FormatText(),
              "cfg|3,4: Version error for creating component \"dispatch\". Needing version \"old\", but having "
              "version \"cvsds5o_h82m9b\".");
}

TEST(CompObjTest, SerializableBaseAnswersEmptyTypeStrings) {
    class Ser : public v3d_CCompSerObj {
    public:
        void Serialize(v3d_CCompSerCtx&, const v3d_CUtilStr&) override {}
    };
    Ser ser;
    ser.SetCompType("a.b", "v");
    v3d_CUtilStr name = "x", version = "y";
    ser.GetCompType(name, version);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_TRUE(version.IsEmpty());
}
