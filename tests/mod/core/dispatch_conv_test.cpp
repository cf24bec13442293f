/*
 * Checks the converters that replace the arguments of a dispatched command. A configuration field
 * or a type code is turned into a converter of kind void, int, float or string, which then sends
 * the matching call to an actor. The tests follow that path from the choice by field content
 * through text form, string pooling and sending to serialization, where a null reference is
 * included.
 */
#include "mod/core/dispatch_conv.h"

#include "mod/core/mod_fixture.h"

namespace {

using DispatchConvTest = ModTest;

TEST_F(DispatchConvTest, FieldContentChoosesTheConverter) {
    const struct {
        const char* field;
        v3d_ModCoreConvType type;  // None: no converter
        const char* text;
        bool reported;
    } cases[] = {
        {"p", v3d_ModCoreConvType::Void, "void", false},
        {"p -12", v3d_ModCoreConvType::Int, "-12", false},
        {"p 1.5", v3d_ModCoreConvType::Float, "1.5", false},
        {"p 3.0", v3d_ModCoreConvType::Float, "3.", false},
        {"p \"q\\\"x\"", v3d_ModCoreConvType::Str, "\"q\\\"x\"", false},
        {"p 1 2", v3d_ModCoreConvType::None, "", true},
        {"p 1 2.5", v3d_ModCoreConvType::None, "", true},
        {"p {}", v3d_ModCoreConvType::None, "", true},
        {"p \"a\" {}", v3d_ModCoreConvType::None, "", true},
    };
    // Each row starts with an empty error list so that errors[0] belongs to it. Two values or a
    // chunk in the field give no converter and one error; "p 3.0" gives a float whose text "3."
    // keeps the dot that tells it from an int.
    for (const auto& c : cases) {
        rec.errors.clear();
        const v3d_CUtilQlmChunkPtr chunk = Chunk(c.field);
        const v3d_ModCoreConvPtr conv = v3d_ModCoreMakeConv(rec.Handler(), chunk->FindField("p"), env.Get());
        EXPECT_EQ(conv ? conv->GetType() : v3d_ModCoreConvType::None, c.type) << c.field;
        EXPECT_EQ(conv ? conv->GetValueText() : v3d_CUtilStr(), c.text) << c.field;
        EXPECT_EQ(rec.ErrorCount(), c.reported ? 1 : 0) << c.field;
        if (c.reported) {
            EXPECT_EQ(rec.LastCode(), "mod/core/mod_core_dispatch.unknown_conv");
            EXPECT_EQ(rec.errors[0].msg.GetArg(0), "cfg.qlm|1,1") << "at the field";
        }
    }
    // A null field pointer is allowed and gives no converter.
    EXPECT_FALSE(v3d_ModCoreMakeConv(rec.Handler(), nullptr, env.Get()));
}

TEST_F(DispatchConvTest, StringValuesArePooled) {
    const v3d_CUtilQlmChunkPtr chunk = Chunk("p \"pooled\"");
    const v3d_ModCoreConvPtr conv = v3d_ModCoreMakeConv(rec.Handler(), chunk->FindField("p"), env.Get());
    const auto* str = dynamic_cast<const v3d_CModCoreDispatchConvStr*>(conv.Get());
    ASSERT_NE(str, nullptr);
    // Equal text would not be enough here: sharing the block with the environment's string is what
    // proves the pooling.
    EXPECT_TRUE(str->m_Value.SharesBlockWith(env->GetShared("pooled")));
}

TEST_F(DispatchConvTest, TypeCodesMakeZeroValuedConverters) {
    // The range runs past both ends: codes 1 to 4 must come back as the converter's own type,
    // while -1, 0 and 5 give null, which the check maps to 0.
    for (int code = -1; code <= 5; ++code) {
        const v3d_ModCoreConvPtr conv = v3d_ModCoreMakeConv(code);
        EXPECT_EQ(conv ? static_cast<int>(conv->GetType()) : 0, code >= 1 && code <= 4 ? code : 0) << code;
    }
    EXPECT_EQ(v3d_ModCoreMakeConv(2)->GetValueText(), "0");
    EXPECT_EQ(v3d_ModCoreMakeConv(4)->GetValueText(), "\"\"");
}

TEST_F(DispatchConvTest, EachKindSendsItsOwnCommandWithItsValue) {
    Probe* door = AddProbe("door");
    const v3d_ModCoreConvPtr convs[] = {new v3d_CModCoreDispatchConvVoid, new v3d_CModCoreDispatchConvInt(-4),
                                        new v3d_CModCoreDispatchConvFloat(0.5f), new v3d_CModCoreDispatchConvStr("on")};
    // A log line reads target, slot, info, command, value, so -4 must arrive through callInt and
    // nothing may follow "go" for the void kind.
    for (const v3d_ModCoreConvPtr& conv : convs) conv->Send(*door, "via", nullptr, "go");
    const std::vector<std::string> expected = {"door call via go", "door callInt via go -4",
                                               "door callFloat via go 0.5", "door callStr via go on"};
    EXPECT_EQ(CallLog(), expected);
}

TEST_F(DispatchConvTest, ConverterReferencesRoundTrip) {
    v3d_ModCoreConvPtr convs[] = {nullptr, new v3d_CModCoreDispatchConvVoid, new v3d_CModCoreDispatchConvInt(-4),
                                  new v3d_CModCoreDispatchConvFloat(0.5f), new v3d_CModCoreDispatchConvStr("on")};
    Write([&](v3d_CCompSerCtx& ctx) {
        for (v3d_ModCoreConvPtr& conv : convs) v3d_CompSer(ctx, "store", conv);
    });
    v3d_ModCoreConvPtr loaded[std::size(convs)];
    Read([&](v3d_CCompSerCtx& ctx) {
        // Reading makes as many calls in the same order as writing did; the null slot takes its
        // turn as well.
        for (v3d_ModCoreConvPtr& conv : loaded) v3d_CompSer(ctx, "load", conv);
    });
    EXPECT_FALSE(loaded[0]);
    for (std::size_t i = 1; i < std::size(convs); ++i) {
        ASSERT_TRUE(loaded[i]) << i;
        EXPECT_NE(loaded[i], convs[i]);
        EXPECT_EQ(loaded[i]->GetType(), convs[i]->GetType());
        EXPECT_EQ(loaded[i]->GetValueText(), convs[i]->GetValueText());
    }
}

}  // namespace
