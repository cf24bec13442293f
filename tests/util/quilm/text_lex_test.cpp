/*
 * Runs v3d_CUtilQlmTextLex over byte strings held in memory and compares its tokens, positions,
 * values, encodings and reports with expectations worked out beforehand. LexAll reads token by
 * token up to Token::End, while ReadNumbers can also hand the reading over to NextInts and
 * NextFloats once it stands on a number. MakeByteStream takes a piece size, so the input can
 * arrive in small cuts that fall inside characters and numbers. Reports land in a MsgRecorder,
 * which the tests check by code and argument.
 */
#include "util/quilm/text_lex.h"

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "util/quilm/byte_stream.h"
#include "util/quilm/tree.h"
#include "util/stream/msg_recorder.h"

namespace {

using Token = v3d_CUtilQlmTextLex::Token;

struct Lexed {
    Token type;
    int line;
    int column;
    std::string text;

    bool operator==(const Lexed&) const = default;
};

/// Every token up to and including the end, with the encoding the lexer settled on.
struct LexRun {
    std::vector<Lexed> tokens;
    // Stays 0 when the stream holds no bytes; the tests below expect 1 for text without a mark, 3
    // for UTF-8, 4 for big-endian and 5 for little-endian UTF-16.
    int encoding = 0;
    std::vector<int> ints;
    std::vector<float> floats;
};

// The default piece of 2^30 bytes is larger than the inputs here, so they arrive uncut unless a
// test asks for less.
LexRun LexAll(std::string_view bytes, v3d_CUtilMsgHandler* handler, int piece = 1 << 30) {
    LexRun run;
    auto stream = MakeByteStream(bytes, piece);
    v3d_CUtilQlmTextLex lex(handler, stream.Get());
    // End is stored before the loop breaks, so tokens is never empty and its last entry holds the
    // end position. There is no other way out: a lexer that stopped giving End would hang the
    // test.
    for (;;) {
        lex.Next();
        const bool named = lex.GetType() == Token::Name || lex.GetType() == Token::Str;
        run.tokens.push_back({lex.GetType(), lex.GetPos().line, lex.GetPos().column,
                              named ? std::string(lex.GetText()) : std::string()});
        if (lex.GetType() == Token::Int) run.ints.push_back(lex.GetInt());
        if (lex.GetType() == Token::Float) run.floats.push_back(lex.GetFloat());
        if (lex.GetType() == Token::End) break;
    }
    run.encoding = lex.GetEncoding();
    return run;
}

std::vector<std::string> Codes(const MsgRecorder& rec) {
    std::vector<std::string> codes;
    for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
    return codes;
}

// Turns UTF-16 units into bytes without checking them, so a lone surrogate goes through unchanged,
// which the test of bad sequences relies on. With mark, 0xFEFF comes first: FE FF in big-endian
// order, FF FE in little-endian.
std::string Utf16(std::u16string_view text, bool bigEndian, bool mark) {
    std::string bytes;
    const auto put = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        // The braces matter: they build a string of the two characters, whereas parentheses would
        // take the first as a count and the second as the fill character.
        bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    if (mark) put(0xFEFF);
    for (const char16_t u : text) put(u);
    return bytes;
}

}  // namespace

TEST(QlmTextLexTest, TokensCarryTypeTextAndPosition) {
    MsgRecorder rec;
    const LexRun run =
        LexAll("name_1 12 -2.5 \"s t\"\n\t{ } @ & # comment { \"\n  # two\r\n  last $ never", rec.Handler());
    const std::vector<Lexed> expected = {
        {Token::Name, 1, 1, "name_1"}, {Token::Int, 1, 8, ""},   {Token::Float, 1, 11, ""},  {Token::Str, 1, 16, "s t"},
        {Token::Open, 2, 2, ""},       {Token::Close, 2, 4, ""}, {Token::Disable, 2, 6, ""}, {Token::Join, 2, 8, ""},
        {Token::Name, 4, 3, "last"},   {Token::End, 4, 8, ""},
    };
    EXPECT_EQ(run.tokens, expected);
    EXPECT_EQ(run.ints, std::vector<int>{12});
    EXPECT_EQ(run.floats, std::vector<float>{-2.5f});
    EXPECT_TRUE(rec.errors.empty());
}

