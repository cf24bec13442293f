/*
 * Runs the static accessors of v3d_CUtilQlmAccess over small fields built from letter patterns:
 * predicates, reporting checks, getters and setters. Reports land in a MsgRecorder, so a test can
 * compare their number, code, type and text. A null field is a case of its own: predicates and
 * checks answer false, getters hand out the default without a report, and setters do nothing.
 * Tables of cases carry the combinations, and the pattern or code streamed into an expectation
 * names the case that failed.
 */
#include "util/quilm/access.h"

#include <string>
#include <typeindex>

#include "util/base/number_text.h"
#include "util/stream/msg_recorder.h"

namespace {

using A = v3d_CUtilQlmAccess;

// A field named "f" at "t.qlm|4,2", filled from a pattern: one letter per value, i int, f float,
// s string, c chunk (so "iis" holds two ints and a string).
v3d_CUtilQlmFieldPtr Field(std::string_view kinds) {
    v3d_CUtilQlmFieldPtr field(new v3d_CUtilQlmField);
    field->m_Name = "f";
    field->m_Info = "t.qlm|4,2";
    // The number follows the letter's place in the whole pattern, not its place within a kind:
    // "iifsc" gives the ints 1 and 2, the float 3.5, the string "4" and a chunk. Numbers start at
    // 1, so they can't be mistaken for the negative defaults used below.
    int n = 0;
    for (char k : kinds) {
        ++n;
        switch (k) {
            case 'i': field->m_Ints.PushBack(n); break;
            // Halves are exact in binary, so the tests can compare these floats with EXPECT_EQ.
            case 'f': field->m_Floats.PushBack(n + 0.5f); break;
            case 's': field->m_Strs.PushBack(v3d_UtilIntToStr(n)); break;
            case 'c': field->m_Chunks.PushBack(QlmChunk_New()); break;
        }
    }
    return field;
}

// Wants exactly one recorded error, with the place and the name that Field gives as its two
// arguments, so it fits fields built there. The ASSERT_EQ leaves this helper before errors[0] is
// touched if nothing was recorded.
void ExpectOneReport(const MsgRecorder& rec, const char* code) {
    ASSERT_EQ(rec.ErrorCount(), 1) << code;
    const MsgRecorder::Entry& e = rec.errors[0];
    EXPECT_EQ(e.msg.m_Code, code);
    EXPECT_EQ(e.type, std::type_index(typeid(v3d_CUtilQlmError)));
    EXPECT_EQ(e.msg.GetArg(0), "t.qlm|4,2");
    EXPECT_EQ(e.msg.GetArg(1), "f");
    EXPECT_EQ(e.msg.GetArgCount(), 2);
}

}  // namespace

TEST(QlmAccessTest, PredicatesFollowTheKindsHeld) {
    // Expected: empty, only int/float/str/chunk, single int/float/str/chunk.
    const struct {
        // An empty field passes all four "only" tests but no "single" one, hence "111110000". One
        // int gives "010001000", and a second int drops the single bit. As soon as two kinds are
        // mixed, every answer is false.
        const char* kinds;
        const char* expected;
    } cases[] = {
        {"", "111110000"},   {"i", "010001000"},   {"ii", "010000000"},   {"f", "001000100"},  {"ff", "001000000"},
        {"s", "000100010"},  {"sss", "000100000"}, {"c", "000010001"},    {"cc", "000010000"}, {"is", "000000000"},
        {"if", "000000000"}, {"fc", "000000000"},  {"isfc", "000000000"},
    };
    for (const auto& c : cases) {
        const v3d_CUtilQlmFieldPtr f = Field(c.kinds);
        // The order here must match the order of the digits in the expected strings.
        const bool got[] = {A::IsEmpty(f.Get()),       A::IsOnlyInt(f.Get()),   A::IsOnlyFloat(f.Get()),
                            A::IsOnlyStr(f.Get()),     A::IsOnlyChunk(f.Get()), A::IsSingleInt(f.Get()),
                            A::IsSingleFloat(f.Get()), A::IsSingleStr(f.Get()), A::IsSingleChunk(f.Get())};
        std::string bits;
        for (bool b : got) bits += b ? '1' : '0';
        EXPECT_EQ(bits, c.expected) << c.kinds;
    }
    // Null is not the same as empty: even IsEmpty answers false for it.
    for (auto* pred : {A::IsEmpty, A::IsOnlyInt, A::IsOnlyFloat, A::IsOnlyStr, A::IsOnlyChunk, A::IsSingleInt,
                       A::IsSingleFloat, A::IsSingleStr, A::IsSingleChunk})
        EXPECT_FALSE(pred(nullptr));
}

