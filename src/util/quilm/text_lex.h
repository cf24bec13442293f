/// The lexer of Quilm text: turns a byte stream into the tokens of the text form (names, numbers,
/// string literals, braces, the disable symbol "@" and the join symbol "&"), with the position of each.
///
/// Characters: the first bytes decide the encoding (a UTF-8 or UTF-16 byte-order mark; otherwise one
/// code point per byte, so UTF-8 without the mark reads byte by byte); U+FEFF is skipped wherever it
/// stands. Blanks (1 to 32) and "#" comments lie between tokens; "$" and the end of the stream give
/// the end token, which is never consumed, so nothing after a "$" is ever looked at.
///
/// Ownership: the lexer holds the stream and the handler through counted pointers. It reads the stream
/// in blocks, so the stream's position afterwards lies somewhere behind the last character used.
///
/// Failure: every lexical error (a bad byte sequence, an illegal character, a malformed number, an
/// unterminated string, a bad escape) is reported at its position as a `v3d_CUtilQlmError` keyed
/// "quilm.text.lex.<case>" and survived: the offending character is dropped, a bad number reads as 0.
/// Without a handler the first report is thrown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/base/char_seq.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/mem/hooks.h"
#include "util/stream/stream.h"

/// Where a character or token starts; the path is the lexer's.
struct v3d_UtilQlmTextPos {
    int line = 0;
    int column = 0;
};

class v3d_CUtilQlmTextLex final : public v3d_CUtilPtrBase, public v3d_CUtilSeqGet<int> {
public:
    enum class Token {
        None,  // internal: an illegal character was skipped
        End,
        Name,
        Int,
        Float,
        Str,
        Open,
        Close,
        Disable,
        Join,
    };

    /// Reads the first character; a null stream reads as an empty one.
    v3d_CUtilQlmTextLex(v3d_CUtilMsgHandler* handler, v3d_CUtilStream* stream);
    ~v3d_CUtilQlmTextLex() override;

    /// Reads the next token; at the end it gives the end again.
    void Next();

    using Ints = std::vector<int, v3d_CUtilMemAllocator<int>>;
    using Floats = std::vector<float, v3d_CUtilMemAllocator<float>>;
    /// Moves on as `Next` does for as long as the tokens are ints, appending the value of each; the
    /// first other token is the current one afterwards. The fast path of long int arrays.
    void NextInts(Ints& ints);
    /// The same for floats.
    void NextFloats(Floats& floats);

    Token GetType() const noexcept { return m_type; }
    v3d_UtilQlmTextPos GetPos() const noexcept { return m_tokenPos; }
    /// The text of the last name or string token (and of a number); valid until the next `Next`.
    std::string_view GetText() const noexcept { return m_token; }
    int GetInt() const noexcept { return m_int; }
    float GetFloat() const noexcept { return m_float; }
    /// The stream's encoding code; 0 while no character has decided it.
    int GetEncoding() const noexcept { return m_encoding; }
    const v3d_CUtilStr& GetPath() const noexcept { return m_path; }

    /// The text form of a position in this stream ("path|line,column").
    v3d_CUtilStr PosText(v3d_UtilQlmTextPos pos) const;
    /// Reports a `v3d_CUtilQlmError` at the position: argument 0 its text, 1 the extra text.
    void Report(const v3d_UtilMsgDef& def, v3d_UtilQlmTextPos pos, std::string_view extra = {}) const;

    /// The current character, and moves to the next; 0 at the end. The source of literal escapes.
    int Get() override;

private:
    using Bytes = std::vector<std::uint8_t, v3d_CUtilMemAllocator<std::uint8_t>>;
    using Text = std::basic_string<char, std::char_traits<char>, v3d_CUtilMemAllocator<char>>;

    /// Moves to the next accepted character; the fast path covers printable ASCII in byte encodings.
    void Step() {
        m_curPos = {m_line, m_column};
        if (m_byteEncoding && m_next < m_last && *m_next >= 32 && *m_next < 127) {
            m_cur = *m_next++;
            ++m_column;
            return;
        }
        StepSlow();
    }
    void StepSlow();
    /// The next code point of the stream, -1 for what does not decode, kEnd at the end.
    int Decode();
    int DecodeFirst();
    int DecodeUtf8(int lead);
    int DecodeUtf16(bool bigEndian);
    /// The next byte, -1 at the end.
    int NextByte() { return m_next < m_last ? *m_next++ : NextByteSlow(); }
    int NextByteSlow();
    void AdvanceRunning(int c) noexcept;

    /// Moves over the bytes that follow the current character while they pass the test, which must
    /// hold only for printable ASCII; the fast path of runs in byte encodings. Appends them to the
    /// token text when asked.
    template <class Test>
    void SkipBytes(Test test, bool append);

    /// The usual gap between tokens, one space before a printable character, is stepped over here.
    void SkipBlanksAndComments() {
        if (m_cur == ' ') Step();
        if (m_cur <= 32 || m_cur == '#') SkipBlanksAndCommentsSlow();
    }
    void SkipBlanksAndCommentsSlow();
    /// Answers whether it reached the next printable character.
    bool SkipBlankBytes();
    void ReadNumber();
    /// True when the number had a plain form and is read.
    bool ReadPlainNumberInPlace();
    /// Every other form, and a number that reaches the end of the block.
    void ReadOtherNumber();
    /// `NextInts` and `NextFloats`: the kind's token, and the parse of its plain form.
    template <Token kind, auto parsePlain, class Values>
    void NextOfKind(Values& values);
    /// The run of plain numbers, each followed by blanks, that starts behind the current blank; it
    /// stops before the first number that is not plain or not followed by a blank in the block.
    template <auto parsePlain, class Values>
    void ReadBlankSeparated(Values& values);
    /// Copies the number into the token text; answers whether it is a float.
    bool GatherNumber();
    void ReadName();
    void ReadString();
    void SkipIllegal();
    void AppendUtf8(int c);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CUtilStream> m_stream;
    v3d_CUtilStr m_path;
    int m_encoding = 0;
    bool m_byteEncoding = false;  // one byte per ASCII character: "ascii" or "utf8"
    Bytes m_bytes;
    const std::uint8_t* m_next = nullptr;
    const std::uint8_t* m_last = nullptr;
    bool m_drained = false;

    int m_line = 1;  // the running position
    int m_column = 1;
    v3d_UtilQlmTextPos m_curPos;
    int m_cur = 0;

    v3d_UtilQlmTextPos m_tokenPos;
    Token m_type = Token::None;
    Text m_text;  // where a token is gathered that cannot be used where it stands
    std::string_view m_token;
    int m_int = 0;
    float m_float = 0;
    mutable Text m_posText;  // reused, so that a position costs one allocation
};