TEST(QlmTextLexTest, EndRepeatsAndEmptyStreamKeepsEncodingOpen) {
    MsgRecorder rec;
    auto stream = MakeByteStream("a");
    v3d_CUtilQlmTextLex lex(rec.Handler(), stream.Get());
    lex.Next();
    EXPECT_EQ(lex.GetType(), Token::Name);
    for (int i = 0; i < 3; ++i) {
        lex.Next();
        EXPECT_EQ(lex.GetType(), Token::End);
    }
    // With no bytes to judge by, the encoding stays 0 instead of becoming the 1 of unmarked text.
    // The null stream below reads like an empty one, without a report.
    EXPECT_EQ(LexAll("", rec.Handler()).encoding, 0);
    EXPECT_EQ(LexAll("", rec.Handler()).tokens.size(), 1u);
    v3d_CUtilQlmTextLex none(rec.Handler(), nullptr);
    none.Next();
    EXPECT_EQ(none.GetType(), Token::End);
    EXPECT_TRUE(rec.errors.empty());
}

TEST(QlmTextLexTest, NumbersFollowIntegerAndFloatScanRules) {
    // A point or a small e makes a decimal number a float, a capital E does not: 1e5 is the float
    // 100000, while 1E5 is an integer with a syntax error. A leading 0 means octal, so 010 is 8
    // and 09 is an error. 0xFFFFFFFF is 2^32 - 1 and wraps to -1. A malformed literal still gives
    // one number token, with the value 0.
    const struct {
        const char* text;
        Token type;
        double value;
        bool error;
    } cases[] = {
        {"0x1e", Token::Int, 30, false},
        {"010", Token::Int, 8, false},
        {"-17", Token::Int, -17, false},
        {"+5", Token::Int, 5, false},
        {"0xFFFFFFFF", Token::Int, -1, false},
        {"0X1F", Token::Int, 31, false},
        {"12abc", Token::Int, 0, true},
        {"1E5", Token::Int, 0, true},
        {"09", Token::Int, 0, true},
        {"-", Token::Int, 0, true},
        {"1e5", Token::Float, 100000, false},
        {"1.5", Token::Float, 1.5, false},
        {".5", Token::Float, 0.5, false},
        {"5.", Token::Float, 5, false},
        {"-0.5", Token::Float, -0.5, false},
        {"1e+010", Token::Float, 1e10, false},
        {"1.5e-005", Token::Float, 1.5e-5, false},
        {"1.5f", Token::Float, 0, true},
        {".", Token::Float, 0, true},
        {"1e", Token::Float, 0, true},
        {"1.2.3", Token::Float, 0, true},
        {"-inf", Token::Float, 0, true},
        // Integers wrap modulo 2^32, however many digits they have.
        {"0", Token::Int, 0, false},
        {"-0", Token::Int, 0, false},
        {"4294967296", Token::Int, 0, false},
        {"2147483648", Token::Int, -2147483648.0, false},
        {"-2147483648", Token::Int, -2147483648.0, false},
        {"12345678901234567890", Token::Int, -350287150, false},
        // Fifteen digits and more, around where a float's digits stop being exact in a double.
        {"123456.789012345", Token::Float, 123456.789012345, false},
        {"0.1234567890123456", Token::Float, 0.1234567890123456, false},
        {"-.25", Token::Float, -0.25, false},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        // The two spaces put the literal at column 3, as the report must say. The 7 shows that the
        // lexer goes on at the right place after a bad literal; hence three tokens: number, 7 and
        // End.
        const std::string input = std::string("  ") + c.text + " 7";
        const LexRun run = LexAll(input, rec.Handler());
        ASSERT_EQ(run.tokens.size(), 3u) << c.text;
        EXPECT_EQ(run.tokens[0].type, c.type) << c.text;
        if (c.type == Token::Int) {
            EXPECT_EQ(run.ints.front(), static_cast<int>(c.value)) << c.text;
        } else {
            EXPECT_EQ(run.floats.front(), static_cast<float>(c.value)) << c.text;
        }
        ASSERT_EQ(rec.ErrorCount(), c.error ? 1 : 0) << c.text;
        if (c.error) {
            const v3d_CUtilMsg& msg = rec.errors[0].msg;
            EXPECT_EQ(msg.m_Code, "quilm.text.lex.number_syntax");
            EXPECT_EQ(msg.m_Text, "[0:]Syntax error in number literal \"[1]\".");
            EXPECT_EQ(msg.GetArg(0), "test.qlm|1,3");
            EXPECT_EQ(msg.GetArg(1), c.text);
        }
    }
}

