#include "util/quilm/text_lex.h"

#include <array>
#include <bit>
#include <charconv>
#include <limits>

#include "util/base/char_class.h"
#include "util/base/escape.h"
#include "util/base/number_text.h"
#include "util/base/str_buf.h"
#include "util/base/text_encoding.h"
#include "util/base/unicode.h"
#include "util/quilm/tree.h"

namespace {

constexpr v3d_UtilMsgDef kUnicodeCoding{"quilm.text.lex.unicode_coding",
                                        "[0:]Unicode character coding error in text quilm file."};
// A control character and a character that starts no token share one key; the texts tell them apart.
constexpr v3d_UtilMsgDef kIllegalCode{"quilm.text.lex.illegal_char", "[0:]Illegal character [1] in text quilm file."};
constexpr v3d_UtilMsgDef kIllegalChar{"quilm.text.lex.illegal_char",
                                      "[0:]Illegal character \"[#1]\" in text quilm file."};
constexpr v3d_UtilMsgDef kNumberSyntax{"quilm.text.lex.number_syntax", "[0:]Syntax error in number literal \"[1]\"."};
constexpr v3d_UtilMsgDef kEosWithinString{"quilm.text.lex.eos_within_string",
                                          "[0:]End of stream within string literal."};
constexpr v3d_UtilMsgDef kEolWithinString{"quilm.text.lex.eol_within_string", "[0:]End of line within string literal."};
constexpr v3d_UtilMsgDef kCharLit{"quilm.text.lex.char_lit", "[0:]Parsing error in character literal."};
constexpr v3d_UtilMsgDef kCharLitTooShort{"quilm.text.lex.char_lit_too_short",
                                          "[0:]Unexpected end within character literal definition."};
constexpr v3d_UtilMsgDef kCharLitSyntaxEscape{"quilm.text.lex.char_lit_syntax_escape",
                                              "[0:]Syntax error in character literal escape sequence."};
constexpr v3d_UtilMsgDef kCharLitMissingHex{"quilm.text.lex.char_lit_to_missing_hex",
                                            "[0:]Hex character sequence too short in character literal hex sequence."};
constexpr v3d_UtilMsgDef kCharLitInvalidUnicode{"quilm.text.lex.char_lit_invalid_unicode_char",
                                                "[0:]Illigal unicode character code in character literal."};

constexpr int kEnd = -1000;
constexpr int kDecodeError = -1;
constexpr int kByteOrderMark = 0xFEFF;
// Large enough that a 20 MB file costs a few hundred stream calls.
constexpr int kBlockSize = 64 * 1024;

constexpr bool IsNumberChar(int c) noexcept {
    return v3d_UtilIsAlnumUnderscore(c) ? c != '_' : (c == '+' || c == '-' || c == '.');
}

/// What a byte means inside a number: "." "e" "f" make it a float unless an "x" comes first, behind
/// which those letters are hexadecimal digits.
enum class NumberKind : std::uint8_t { None, Plain, FloatMark, HexMark };

constexpr std::array<NumberKind, 256> kNumberKinds = [] {
    std::array<NumberKind, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        if (IsNumberChar(c)) kinds[static_cast<std::size_t>(c)] = NumberKind::Plain;
    }
    kinds['.'] = kinds['e'] = kinds['f'] = NumberKind::FloatMark;
    kinds['x'] = NumberKind::HexMark;
    return kinds;
}();