// Takes each check through four situations: a field that passes, no field, a field that fails with
// a handler, and one that fails without.
TEST(QlmAccessTest, EachFailedCheckReportsOnceAtTheField) {
    using Check = bool (*)(v3d_CUtilMsgHandler*, const v3d_CUtilQlmField*);
    const struct {
        Check check;
        const char* failing;
        // For CheckOnlyFloat this is the empty pattern, because holding no value at all satisfies
        // the "only" checks.
        const char* passing;
        const char* code;
        const char* text;
    } cases[] = {
        {A::CheckOnlyInt, "iis", "ii", "util/quilm/util_qlm_access.field_only_int",
         "t.qlm|4,2: Field \"f\" has not only integers."},
        {A::CheckOnlyFloat, "if", "", "util/quilm/util_qlm_access.field_only_float",
         "t.qlm|4,2: Field \"f\" has not only floats."},
        {A::CheckOnlyStr, "sc", "ss", "util/quilm/util_qlm_access.field_only_str",
         "t.qlm|4,2: Field \"f\" has not only strings."},
        {A::CheckOnlyChunk, "fc", "cc", "util/quilm/util_qlm_access.field_only_chunk",
         "t.qlm|4,2: Field \"f\" has not only chunks."},
        {A::CheckSingleInt, "", "i", "util/quilm/util_qlm_access.field_single_int",
         "t.qlm|4,2: Field \"f\" has not exacly one integer."},
        {A::CheckSingleFloat, "i", "f", "util/quilm/util_qlm_access.field_single_float",
         "t.qlm|4,2: Field \"f\" has not exactly one float."},
        {A::CheckSingleStr, "ss", "s", "util/quilm/util_qlm_access.field_single_str",
         "t.qlm|4,2: Field \"f\" has not exactly one string."},
        {A::CheckSingleChunk, "sc", "c", "util/quilm/util_qlm_access.field_single_chunk",
         "t.qlm|4,2: Field \"f\" has not exactly one chunk."},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        // The temporary pointer returned by Field lives until the end of the full expression, so
        // the raw pointer stays valid during the check.
        EXPECT_TRUE(c.check(rec.Handler(), Field(c.passing).Get())) << c.code;
        EXPECT_FALSE(c.check(rec.Handler(), nullptr)) << c.code;
        // Counted before the failing call, so the single report expected afterwards can't come
        // from the passing or the null field.
        EXPECT_EQ(rec.ErrorCount(), 0) << c.code;
        EXPECT_FALSE(c.check(rec.Handler(), Field(c.failing).Get())) << c.code;
        ExpectOneReport(rec, c.code);
        EXPECT_EQ(rec.errors[0].msg.FormatText(), c.text);

        // With no handler to take the report, the check must throw it. ADD_FAILURE is reached only
        // if the call returns normally.
        try {
            c.check(nullptr, Field(c.failing).Get());
            ADD_FAILURE() << "no throw for " << c.code;
        } catch (const v3d_CUtilMsg& thrown) {
            EXPECT_EQ(thrown.m_Code, c.code);
        }
    }
}