// Numbers are parsed where they lie in the lexer's block unless they reach its end: cutting the
// input at every place must not change a token, a value or a report.
TEST(QlmTextLexTest, NumbersReadTheSameWhereverABlockEnds) {
    const std::string input = "a 0x1e -17 1.5e-005 .5 12abc -inf 0xFFFFFFFF 3.25 b\r\n-0.125 7";
    const auto reports = [](const MsgRecorder& rec) {
        std::vector<std::string> lines;
        for (const auto& e : rec.errors)
            lines.push_back(std::string(e.msg.GetArg(0).View()) + " " + std::string(e.msg.GetArg(1).View()));
        return lines;
    };
    MsgRecorder wholeRec;
    const LexRun whole = LexAll(input, wholeRec.Handler());
    // The uncut reading is checked against fixed values first; otherwise a mistake common to both
    // readings would pass the comparison.
    ASSERT_EQ(whole.ints, (std::vector<int>{30, -17, 0, -1, 7}));
    ASSERT_EQ(whole.floats, (std::vector<float>{1.5e-5f, 0.5f, 0.0f, 3.25f, -0.125f}));
    ASSERT_EQ(reports(wholeRec), (std::vector<std::string>{"test.qlm|1,24 12abc", "test.qlm|1,30 -inf"}));
    // A piece of 5 first delivers "a 0x1" and leaves the e of 0x1e for the next read. Sizes stop
    // one byte short of the input, since a full piece would be the uncut reading again.
    for (int piece = 1; piece < static_cast<int>(input.size()); ++piece) {
        MsgRecorder rec;
        const LexRun cut = LexAll(input, rec.Handler(), piece);
        EXPECT_EQ(cut.tokens, whole.tokens) << piece;
        EXPECT_EQ(cut.ints, whole.ints) << piece;
        EXPECT_EQ(cut.floats, whole.floats) << piece;
        EXPECT_EQ(reports(rec), reports(wholeRec)) << piece;
    }
}

// What a lexer gives over a whole input, read token by token or with the array calls.
struct NumberRun {
    std::vector<Lexed> tokens;  // every token but the numbers
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> reports;
};