NumberKind NumberKindOf(std::uint8_t c) noexcept {
    return kNumberKinds[c];
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

/// What a string literal holds as it is, among the bytes that the fast path may take.
bool PlainStringChar(int c) noexcept {
    return c >= 32 && c < 127 && c != '"' && c != '\\';
}

/// Rounds to the nearest float; beyond the float range, where a plain conversion is undefined, to
/// an infinity, as the number text functions do.
float NarrowToFloat(double value) noexcept {
    // Halfway between the largest float and 2^128.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (value >= kOverflow) return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

/// What stands between the numbers of an array: the blanks that `SkipBlankBytes` passes over.
constexpr bool IsRunBlank(int c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// The plain int form of an array: an optional "-" and at most 19 decimal digits without a leading
/// zero, its value taken modulo 2^32 as the general parse takes it. Answers where the number ends, or
/// null for another form and for one that reaches `last`; the caller checks what ends it.
const std::uint8_t* ParsePlainInt(const std::uint8_t* p, const std::uint8_t* last, int& out) noexcept {
    if (p >= last) return nullptr;
    // Signs come at random in an array: stepping over one and applying it take no branch.
    const bool negative = *p == '-';
    p += negative;
    const std::uint8_t* const digitsStart = p;
    std::uint64_t digits = 0;
    for (unsigned digit; p < last && (digit = static_cast<unsigned>(*p) - '0') < 10; ++p) digits = digits * 10 + digit;
    const auto count = p - digitsStart;
    if (count == 0 || count > 19 || p >= last || (*digitsStart == '0' && count > 1)) return nullptr;
    const auto value = static_cast<std::uint32_t>(digits);
    out = static_cast<int>(negative ? 0u - value : value);
    return p;
}

/// The plain float form of an array: an optional "-", then at most 15 decimal digits with one point
/// among them, its value one exact division rounded to double and then to float, as the general
/// parse gives it. Answers as `ParsePlainInt` does.
const std::uint8_t* ParsePlainFloat(const std::uint8_t* p, const std::uint8_t* last, float& out) noexcept {
    if (p >= last) return nullptr;
    const bool negative = *p == '-';
    p += negative;
    const std::uint8_t* const integer = p;
    std::uint64_t digits = 0;
    for (unsigned digit; p < last && (digit = static_cast<unsigned>(*p) - '0') < 10; ++p) digits = digits * 10 + digit;
    if (p >= last || *p != '.') return nullptr;
    const std::uint8_t* const fraction = ++p;
    for (unsigned digit; p < last && (digit = static_cast<unsigned>(*p) - '0') < 10; ++p) digits = digits * 10 + digit;
    const auto behindPoint = static_cast<std::size_t>(p - fraction);
    const auto count = static_cast<std::size_t>(p - integer) - 1;
    if (count == 0 || count > 15 || p >= last) return nullptr;
    double value = static_cast<double>(digits);
    if (behindPoint > 0) value /= kPowersOfTen[behindPoint];
    // The value is not negative, so setting its sign bit negates it, 0 included.
    value = std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) | std::uint64_t{negative} << 63);
    out = NarrowToFloat(value);
    return p;
}

const v3d_UtilMsgDef& LiteralErrorDef(int error) noexcept {
    switch (error) {
        case v3d_UtilLitError::End: return kCharLitTooShort;
        case v3d_UtilLitError::Control: return kCharLit;
        case v3d_UtilLitError::NotHexDigit: return kCharLitMissingHex;
        case v3d_UtilLitError::InvalidCodePoint: return kCharLitInvalidUnicode;
        default: return kCharLitSyntaxEscape;
    }
}

/// "0x" and the code in lower-case hexadecimal without leading zeros.
v3d_CUtilStr HexCode(int c) {
    std::array<char, 16> digits;
    v3d_UtilFormatInt(static_cast<int>(digits.size()), digits.data(), c, 0, v3d_UtilNumFlag::Hex);
    v3d_CUtilStrBuf text("0x");
    text.Append(digits.data());
    return v3d_CUtilStr(text);
}

}  // namespace

v3d_CUtilQlmTextLex::v3d_CUtilQlmTextLex(v3d_CUtilMsgHandler* handler, v3d_CUtilStream* stream)
    : m_handler(handler), m_stream(stream), m_path(v3d_UtilStreamGetName(stream)) {
    Step();
}

v3d_CUtilQlmTextLex::~v3d_CUtilQlmTextLex() = default;

// The text form of `v3d_CUtilCodeLoc` for a position that has both a line and a column.
v3d_CUtilStr v3d_CUtilQlmTextLex::PosText(v3d_UtilQlmTextPos pos) const {
    std::array<char, 32> digits;
    const auto append = [&](int value) {
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        m_posText.append(digits.data(), end);
    };
    m_posText.assign(m_path.View());
    m_posText.push_back('|');
    append(pos.line);
    m_posText.push_back(',');
    append(pos.column);
    return v3d_CUtilStr(std::string_view(m_posText));
}

