/*
 * Checks the converters that carry one config value to an actor. CreateTypeConv chooses the type
 * from a parsed field, Send passes the value on through the matching typed call, and
 * SerializeValue stores and loads it. The tests follow a value from config text to the call a
 * probe actor logs, then look at string sharing and at a round trip through a stream.
 */
#include "game/action/type_conv.h"

#include "game/action/action_fixture.h"

namespace {

using TypeConvTest = ActionTest;

// Exactly one plain value gives an int, float or string converter. No value, several values, a
// nested chunk or a missing field still give a converter, of the void type, and sending that makes
// a call without a value.
TEST_F(TypeConvTest, AFieldGivesTheConverterOfItsOneValue) {
    using T = zt_UtilTypeConvType;
    const struct {
        const char* field;
        T type;
        const char* text;
        const char* sent;
    } cases[] = {
        {"p 3", T::Int, "3", "probe callInt test go 3"},
        {"p -2.5", T::Float, "-2.5", "probe callFloat test go -2.5"},
        {"p \"walk on\"", T::Str, "walk on", "probe callStr test go walk on"},
        {"p", T::Void, "void", "probe call test go"},
        {"p 1 2", T::Void, "void", "probe call test go"},
        {"p 1 \"a\"", T::Void, "void", "probe call test go"},
        {"p { x 1 }", T::Void, "void", "probe call test go"},
        {"q 1", T::Void, "void", "probe call test go"},
    };
    Probe* probe = AddProbe("probe");
    for (const auto& c : cases) {
        const v3d_CUtilQlmChunkPtr chunk = Chunk(c.field);
        const zt_UtilTypeConvPtr conv = action::CreateTypeConv(chunk->FindField("p"), &env->GetStrPool());
        ASSERT_TRUE(conv) << c.field;
        EXPECT_EQ(conv->GetType(), c.type) << c.field;
        EXPECT_EQ(conv->GetValueText(), c.text) << c.field;
        // The probe serves all the cases, so the log is emptied to leave only this case's call in
        // it.
        CallLog().clear();
        conv->Send(*probe, "test", nullptr, "go");
        EXPECT_EQ(CallLog(), std::vector<std::string>{c.sent}) << c.field;
    }
    const v3d_CUtilQlmChunkPtr chunk = Chunk("p \"walk\"");
    EXPECT_EQ(action::CreateTypeConv(chunk->FindField("p"), nullptr)->GetType(), T::Void) << "a string needs a pool";
}

TEST_F(TypeConvTest, StringsFromOnePoolShareOneBuffer) {
    const v3d_CUtilQlmChunkPtr first = Chunk("p \"blink\"");
    const v3d_CUtilQlmChunkPtr second = Chunk("p \"blink\"");
    const zt_UtilTypeConvPtr a = action::CreateTypeConv(first->FindField("p"), &env->GetStrPool());
    const zt_UtilTypeConvPtr b = action::CreateTypeConv(second->FindField("p"), &env->GetStrPool());
    const auto& as = dynamic_cast<const zt_CUtilTypeConvStr&>(*a);
    const auto& bs = dynamic_cast<const zt_CUtilTypeConvStr&>(*b);
    EXPECT_TRUE(as.GetValue().SharesBlockWith(bs.GetValue()));
    // If both converters used the buffers of their own fields, the two parsed strings would
    // already share one, and the check above would say nothing about the pool.
    EXPECT_FALSE(as.GetValue().SharesBlockWith(first->FindField("p")->m_Strs[0]) &&
                 bs.GetValue().SharesBlockWith(second->FindField("p")->m_Strs[0]));
}

TEST_F(TypeConvTest, ValuesSurviveStoringAndLoading) {
    zt_UtilTypeConvPtr convs[] = {new zt_CUtilTypeConvVoid, new zt_CUtilTypeConvInt(-7),
                                  new zt_CUtilTypeConvFloat(0.25f), new zt_CUtilTypeConvStr("a \"b\"")};
    Write([&](v3d_CCompSerCtx& ctx) {
        for (const zt_UtilTypeConvPtr& conv : convs) conv->SerializeValue(ctx, "store");
    });
    // The converters are made before loading, so their types have to stand in the order in which
    // the values were written.
    zt_UtilTypeConvPtr read[] = {new zt_CUtilTypeConvVoid, new zt_CUtilTypeConvInt, new zt_CUtilTypeConvFloat,
                                 new zt_CUtilTypeConvStr};
    Read([&](v3d_CCompSerCtx& ctx) {
        for (const zt_UtilTypeConvPtr& conv : read) conv->SerializeValue(ctx, "load");
    });
    for (int i = 0; i < 4; ++i) EXPECT_EQ(read[i]->GetValueText(), convs[i]->GetValueText()) << i;
    EXPECT_EQ(rec.ErrorCount(), 0);
}

}  // namespace