// Reads the input either with Next alone or with the array calls. Even in runs the first number is
// stored by hand, since the lexer already stands on it; NextInts or NextFloats then appends those
// that follow.
NumberRun ReadNumbers(const std::string& input, bool inRuns, int piece) {
    NumberRun run;
    MsgRecorder rec;
    auto stream = MakeByteStream(input, piece);
    v3d_CUtilQlmTextLex lex(rec.Handler(), stream.Get());
    v3d_CUtilQlmTextLex::Ints ints;
    v3d_CUtilQlmTextLex::Floats floats;
    lex.Next();
    while (lex.GetType() != Token::End) {
        const Token type = lex.GetType();
        if (type == Token::Float || type == Token::Int) {
            if (type == Token::Float) floats.push_back(lex.GetFloat());
            if (type == Token::Int) ints.push_back(lex.GetInt());
            if (inRuns && type == Token::Float) {
                // The array call leaves the lexer on the first token it did not take, so the loop
                // must look at that token without calling Next, or it would be lost. An integer
                // ends a run of floats this way and starts a run of its own.
                lex.NextFloats(floats);
                continue;
            }
            if (inRuns && type == Token::Int) {
                lex.NextInts(ints);
                continue;
            }
        } else {
            run.tokens.push_back({type, lex.GetPos().line, lex.GetPos().column, std::string(lex.GetText())});
        }
        lex.Next();
    }
    // The loop leaves End out, so it is added here; its position would differ if a run had
    // miscounted lines or columns.
    run.tokens.push_back({Token::End, lex.GetPos().line, lex.GetPos().column, {}});
    run.ints.assign(ints.begin(), ints.end());
    run.floats.assign(floats.begin(), floats.end());
    for (const auto& e : rec.errors)
        run.reports.push_back(std::string(e.msg.GetArg(0).View()) + " " + std::string(e.msg.GetArg(1).View()));
    return run;
}

// Reading an array in one call must give what reading it token by token gives: the same values, the
// same tokens and positions after the run, the same reports, wherever blocks end.
void ExpectRunsReadAsTokenByToken(const std::string& input, const NumberRun& byToken) {
    for (int piece = 1; piece <= static_cast<int>(input.size()); ++piece) {
        const NumberRun inRuns = ReadNumbers(input, true, piece);
        EXPECT_EQ(inRuns.tokens, byToken.tokens) << piece;
        EXPECT_EQ(inRuns.ints, byToken.ints) << piece;
        EXPECT_EQ(inRuns.floats, byToken.floats) << piece;
        EXPECT_EQ(inRuns.reports, byToken.reports) << piece;
    }
}

TEST(QlmTextLexTest, FloatRunsReadAsTokenByToken) {
    // The integers 3 and -0 end a float run, as do the names, the string and the brace directly
    // behind 2.0. The malformed -inf and 1.5.5 count as floats of value 0 and are reported at 2,24
    // and 3,32.
    const std::string input =
        "f 1.5 -2.25 3 0.5  7.75\r\n    -0.125 .5 +1.0 1e3 -inf 2.5 x 1.0 @ 4.0 0.1 \"s\" 9.5 #c\n 8.5 -0 "
        "1.2345678901234567 -.5 1.5.5 2.0} 0.25 $";
    const NumberRun byToken = ReadNumbers(input, false, 1 << 30);
    ASSERT_EQ(byToken.floats,
              (std::vector<float>{1.5f, -2.25f, 0.5f, 7.75f, -0.125f, 0.5f,       1.0f,  1e3f, 0.0f, 2.5f,
                                  1.0f, 4.0f,   0.1f, 9.5f,  8.5f,    1.2345679f, -0.5f, 0.0f, 2.0f, 0.25f}));
    ASSERT_EQ(byToken.ints, (std::vector<int>{3, 0}));
    ASSERT_EQ(byToken.reports, (std::vector<std::string>{"test.qlm|2,24 -inf", "test.qlm|3,32 1.5.5"}));
    ExpectRunsReadAsTokenByToken(input, byToken);
}

// Arrays run on over line ends, indentation, tabs and lone carriage returns; what is not a plain
// number (octal, hexadecimal, a sign, too many digits, a control character, a comment) ends the run
// where the token by token reading reads it.
TEST(QlmTextLexTest, IntRunsAndRunsOverLinesReadAsTokenByToken) {
    const std::string input =
        "i 12 -7 0 -0\r\n    300 4\t5\r6\t7 n\n\n7 010 0x1F +3 12345678901234567890 4294967297 8 \x01 9 # c 1\n"
        "    10 11} 1.5 2 -3.25\r\n        4.5\t-6.75 7 \"s\" 12.5 $";
    const NumberRun byToken = ReadNumbers(input, false, 1 << 30);
    ASSERT_EQ(byToken.ints,
              (std::vector<int>{12, -7, 0, 0, 300, 4, 5, 6, 7, 7, 8, 31, 3, -350287150, 1, 8, 9, 10, 11, 2, 7}));
    ASSERT_EQ(byToken.floats, (std::vector<float>{1.5f, -3.25f, 4.5f, -6.75f, 12.5f}));
    ASSERT_EQ(byToken.reports, (std::vector<std::string>{"test.qlm|4,49 0x1"}));
    ExpectRunsReadAsTokenByToken(input, byToken);
}