void v3d_CUtilQlmTextLex::Report(const v3d_UtilMsgDef& def, v3d_UtilQlmTextPos pos, std::string_view extra) const {
    v3d_UtilQlmReportError(m_handler.Get(), def, PosText(pos), extra);
}

int v3d_CUtilQlmTextLex::Get() {
    const int c = m_cur;
    if (c != 0) Step();
    return c;
}

// Characters that are skipped (marks, bad sequences, illegal codes) leave the next character the
// position taken before the first of them, which `Step` has already stored.
void v3d_CUtilQlmTextLex::StepSlow() {
    for (;;) {
        const int c = Decode();
        if (c == kEnd) {
            m_cur = 0;
            return;
        }
        if (c < 0) {
            ++m_column;
            Report(kUnicodeCoding, {m_line, m_column});
            continue;
        }
        if (c == kByteOrderMark) continue;
        AdvanceRunning(c);
        if ((c >= 32 && c != 127) || c == '\t' || c == '\n' || c == '\r') {
            m_cur = c;
            return;
        }
        Report(kIllegalCode, {m_line, m_column}, HexCode(c));
    }
}

void v3d_CUtilQlmTextLex::AdvanceRunning(int c) noexcept {
    if (c == '\n') {
        ++m_line;
        m_column = 1;
    } else if ((c == '\t' || c >= 32) && c != kByteOrderMark) {
        ++m_column;
    }
}

int v3d_CUtilQlmTextLex::NextByteSlow() {
    if (m_drained) return -1;
    if (m_stream == nullptr || !m_stream->IsOpen()) {
        m_drained = true;
        return -1;
    }
    if (m_bytes.empty()) m_bytes.resize(kBlockSize);
    const int count = m_stream->ReadPartial(kBlockSize, m_bytes.data());
    if (count <= 0) {
        m_drained = true;
        return -1;
    }
    m_next = m_bytes.data();
    m_last = m_next + std::min(count, kBlockSize);
    return *m_next++;
}

int v3d_CUtilQlmTextLex::Decode() {
    switch (m_encoding) {
        case v3d_kEncodingAscii: {
            const int b = NextByte();
            return b < 0 ? kEnd : b;
        }
        case v3d_kEncodingUtf8: {
            const int b = NextByte();
            if (b < 0) return kEnd;
            return b < 0x80 ? b : DecodeUtf8(b);
        }
        case v3d_kEncodingUtf16Be: return DecodeUtf16(true);
        case v3d_kEncodingUtf16Le: return DecodeUtf16(false);
        default: return DecodeFirst();
    }
}

// An unfinished mark consumes what it read, the byte that broke it included, and leaves the encoding
// open, so the next byte is looked at as a first byte again.
int v3d_CUtilQlmTextLex::DecodeFirst() {
    const int first = NextByte();
    if (first < 0) return kEnd;
    const auto follows = [this](int b) { return NextByte() == b; };
    int encoding = v3d_kEncodingAscii;
    switch (first) {
        case 0xEF:
            if (!follows(0xBB) || !follows(0xBF)) return kDecodeError;
            encoding = v3d_kEncodingUtf8;
            break;
        case 0xFE:
            if (!follows(0xFF)) return kDecodeError;
            encoding = v3d_kEncodingUtf16Be;
            break;
        case 0xFF:
            if (!follows(0xFE)) return kDecodeError;
            encoding = v3d_kEncodingUtf16Le;
            break;
        default: break;
    }
    m_encoding = encoding;
    m_byteEncoding = encoding == v3d_kEncodingAscii || encoding == v3d_kEncodingUtf8;
    return encoding == v3d_kEncodingAscii ? first : kByteOrderMark;
}

// As the stream decoder does, a byte that breaks a sequence is lost with it.
int v3d_CUtilQlmTextLex::DecodeUtf8(int lead) {
    v3d_CUtilUtf8Decoder decoder;
    for (int b = lead;; b = NextByte()) {
        if (b < 0) return kDecodeError;
        switch (decoder.Feed(static_cast<unsigned char>(b))) {
            case v3d_CUtilUtf8Decoder::Step::Pending: continue;
            case v3d_CUtilUtf8Decoder::Step::Done: return decoder.GetCodePoint();
            case v3d_CUtilUtf8Decoder::Step::Invalid:
            case v3d_CUtilUtf8Decoder::Step::Broken: return kDecodeError;
        }
    }
}