// Runs both forms of every scalar getter, the one with out parameters and the one that returns the
// value, and expects the same result and the same report from each.
TEST(QlmAccessTest, ScalarGettersGiveTheSingleValueOrTheDefault) {
    const struct {
        const char* kinds;
        // Tells whether the getter finds its single value. If not, the default is expected along
        // with one report of the given code. The pattern "fi" fails for ints although it holds
        // exactly one, because the float beside it counts too.
        bool passes;
        const char* code;
    } ints[] = {{"i", true, ""},
                {"", false, "util/quilm/util_qlm_access.field_single_int"},
                {"ii", false, "util/quilm/util_qlm_access.field_single_int"},
                {"fi", false, "util/quilm/util_qlm_access.field_single_int"}},
      floats[] = {{"f", true, ""},
                  {"i", false, "util/quilm/util_qlm_access.field_single_float"},  // an int is no float
                  {"fs", false, "util/quilm/util_qlm_access.field_single_float"}},
      strs[] = {{"s", true, ""}, {"ss", false, "util/quilm/util_qlm_access.field_single_str"}},
      chunks[] = {{"c", true, ""}, {"cs", false, "util/quilm/util_qlm_access.field_single_chunk"}};
    auto expectReports = [](const MsgRecorder& rec, bool passes, const char* code) {
        if (passes) {
            EXPECT_EQ(rec.ErrorCount(), 0);
        } else {
            ExpectOneReport(rec, code);
        }
    };

    for (const auto& c : ints) {
        const v3d_CUtilQlmFieldPtr f = Field(c.kinds);
        // For "i" this is 1, the number Field gives the first letter; the failing patterns must
        // yield the default -7.
        const int expected = c.passes ? f->m_Ints.GetAt(0) : -7;
        MsgRecorder rec;
        // Starts with other text to show that the info is overwritten with the field's place even
        // when the check fails.
        v3d_CUtilStr info = "before";
        // Zero is neither a possible field value nor the default, so a getter that forgot to write
        // would be noticed.
        int value = 0;
        A::GetInt(value, info, rec.Handler(), f.Get(), -7);
        EXPECT_EQ(value, expected) << c.kinds;
        EXPECT_EQ(info, "t.qlm|4,2") << c.kinds;
        expectReports(rec, c.passes, c.code);
        // A recorder of its own keeps the reports of the second form apart from those of the
        // first.
        MsgRecorder rec2;
        EXPECT_EQ(A::GetInt(rec2.Handler(), f.Get(), -7), expected) << c.kinds;
        expectReports(rec2, c.passes, c.code);
    }
    for (const auto& c : floats) {
        const v3d_CUtilQlmFieldPtr f = Field(c.kinds);
        const float expected = c.passes ? f->m_Floats.GetAt(0) : -7.5f;
        MsgRecorder rec;
        v3d_CUtilStr info;
        float value = 0;
        A::GetFloat(value, info, rec.Handler(), f.Get(), -7.5f);
        EXPECT_EQ(value, expected) << c.kinds;
        EXPECT_EQ(info, "t.qlm|4,2");
        expectReports(rec, c.passes, c.code);
        MsgRecorder rec2;
        EXPECT_EQ(A::GetFloat(rec2.Handler(), f.Get(), -7.5f), expected) << c.kinds;
        expectReports(rec2, c.passes, c.code);
    }
    // Held in one string object because the comparisons below look at the shared block, which
    // equal text in another block would not satisfy.
    const v3d_CUtilStr fallback("dflt");
    for (const auto& c : strs) {
        const v3d_CUtilQlmFieldPtr f = Field(c.kinds);
        const v3d_CUtilStr expected = c.passes ? f->m_Strs.GetAt(0) : fallback;
        MsgRecorder rec;
        v3d_CUtilStr info;
        v3d_CUtilStr value;
        A::GetStr(value, info, rec.Handler(), f.Get(), fallback);
        // Stricter than comparing text: the getter must pass on the field's or the caller's string
        // itself, without a fresh copy.
        EXPECT_TRUE(value.SharesBlockWith(expected)) << c.kinds;
        expectReports(rec, c.passes, c.code);
        MsgRecorder rec2;
        EXPECT_TRUE(A::GetStr(rec2.Handler(), f.Get(), fallback).SharesBlockWith(expected)) << c.kinds;
        expectReports(rec2, c.passes, c.code);
    }
    for (const auto& c : chunks) {
        const v3d_CUtilQlmFieldPtr f = Field(c.kinds);
        v3d_CUtilQlmChunk* expected = c.passes ? f->m_Chunks.GetAt(0) : nullptr;
        MsgRecorder rec;
        v3d_CUtilStr info;
        // Starts out holding a chunk, so the failing pattern shows that the getter resets it to
        // null. Chunk getters take no default.
        v3d_CUtilQlmChunkPtr value = QlmChunk_New();
        A::GetChunk(value, info, rec.Handler(), f.Get());
        EXPECT_EQ(value.Get(), expected) << c.kinds;
        expectReports(rec, c.passes, c.code);
        MsgRecorder rec2;
        EXPECT_EQ(A::GetChunk(rec2.Handler(), f.Get()).Get(), expected) << c.kinds;
        expectReports(rec2, c.passes, c.code);
    }
}