// Every length of digits before and behind the point that the plain forms take, read token by token
// and in runs: each value must be the decimal one, as the standard conversion gives it (a float
// rounded to double first, an int modulo 2^32).
TEST(QlmTextLexTest, ArrayNumbersOfEveryDigitCountReadAsTheirDecimalValue) {
    std::mt19937 random(17);
    const auto digitsOf = [&](int count) {
        std::string digits;
        for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random() % 10);
        return digits;
    };
    std::string text = "i";
    std::vector<int> ints;
    for (int round = 0; round < 3; ++round) {
        // Nineteen digits is the longest count that fits std::uint64_t whatever the digits are, so
        // from_chars below cannot overflow.
        for (int count = 1; count <= 19; ++count) {
            std::string digits = digitsOf(count);
            // A leading 0 would make the literal octal, so it becomes 7; a single 0 may stay,
            // since it means zero either way.
            if (count > 1 && digits[0] == '0') digits[0] = '7';
            const bool negative = random() % 2 == 0;
            std::uint64_t value = 0;
            // The digits are parsed without the sign, because from_chars takes no minus for an
            // unsigned type. The sign is applied after the cut to 32 bits, in arithmetic that
            // wraps: 4294967297 becomes 1, and with a minus 0xFFFFFFFF, which is -1 as an int.
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
            const auto wrapped = static_cast<std::uint32_t>(value);
            ints.push_back(static_cast<int>(negative ? 0u - wrapped : wrapped));
            text += (count % 3 == 0 ? "\r\n  " : " ") + std::string(negative ? "-" : "") + digits;
        }
    }
    text += "\nf";
    std::vector<float> floats;
    for (int whole = 0; whole <= 9; ++whole) {
        // At most 15 digits keeps them, taken as a whole number, below 2^53 and so exact in a
        // double. With whole at 0 the number looks like .5, with behind at 0 like 5., and a bare
        // point is left out because it is no number.
        for (int behind = 0; behind <= 9 && whole + behind <= 15; ++behind) {
            if (whole + behind == 0) continue;
            const std::string number = (random() % 2 == 0 ? "-" : "") + digitsOf(whole) + "." + digitsOf(behind);
            double value = 0;
            std::from_chars(number.data(), number.data() + number.size(), value);
            floats.push_back(static_cast<float>(value));
            text += (behind % 4 == 0 ? "\n\t" : " ") + number;
        }
    }
    text += " $";
    const NumberRun byToken = ReadNumbers(text, false, 1 << 30);
    EXPECT_EQ(byToken.ints, ints);
    EXPECT_EQ(byToken.floats, floats);
    const NumberRun inRuns = ReadNumbers(text, true, 1 << 30);
    EXPECT_EQ(inRuns.ints, ints);
    EXPECT_EQ(inRuns.floats, floats);
    EXPECT_EQ(inRuns.tokens, byToken.tokens);
    EXPECT_TRUE(inRuns.reports.empty());
}

TEST(QlmTextLexTest, LongFloatLiteralIsReadWhole) {
    MsgRecorder rec;
    const std::string digits = "1." + std::string(300, '0') + "1";
    const LexRun run = LexAll(digits, rec.Handler());
    EXPECT_EQ(run.floats, std::vector<float>{1.0f});
    EXPECT_TRUE(rec.errors.empty());
}