int v3d_CUtilQlmTextLex::DecodeUtf16(bool bigEndian) {
    const auto unit = [this, bigEndian]() -> int {
        const int a = NextByte();
        if (a < 0) return kEnd;
        const int b = NextByte();
        if (b < 0) return kDecodeError;
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    const int first = unit();
    if (first < 0xD800 || first > 0xDFFF) return first;
    if (first > 0xDBFF) return kDecodeError;
    const int second = unit();
    if (second < 0xDC00 || second > 0xDFFF) return kDecodeError;
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

template <class Test>
void v3d_CUtilQlmTextLex::SkipBytes(Test test, bool append) {
    if (!m_byteEncoding) return;
    const std::uint8_t* run = m_next;
    while (run < m_last && test(*run)) ++run;
    if (append) m_text.append(reinterpret_cast<const char*>(m_next), reinterpret_cast<const char*>(run));
    m_column += static_cast<int>(run - m_next);
    m_next = run;
}

// Blanks and line ends within the block, up to a printable character that becomes the current one.
// Anything else (a control character to report, a byte beyond ASCII, the block's end) is left to the
// character by character path, with the running position where the run stopped.
bool v3d_CUtilQlmTextLex::SkipBlankBytes() {
    if (!m_byteEncoding) return false;
    const std::uint8_t* p = m_next;
    int line = m_line;
    int column = m_column;
    for (; p < m_last; ++p) {
        const std::uint8_t c = *p;
        if (c == ' ' || c == '\t') {
            ++column;
        } else if (c == '\n') {
            ++line;
            column = 1;
        } else if (c != '\r') {
            break;
        }
    }
    m_line = line;
    m_column = column;
    m_next = p;
    if (p == m_last || *p < 32 || *p >= 127) return false;
    m_curPos = {line, column};
    m_cur = *p;
    m_next = p + 1;
    ++m_column;
    return true;
}

void v3d_CUtilQlmTextLex::SkipBlanksAndCommentsSlow() {
    const auto blank = [](int c) { return c == ' ' || c == '\t'; };
    const auto commentText = [](int c) { return c >= 32 && c < 127; };
    for (;;) {
        while (m_cur >= 1 && m_cur <= 32) {
            if (SkipBlankBytes()) break;
            SkipBytes(blank, false);
            Step();
        }
        if (m_cur != '#') return;
        while (m_cur != 0 && m_cur != '\n' && m_cur != '\r') {
            SkipBytes(commentText, false);
            Step();
        }
    }
}

void v3d_CUtilQlmTextLex::Next() {
    m_token = {};
    for (;;) {
        SkipBlanksAndComments();
        m_tokenPos = m_curPos;
        const int c = m_cur;
        if (c == 0 || c == '$') {
            m_type = Token::End;
            return;
        }
        if (v3d_UtilIsDigit(c) || c == '+' || c == '-' || c == '.') {
            ReadNumber();
            return;
        }
        if (v3d_UtilIsAlphaUnderscore(c)) {
            ReadName();
            m_token = {m_text.data(), m_text.size()};
            return;
        }
        switch (c) {
            case '"':
                ReadString();
                m_token = {m_text.data(), m_text.size()};
                return;
            case '{': m_type = Token::Open; break;
            case '}': m_type = Token::Close; break;
            case '@': m_type = Token::Disable; break;
            case '&': m_type = Token::Join; break;
            default: SkipIllegal(); continue;
        }
        Step();
        return;
    }
}

// A number whose bytes all lie in the current block is parsed where it stands: in a byte encoding
// the current character is the byte just behind `m_next`, and when the number ends before the block
// does, moving to the character after it keeps the block in place. A number that may run on into
// the next block is gathered in the token text first.
void v3d_CUtilQlmTextLex::ReadNumber() {
    if (!ReadPlainNumberInPlace()) ReadOtherNumber();
}

void v3d_CUtilQlmTextLex::ReadOtherNumber() {
    bool isFloat = false;
    const std::uint8_t* run = m_next;
    bool inPlace = m_byteEncoding && run != nullptr && run != m_bytes.data() && run[-1] == m_cur;
    if (inPlace) {
        NumberKind kind = NumberKindOf(run[-1]);
        for (; run < m_last; ++run) {
            const NumberKind next = NumberKindOf(*run);
            if (next == NumberKind::None) break;
            if (kind == NumberKind::Plain) kind = next;
        }
        isFloat = kind == NumberKind::FloatMark;
        inPlace = run < m_last;
    }
    if (inPlace) {
        const std::uint8_t* const first = m_next - 1;
        m_token = {reinterpret_cast<const char*>(first), static_cast<std::size_t>(run - first)};
        m_column += static_cast<int>(run - m_next);
        m_next = run;
        Step();
    } else {
        isFloat = GatherNumber();
    }
    bool ok = false;
    if (isFloat) {
        m_type = Token::Float;
        double value = 0;
        ok = v3d_UtilParseDoubleText(value, m_token);
        m_float = ok ? NarrowToFloat(value) : 0.0f;
    } else {
        m_type = Token::Int;
        ok = v3d_UtilParseIntText(m_int, m_token);
    }
    if (!ok) Report(kNumberSyntax, m_tokenPos, m_token);
}

// The forms nearly every number takes, read in the one pass that finds their end: decimal digits
// with an optional sign, as an integer without a leading zero, or with one point and at most 15
// digits, as a float. Their values are those of the general parses: an integer modulo 2^32, a float
// as one exact division rounded to double and then to float. Any other form, and a number that
// reaches the end of the block, takes the general path.
bool v3d_CUtilQlmTextLex::ReadPlainNumberInPlace() {
    if (!m_byteEncoding || m_next == nullptr || m_next == m_bytes.data() || m_next[-1] != m_cur) return false;
    const std::uint8_t* const first = m_next - 1;
    const std::uint8_t* p = first;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const std::uint8_t* const digitsStart = p;
    const std::uint8_t* const last = m_last;
    std::uint64_t digits = 0;
    // The integer part, then the fraction: two tight runs rather than one loop that asks per byte
    // whether a point was seen.
    for (unsigned digit; p < last && (digit = static_cast<unsigned>(*p) - '0') < 10; ++p) digits = digits * 10 + digit;
    int count = static_cast<int>(p - digitsStart);
    int behindPoint = -1;
    if (p < last && *p == '.') {
        const std::uint8_t* const fraction = ++p;
        for (unsigned digit; p < last && (digit = static_cast<unsigned>(*p) - '0') < 10; ++p) {
            digits = digits * 10 + digit;
        }
        behindPoint = static_cast<int>(p - fraction);
        count += behindPoint;
    }
    if (p == m_last || NumberKindOf(*p) != NumberKind::None || count == 0) return false;
    if (behindPoint < 0) {
        if (count > 19 || (*digitsStart == '0' && count > 1)) return false;
        const auto value = static_cast<std::uint32_t>(digits);
        m_type = Token::Int;
        m_int = static_cast<int>(negative ? 0u - value : value);
    } else {
        if (count > 15) return false;
        double value = static_cast<double>(digits);
        if (behindPoint > 0) value /= kPowersOfTen[static_cast<std::size_t>(behindPoint)];
        m_type = Token::Float;
        m_float = NarrowToFloat(negative ? -value : value);
    }
    m_token = {reinterpret_cast<const char*>(first), static_cast<std::size_t>(p - first)};
    m_column += static_cast<int>(p - m_next);
    m_next = p;
    Step();
    return true;
}

// Between the numbers of an array there are only blanks: reading the plain numbers behind them, and
// the next number where it stands, does what `Next` does for that case, without its other cases.
template <v3d_CUtilQlmTextLex::Token kind, auto parsePlain, class Values>
void v3d_CUtilQlmTextLex::NextOfKind(Values& values) {
    for (;;) {
        if (m_byteEncoding && IsRunBlank(m_cur)) ReadBlankSeparated<parsePlain>(values);
        const int c = m_byteEncoding && IsRunBlank(m_cur) && m_next < m_last ? *m_next : 0;
        if (v3d_UtilIsDigit(c) || c == '-') {
            m_token = {};
            m_curPos = {m_line, m_column};
            m_tokenPos = m_curPos;
            m_cur = c;
            ++m_next;
            ++m_column;
            ReadNumber();
        } else {
            Next();
        }
        if (m_type != kind) return;
        if constexpr (kind == Token::Float) {
            values.push_back(m_float);
        } else {
            values.push_back(m_int);
        }
    }
}

// Takes blanks and plain numbers in turn for as long as each number lies in the block with a blank
// behind it. It stops in front of the first number that does not, or at the block's end, with the
// last blank before it as the current character, so that the general path goes on from there.
// Blanks move the running position as `SkipBlankBytes` moves it.
template <auto parsePlain, class Values>
void v3d_CUtilQlmTextLex::ReadBlankSeparated(Values& values) {
    const std::uint8_t* p = m_next;
    const std::uint8_t* const last = m_last;
    int line = m_line;
    int column = m_column;
    int blank = m_cur;
    v3d_UtilQlmTextPos blankPos = m_curPos;
    for (;;) {
        for (; p < last && IsRunBlank(*p); ++p) {
            blank = *p;
            blankPos = {line, column};
            if (blank == '\n') {
                ++line;
                column = 1;
            } else if (blank != '\r') {
                ++column;
            }
        }
        typename Values::value_type value;
        const std::uint8_t* const end = parsePlain(p, last, value);
        if (end == nullptr || !IsRunBlank(*end)) break;
        values.push_back(value);
        column += static_cast<int>(end - p);
        p = end;
    }
    m_next = p;
    m_line = line;
    m_column = column;
    m_cur = blank;
    m_curPos = blankPos;
}

void v3d_CUtilQlmTextLex::NextInts(Ints& ints) {
    NextOfKind<Token::Int, ParsePlainInt>(ints);
}

void v3d_CUtilQlmTextLex::NextFloats(Floats& floats) {
    NextOfKind<Token::Float, ParsePlainFloat>(floats);
}

bool v3d_CUtilQlmTextLex::GatherNumber() {
    m_text.clear();
    while (IsNumberChar(m_cur)) {
        m_text.push_back(static_cast<char>(m_cur));
        SkipBytes([](int b) { return IsNumberChar(b); }, true);
        Step();
    }
    m_token = {m_text.data(), m_text.size()};
    NumberKind kind = NumberKind::Plain;
    for (const char c : m_text) {
        if (kind != NumberKind::Plain) break;
        kind = NumberKindOf(static_cast<unsigned char>(c));
    }
    return kind == NumberKind::FloatMark;
}

void v3d_CUtilQlmTextLex::ReadName() {
    m_type = Token::Name;
    m_text.clear();
    while (v3d_UtilIsAlnumUnderscore(m_cur)) {
        m_text.push_back(static_cast<char>(m_cur));
        SkipBytes([](int b) { return v3d_UtilIsAlnumUnderscore(b); }, true);
        Step();
    }
}

void v3d_CUtilQlmTextLex::ReadString() {
    m_type = Token::Str;
    m_text.clear();
    Step();
    for (;;) {
        const int c = m_cur;
        if (c == '"') {
            Step();
            return;
        }
        if (c == 0) {
            Report(kEosWithinString, m_tokenPos);
            return;
        }
        if (c == '\n' || c == '\r') {
            Report(kEolWithinString, m_tokenPos);
            return;
        }
        if (c >= 32 && c != '\\') {
            AppendUtf8(c);
            SkipBytes([](int b) { return PlainStringChar(b); }, true);
            Step();
            continue;
        }
        const int read = v3d_UtilReadLitChar(*this);
        if (read > 0) {
            AppendUtf8(read);
        } else if (read < 0) {
            Report(LiteralErrorDef(read), m_tokenPos);
        }
    }
}

void v3d_CUtilQlmTextLex::SkipIllegal() {
    v3d_CUtilStrBuf shown;
    v3d_UtilPutCharLit(shown, m_cur, true, '"', '\'');
    Report(kIllegalChar, m_tokenPos, shown.View());
    while (m_cur > 32) Step();
}

void v3d_CUtilQlmTextLex::AppendUtf8(int c) {
    if (c < 0x80) {
        m_text.push_back(static_cast<char>(c));
        return;
    }
    std::array<char, 6> bytes;
    m_text.append(bytes.data(), static_cast<std::size_t>(v3d_UtilUtf8Encode(bytes.data(), c)));
}
