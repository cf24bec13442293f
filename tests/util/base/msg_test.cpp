/*
 * Checks how a message turns its template and arguments into text, and how messages are copied,
 * reset and thrown. Many cases are table rows run through one helper that builds a message, adds
 * the arguments in order and returns the expanded text. Raw string literals hold most expected
 * texts with escapes, so a backslash seen there is one the output contains.
 */
#include "util/base/msg.h"

#include <string>
#include <typeinfo>
#include <vector>

namespace {

std::string Expand(const char* text, const std::vector<const char*>& args) {
    v3d_CUtilMsg msg(v3d_CUtilStr("test.key"), v3d_CUtilStr(text));
    for (const char* a : args) msg.AddArg(a);
    return std::string(msg.FormatText().View());
}

}  // namespace

TEST(MsgTest, PlaceholdersInsertTheirArgumentEscapedByForm) {
    const std::vector<const char*> args = {"file.qlm|3,14", "na\"me", "a\"b'c\\d\te", ""};
    // No digits means argument 0, so "[:]" acts as "[0:]". A number past the last argument inserts
    // nothing, however long it is, and the empty argument 3 drops its ": " as well. With "#",
    // quotes stay as they are, but backslashes and control characters are still escaped.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[0:]Unknown class type \"[1]\".", R"(file.qlm|3,14: Unknown class type "na\"me".)"},
        {"[3:]Unknown class type \"[1]\".", R"(Unknown class type "na\"me".)"},
        {"[2]", R"(a\"b\'c\\d\te)"},
        {"[#2]", R"(a"b'c\\d\te)"},
        {"[#2:]|", R"(a"b'c\\d\te: |)"},
        {"[:]", "file.qlm|3,14: "},
        {"[#]", "file.qlm|3,14"},
        {"[0][4][99999999999999999999]", "file.qlm|3,14"},
        {"[01]", R"(na\"me)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Expand(c.text, args), c.expected) << c.text;
}

TEST(MsgTest, TemplateCharactersAreWrittenEscapedAndMalformedPlaceholdersDropped) {
    const std::vector<const char*> args = {"A", "B"};
    // A broken placeholder loses just the part read so far: "[[0]]" drops the first bracket,
    // expands "[0]" to "A" and keeps the last "]". A "#" takes the next character literally, and
    // alone at the end it vanishes.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"line\nbreak", R"(line\nbreak)"},
        {"back\\slash \x01", R"(back\\slash \x01)"},
        {"quotes \"'? stay", "quotes \"'? stay"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"#[0] is literal", "[0] is literal"},
        {"## and #$ and #a", "# and $ and a"},
        {"a[b]c", "ab]c"},
        {"[[0]]", "A]"},
        {"[1#]x", "]x"},
        {"[#1:x", "x"},
        {"[1 ]", " ]"},
        {"end[1", "end"},
        {"end[#", "end"},
        {"end[12:", "end"},
        {"end#", "end"},
        {"$ dollar", "$ dollar"},
        {"ab\xFF"
         "cd",
         "ab"},  // an invalid sequence ends the template
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Expand(c.text, args), c.expected) << c.text;
}

TEST(MsgTest, ArgumentsComeBackUnchanged) {
    // Every argument byte either stands for itself or as its escape; "$", "#" and brackets need none.
    const char* tricky = "$#[0]#$$";
    EXPECT_EQ(Expand("<[#0]>", {tricky}), "<$#[0]#$$>");
    EXPECT_EQ(Expand("<[1]>", {"x", tricky}), "<$#[0]#$$>");

    // Path bytes that are not UTF-8 keep their place as escapes.
    EXPECT_EQ(Expand("[0]", {"/tmp/caf\xE9.txt"}), R"(/tmp/caf\xe9.txt)");
    // The literal is split because "A" is a hex digit and would join the escape before it. The
    // bytes are a euro sign cut short and an encoded surrogate; neither is valid, so each byte is
    // escaped singly.
    EXPECT_EQ(Expand("[0]", {"\xE2\x82"
                             "A\xED\xA0\x80"}),
              R"(\xe2\x82A\xed\xa0\x80)");

    v3d_CUtilMsg msg;
    msg.m_Text = "[0]|[1]|[2]|[3]";
    msg.AddArg(static_cast<const char*>(nullptr));
    // The length is given because the text has a zero in its middle, where a plain pointer would
    // end.
    msg.AddArg(std::string_view("zero\0byte", 9));
    msg.AddArg(v3d_CUtilStr("str"));
    msg.AddArg(-17);
    EXPECT_EQ(msg.GetArgCount(), 4);
    EXPECT_TRUE(msg.GetArg(0).IsEmpty());
    EXPECT_TRUE(msg.GetArg(9).IsEmpty());
    EXPECT_TRUE(msg.GetArg(-1).IsEmpty());
    EXPECT_EQ(msg.FormatText(), R"(|zero\0byte|str|-17)");
}

TEST(MsgTest, CopiesShareTheirStringsAndResetEmptiesAll) {
    static constexpr v3d_UtilMsgDef kDef{"util/test.case", "[0:][1] of [2]"};
    v3d_CUtilMsg msg(kDef, "here", v3d_CUtilStr("one"), std::string_view("two"));
    EXPECT_EQ(msg.m_Code, "util/test.case");
    EXPECT_EQ(msg.FormatText(), "here: one of two");

    const v3d_CUtilMsg copy = msg;
    EXPECT_TRUE(copy.m_Code.SharesBlockWith(msg.m_Code));
    EXPECT_TRUE(copy.m_Text.SharesBlockWith(msg.m_Text));
    EXPECT_TRUE(copy.GetArg(1).SharesBlockWith(msg.GetArg(1)));

    msg.Reset();
    EXPECT_TRUE(msg.m_Code.IsEmpty());
    EXPECT_TRUE(msg.m_Text.IsEmpty());
    EXPECT_EQ(msg.GetArgCount(), 0);
    // Resetting msg lets go of its own strings only; the copy still holds the shared blocks.
    EXPECT_EQ(copy.FormatText(), "here: one of two");
}

TEST(MsgTest, ThrownMessagesAreTheBaseType) {
    try {
        v3d_UtilMsgAbort();
        FAIL() << "returned";
    } catch (const v3d_CUtilMsg& m) {
        // The catch is by reference, so a derived type would get here too; typeid compares the
        // real one.
        EXPECT_EQ(typeid(m), typeid(v3d_CUtilMsg));
        EXPECT_EQ(m.m_Code, "util/base/util_msgutil.abort");
        EXPECT_EQ(m.FormatText(), "Aborted due to previous errors.");
        EXPECT_EQ(m.GetArgCount(), 0);
    }

    static constexpr v3d_UtilMsgDef kDef{"util/test.thrown", "[0:]Failed."};
    try {
        v3d_UtilMsgThrow(kDef, "loc");
    } catch (const v3d_CUtilMsg& m) {
        EXPECT_EQ(m.FormatText(), "loc: Failed.");
    }
}

TEST(MsgTest, WithoutAHandlerErrorsAreThrownAndInformationVanishes) {
    static constexpr v3d_UtilMsgDef kDef{"util/test.none", "[0]"};
    // Returning at all is the check: a null handler drops information.
    v3d_UtilMsgInfo(static_cast<v3d_CUtilMsgHandler*>(nullptr), kDef, "quiet");
    try {
        v3d_UtilMsgError(static_cast<v3d_CUtilMsgHandler*>(nullptr), kDef, "loud");
        FAIL() << "returned";
    } catch (const v3d_CUtilMsg& m) {
        EXPECT_EQ(m.m_Code, "util/test.none");
        EXPECT_EQ(m.FormatText(), "loud");
    }
}