TEST(QlmTextLexTest, StringLiteralsDecodeEscapesAndReportBadOnes) {
    // error is the end of the code, or null where nothing may be reported. A bad escape is dropped
    // and the string goes on. The incomplete \x4 takes the quote behind it as its second digit, so
    // the string runs on to the next quote and holds ab. A zero character adds nothing to the
    // text.
    const struct {
        const char* input;
        const char* text;
        const char* error;
    } cases[] = {
        {R"("a\"b\\c\'d\?e")", "a\"b\\c'd?e", nullptr},
        {R"("\a\b\t\n\v\f\r")", "\a\b\t\n\v\f\r", nullptr},
        {R"("\x41\u00e9\l0001F600")", "A\xC3\xA9\xF0\x9F\x98\x80", nullptr},
        {R"("\0")", "", nullptr},
        {R"("")", "", nullptr},
        {R"("# not a comment $")", "# not a comment $", nullptr},
        {"\"a\tb\"", "ab", "char_lit"},
        {R"("\x4"ab")", "ab", "char_lit_to_missing_hex"},
        {R"("\q!")", "!", "char_lit_syntax_escape"},
        {"\"\\\nx\"", "x", "char_lit_syntax_escape"},
        {R"("\ud800z")", "z", "char_lit_invalid_unicode_char"},
        {R"("\l00110000")", "", "char_lit_invalid_unicode_char"},
        {"\"ab\\x4", "ab", "char_lit_too_short"},
        {"\"ab", "ab", "eos_within_string"},
        {"\"ab\ncd", "ab", "eol_within_string"},
        {"\"ab\rcd", "ab", "eol_within_string"},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        // The blank puts the opening quote at column 2, and reports on a string give that place,
        // not the place of the bad character.
        const LexRun run = LexAll(std::string(" ") + c.input, rec.Handler());
        ASSERT_GE(run.tokens.size(), 2u) << c.input;
        EXPECT_EQ(run.tokens[0].type, Token::Str) << c.input;
        EXPECT_EQ(run.tokens[0].text, c.text) << c.input;
        if (c.error == nullptr) {
            EXPECT_TRUE(rec.errors.empty()) << c.input;
            continue;
        }
        ASSERT_GE(rec.ErrorCount(), 1) << c.input;
        EXPECT_EQ(rec.errors[0].msg.m_Code, std::string("quilm.text.lex.") + c.error) << c.input;
        EXPECT_EQ(rec.errors[0].msg.GetArg(0), "test.qlm|1,2") << c.input;
    }
}

TEST(QlmTextLexTest, LineBreakEndsStringAndStaysForTheNextToken) {
    MsgRecorder rec;
    // The unclosed string stops at the line feed, which is then counted once, so c stands at 2,1.
    const LexRun run = LexAll("\"ab\nc", rec.Handler());
    ASSERT_EQ(run.tokens.size(), 3u);
    EXPECT_EQ(run.tokens[1], (Lexed{Token::Name, 2, 1, "c"}));
    EXPECT_EQ(Codes(rec), std::vector<std::string>{"quilm.text.lex.eol_within_string"});
}