TEST(QlmAccessTest, NullFieldGivesTheDefaultSilentlyAndKeepsTheInfo) {
    MsgRecorder rec;
    v3d_CUtilStr info = "caller";
    // Every out variable starts with something other than its default, so the expectations below
    // prove that each was written.
    int i = 3;
    float f = 3;
    bool b = false;
    v3d_CUtilStr s = "old";
    v3d_CUtilQlmChunkPtr c = QlmChunk_New();
    v3d_CUtilArray<int> ints{1, 2};
    A::GetInt(i, info, rec.Handler(), nullptr, 9);
    A::GetFloat(f, info, rec.Handler(), nullptr, 9.5f);
    A::GetBool(b, info, rec.Handler(), nullptr, true);
    A::GetStr(s, info, rec.Handler(), nullptr, "d");
    A::GetChunk(c, info, rec.Handler(), nullptr);
    A::GetIntArray(ints, info, rec.Handler(), nullptr);
    EXPECT_EQ(i, 9);
    EXPECT_EQ(f, 9.5f);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "d");
    EXPECT_FALSE(c);
    EXPECT_TRUE(ints.IsEmpty());
    // A null field has no place to tell, so the caller's text stays, unlike with a field that
    // merely fails its check.
    EXPECT_EQ(info, "caller");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// An int other than 0 and 1 is reported but still read as true, not as the fallback. The fallback
// counts only if there is no single int, as in the cases with none and with two.
TEST(QlmAccessTest, BoolIsZeroOrOneAndAnyOtherIntIsReportedTrue) {
    const struct {
        std::vector<int> ints;
        bool fallback;
        bool expected;
        const char* code;
    } cases[] = {
        {{0}, true, false, nullptr},
        {{1}, false, true, nullptr},
        {{2}, false, true, "util/quilm/util_qlm_access.field_boolval"},
        {{-1}, false, true, "util/quilm/util_qlm_access.field_boolval"},
        {{}, true, true, "util/quilm/util_qlm_access.field_single_int"},
        {{0, 1}, true, true, "util/quilm/util_qlm_access.field_single_int"},
    };
    for (const auto& c : cases) {
        v3d_CUtilQlmFieldPtr f = Field("");
        // Filled by hand, since Field would number the ints from 1 and could give neither 0 nor
        // -1.
        for (int v : c.ints) f->m_Ints.PushBack(v);
        MsgRecorder rec;
        v3d_CUtilStr info;
        // Starts as the opposite of what is expected, so leaving it untouched fails.
        bool value = !c.expected;
        A::GetBool(value, info, rec.Handler(), f.Get(), c.fallback);
        EXPECT_EQ(value, c.expected) << c.ints.size();
        if (c.code == nullptr) {
            EXPECT_EQ(rec.ErrorCount(), 0);
        } else {
            ExpectOneReport(rec, c.code);
        }
        MsgRecorder rec2;
        EXPECT_EQ(A::GetBool(rec2.Handler(), f.Get(), c.fallback), c.expected);
        EXPECT_EQ(rec2.ErrorCount(), rec.ErrorCount());
    }
    v3d_CUtilQlmFieldPtr two = Field("");
    two->m_Ints.PushBack(2);
    MsgRecorder rec;
    A::GetBool(rec.Handler(), two.Get(), false);
    EXPECT_EQ(rec.errors[0].msg.FormatText(), "t.qlm|4,2: Field \"f\" is not valid boolean value 0 or 1.");
}