TEST(QlmTextLexTest, IllegalCharactersAreReportedAndSkipped) {
    MsgRecorder rec;
    // The literal is split because a hexadecimal escape takes all hexadecimal digits behind it:
    // \x07b would be one character. A control character inside a name is dropped and the name goes
    // on, giving ab. The percent sign takes x{y with it up to the blank, so no brace or name comes
    // of them.
    const LexRun run = LexAll(
        "a\x07"
        "b \x7f"
        "c %x{y d\x1f",
        rec.Handler());
    const std::vector<Lexed> expected = {
        {Token::Name, 1, 1, "ab"},
        {Token::Name, 1, 4, "c"},
        {Token::Name, 1, 12, "d"},
        {Token::End, 1, 13, ""},
    };
    EXPECT_EQ(run.tokens, expected);
    ASSERT_EQ(rec.ErrorCount(), 4);
    const struct {
        const char* text;
        const char* pos;
        const char* arg;
    } reports[] = {
        {"[0:]Illegal character [1] in text quilm file.", "test.qlm|1,2", "0x7"},
        {"[0:]Illegal character [1] in text quilm file.", "test.qlm|1,5", "0x7f"},
        {"[0:]Illegal character \"[#1]\" in text quilm file.", "test.qlm|1,7", "%"},
        {"[0:]Illegal character [1] in text quilm file.", "test.qlm|1,13", "0x1f"},
    };
    for (int i = 0; i < 4; ++i) {
        const v3d_CUtilMsg& msg = rec.errors[static_cast<std::size_t>(i)].msg;
        EXPECT_EQ(msg.m_Code, "quilm.text.lex.illegal_char") << i;
        EXPECT_EQ(msg.m_Text, reports[i].text) << i;
        EXPECT_EQ(msg.GetArg(0), reports[i].pos) << i;
        EXPECT_EQ(msg.GetArg(1), reports[i].arg) << i;
        EXPECT_EQ(rec.errors[static_cast<std::size_t>(i)].type, typeid(v3d_CUtilQlmError)) << i;
    }
}

TEST(QlmTextLexTest, IllegalTokenCharacterIsShownEscaped) {
    const struct {
        const char* input;
        const char* shown;
    } cases[] = {{"'", "\\'"}, {"\\", "\\\\"}, {"\xC3\xA9", "\xC3\xA9"}, {"!", "!"}};
    for (const auto& c : cases) {
        MsgRecorder rec;
        const bool utf8 = static_cast<unsigned char>(c.input[0]) >= 0x80;
        // Without the mark the bytes C3 A9 would be read as two characters; with it they are one,
        // which is reported once.
        LexAll(std::string(utf8 ? "\xEF\xBB\xBF" : "") + c.input, rec.Handler());
        ASSERT_EQ(rec.ErrorCount(), 1) << c.input;
        EXPECT_EQ(rec.errors[0].msg.GetArg(1), c.shown) << c.input;
    }
}

TEST(QlmTextLexTest, ByteOrderMarkChoosesTheEncoding) {
    // Columns count characters, not bytes or UTF-16 units. The string takes columns 6 to 10, two
    // quotes and three characters, though the last of these is four bytes in UTF-8 and two units
    // in UTF-16, so 5 stands at column 12 in all three encodings.
    const std::u16string text = u"name \"\u00e9\u20ac\U0001F600\" 5";
    const std::string utf8 = "name \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\" 5";
    const std::vector<Lexed> expected = {
        {Token::Name, 1, 1, "name"},
        {Token::Str, 1, 6, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {Token::Int, 1, 12, ""},
        {Token::End, 1, 13, ""},
    };
    const struct {
        std::string bytes;
        int encoding;
    } cases[] = {
        {"\xEF\xBB\xBF" + utf8, 3},
        {Utf16(text, true, true), 4},
        {Utf16(text, false, true), 5},
    };
    for (const auto& c : cases) {
        for (const int piece : {1, 3, 1 << 20}) {
            MsgRecorder rec;
            const LexRun run = LexAll(c.bytes, rec.Handler(), piece);
            EXPECT_EQ(run.encoding, c.encoding) << piece;
            EXPECT_EQ(run.tokens, expected) << c.encoding << " " << piece;
            EXPECT_TRUE(rec.errors.empty()) << c.encoding;
        }
    }
}

TEST(QlmTextLexTest, TextWithoutMarkIsOneCodePointPerByte) {
    MsgRecorder rec;
    const LexRun run = LexAll("\"\xC3\xA9\" x", rec.Handler());
    EXPECT_EQ(run.encoding, 1);
    // Each byte became a character of its own, stored again in UTF-8.
    EXPECT_EQ(run.tokens[0].text, "\xC3\x83\xC2\xA9");
    EXPECT_EQ(run.tokens[1], (Lexed{Token::Name, 1, 6, "x"}));
    EXPECT_TRUE(rec.errors.empty());
}

TEST(QlmTextLexTest, MarksAnywhereAreSkippedWithoutMovingTheColumn) {
    MsgRecorder rec;
    const LexRun run = LexAll(
        "\xEF\xBB\xBF"
        "ab\xEF\xBB\xBF"
        "c d",
        rec.Handler());
    EXPECT_EQ(run.tokens[0], (Lexed{Token::Name, 1, 1, "abc"}));
    EXPECT_EQ(run.tokens[1], (Lexed{Token::Name, 1, 5, "d"}));
}

TEST(QlmTextLexTest, BrokenMarkIsOneCodingErrorAndTheNextByteStartsAgain) {
    // A byte that begins a mark is dropped together with the byte that breaks it. After FF 41 the
    // b is read as unmarked text, but where FE FF follows instead, it is taken as a real mark and
    // gives encoding 4. Of FE and bc only c is left.
    const struct {
        std::string bytes;
        int encoding;
        const char* name;
    } cases[] = {
        {"\xFF\x41"
         "b",
         1, "b"},
        {"\xFF\x41\xFE\xFF" + Utf16(u"bc", true, false), 4, "bc"},
        {"\xEF\xBB\x41"
         "bc",
         1, "bc"},
        {"\xFE"
         "bc",
         1, "c"},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        const LexRun run = LexAll(c.bytes, rec.Handler());
        EXPECT_EQ(run.encoding, c.encoding) << c.name;
        ASSERT_EQ(run.tokens.size(), 2u) << c.name;
        EXPECT_EQ(run.tokens[0], (Lexed{Token::Name, 1, 1, c.name})) << c.name;
        ASSERT_EQ(rec.ErrorCount(), 1) << c.name;
        EXPECT_EQ(rec.errors[0].msg.m_Code, "quilm.text.lex.unicode_coding");
        EXPECT_EQ(rec.errors[0].msg.GetArg(0), "test.qlm|1,2") << c.name;
    }
}

TEST(QlmTextLexTest, BadSequencesInUnicodeTextAreReportedOneColumnOn) {
    // Each case puts the fault behind ab and a blank, where column 4 is next, and expects the
    // report at 5. The faults are a stray continuation byte, a UTF-8 character cut off by the end,
    // a low surrogate alone, a high surrogate without its partner and half a UTF-16 unit.
    const struct {
        std::string bytes;
        const char* pos;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "ab \x80 c",
         "test.qlm|1,5"},
        {"\xEF\xBB\xBF"
         "ab \xC3",
         "test.qlm|1,5"},
        {Utf16(u"ab \xDC00 c", false, true), "test.qlm|1,5"},
        {Utf16(u"ab \xD800"
               "c",
               true, true),
         "test.qlm|1,5"},
        {Utf16(u"ab ", true, true) + "\x41", "test.qlm|1,5"},
    };
    for (const auto& c : cases) {
        MsgRecorder rec;
        const LexRun run = LexAll(c.bytes, rec.Handler());
        EXPECT_EQ(run.tokens[0].text, "ab");
        ASSERT_EQ(rec.ErrorCount(), 1) << c.pos;
        EXPECT_EQ(rec.errors[0].msg.m_Code, "quilm.text.lex.unicode_coding");
        EXPECT_EQ(rec.errors[0].msg.GetArg(0), c.pos);
    }
}

TEST(QlmTextLexTest, WithoutHandlerTheFirstReportIsThrown) {
    auto stream = MakeByteStream("a \x01");
    v3d_CUtilQlmTextLex lex(nullptr, stream.Get());
    // Both calls stand in the try block, since the throw may come from either, depending on how
    // far the lexer reads ahead.
    try {
        lex.Next();
        lex.Next();
        FAIL() << "nothing thrown";
    } catch (const v3d_CUtilMsg& msg) {
        EXPECT_EQ(msg.m_Code, "quilm.text.lex.illegal_char");
    }
}