TEST(QlmAccessTest, ArrayGettersEmptyTheOutArrayAndShareTheValues) {
    MsgRecorder rec;
    v3d_CUtilStr info;
    v3d_CUtilArray<int> ints{9, 9, 9};
    A::GetIntArray(ints, info, rec.Handler(), Field("iis").Get());
    EXPECT_TRUE(ints.IsEmpty());
    // A failed check must release the storage as well as drop the values.
    EXPECT_EQ(ints.GetCapacity(), 0);
    ExpectOneReport(rec, "util/quilm/util_qlm_access.field_only_int");

    // Collects the calls that must stay silent, while rec keeps the reports of the failing ones.
    MsgRecorder quiet;
    ints = {9};
    // An empty field passes the check, so this is no error, yet the old 9 must go.
    A::GetIntArray(ints, info, quiet.Handler(), Field("").Get());
    EXPECT_TRUE(ints.IsEmpty());
    A::GetIntArray(ints, info, quiet.Handler(), Field("iii").Get());
    EXPECT_EQ(ints, (v3d_CUtilArray<int>{1, 2, 3}));
    EXPECT_EQ(info, "t.qlm|4,2");

    v3d_CUtilArray<float> floats{9};
    A::GetFloatArray(floats, info, quiet.Handler(), Field("ff").Get());
    EXPECT_EQ(floats, (v3d_CUtilArray<float>{1.5f, 2.5f}));

    const v3d_CUtilQlmFieldPtr sf = Field("ss");
    v3d_CUtilArray<v3d_CUtilStr> strs{"x"};
    A::GetStrArray(strs, info, quiet.Handler(), sf.Get());
    ASSERT_EQ(strs.GetCount(), 2);
    EXPECT_TRUE(strs[0].SharesBlockWith(sf->m_Strs[0]));
    EXPECT_TRUE(strs[1].SharesBlockWith(sf->m_Strs[1]));

    const v3d_CUtilQlmFieldPtr cf = Field("cc");
    v3d_CUtilQlmChunkArray subs;
    A::GetChunkArray(subs, info, quiet.Handler(), cf.Get());
    ASSERT_EQ(subs.GetCount(), 2);
    EXPECT_EQ(subs.GetAt(1), cf->m_Chunks.GetAt(1));
    // One reference is held by the field's array and one by subs: the getter copies pointers, not
    // chunks.
    EXPECT_EQ(cf->m_Chunks.GetAt(1)->GetRefCount(), 2);
    EXPECT_EQ(quiet.ErrorCount(), 0);

    A::GetChunkArray(subs, info, rec.Handler(), Field("ic").Get());
    EXPECT_TRUE(subs.IsEmpty());
    // rec already holds the report of the failed int array, so the last code is the one to look
    // at.
    EXPECT_EQ(rec.LastCode(), "util/quilm/util_qlm_access.field_only_chunk");
}

// Sets one kind after another on the same field; each "single" predicate also proves that the
// values of the kind before are gone.
TEST(QlmAccessTest, SettersReplaceEveryKindAndIgnoreANullField) {
    const v3d_CUtilQlmFieldPtr f = Field("iifsc");
    A::SetStr(f.Get(), f->m_Strs[0]);  // its own string, released by the clearing
    EXPECT_TRUE(A::IsSingleStr(f.Get()));
    // The string was the fourth letter of the pattern. It must survive although the setter was
    // handed a reference into the array being cleared.
    EXPECT_EQ(f->m_Strs[0], "4");
    A::SetInt(f.Get(), 8);
    EXPECT_TRUE(A::IsSingleInt(f.Get()));
    A::SetFloat(f.Get(), 0.25f);
    EXPECT_TRUE(A::IsSingleFloat(f.Get()));
    EXPECT_EQ(f->m_Floats[0], 0.25f);
    v3d_CUtilQlmChunkPtr sub = QlmChunk_New();
    A::SetChunk(f.Get(), sub);
    EXPECT_TRUE(A::IsSingleChunk(f.Get()));
    EXPECT_EQ(f->m_Chunks.GetAt(0), sub.Get());
    A::Clear(f.Get());
    EXPECT_TRUE(A::IsEmpty(f.Get()));

    A::Clear(nullptr);
    A::SetInt(nullptr, 1);
    A::SetFloat(nullptr, 1);
    A::SetStr(nullptr, "x");
    A::SetChunk(nullptr, sub);
    // Clear gave back the field's reference and the call on null took none, which leaves the one
    // held by sub.
    EXPECT_EQ(sub->GetRefCount(), 1);
}
