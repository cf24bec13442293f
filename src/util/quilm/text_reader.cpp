#include "util/quilm/text_reader.h"

#include <string>
#include <utility>

#include "util/base/number_text.h"
#include "util/quilm/seq_read_data.h"
#include "util/quilm/str_pool.h"
#include "util/quilm/text_lex.h"

namespace {

constexpr v3d_UtilMsgDef kTwiceDisable{"quilm.text.lex.twice_disable", "[0:]Two subsequent disable symbols."};
constexpr v3d_UtilMsgDef kNothingToDisable{"quilm.text.lex.unespect_disable", "[0:]Nothing to disable here."};
constexpr v3d_UtilMsgDef kNoChunkToClose{"quilm.text.lex.unespected_chunk_end", "[0:]No chunk to close."};
constexpr v3d_UtilMsgDef kExpectEos{"quilm.text.lex.expect_eos", "[0:]Expecting field or end of stream."};
constexpr v3d_UtilMsgDef kChunkNotClosed{"quilm.text.lex.unexpected_eos", "[0:]Chunk is not closed."};
constexpr v3d_UtilMsgDef kExpectChunkEnd{"quilm.text.lex.expect_chunk_end", "[0:]Expecting fields or end of chunk."};
constexpr v3d_UtilMsgDef kExpectJoinStr{"quilm.text.lex.expect_join_str",
                                        "[0:]Expecting string literal after join symbol."};
constexpr v3d_UtilMsgDef kTooDeep{"quilm.text.lex.too_deep", "[0:]Quilm chunks are nested deeper than [1] levels."};

using Token = v3d_CUtilQlmTextLex::Token;

/// The grammar over the lexer's tokens. One token is always read ahead; `m_dropNext` is the pending
/// "@". The nesting depth is bounded, so the recursion is too.
class Parser {
public:
    Parser(v3d_CUtilMsgHandler* handler, v3d_CUtilStream* stream, bool keepPositions)
        : m_lex(handler, stream), m_keepPositions(keepPositions) {}

    v3d_CUtilQlmChunkPtr ReadRoot();
    int GetEncoding() const noexcept { return m_lex.GetEncoding(); }

private:
    Token Current() const noexcept { return m_lex.GetType(); }
    void Report(const v3d_UtilMsgDef& def) const { m_lex.Report(def, m_lex.GetPos()); }

    /// One "@" at a time: a second one in a row is reported, and ends the body it stands in.
    void HandleDisable();
    bool TakeDisable() noexcept { return std::exchange(m_dropNext, false); }

    void ReadChunkBody(v3d_CUtilQlmChunk& chunk, int depth);
    v3d_CUtilQlmFieldPtr ReadField(int depth);
    void ReadStrValue(v3d_CUtilQlmField& field);
    void ReadSubChunk(v3d_CUtilQlmField& field, int depth);
    void ExpectChunkEnd(v3d_UtilQlmTextPos brace);
    void SkipToMatchingClose();

    v3d_CUtilQlmTextLex m_lex;
    bool m_keepPositions;
    bool m_dropNext = false;
    bool m_stopped = false;  // too deep: nothing more is read
    v3d_CUtilQlmStrPool m_pool;
    std::basic_string<char, std::char_traits<char>, v3d_CUtilMemAllocator<char>> m_joined;
};

v3d_CUtilQlmChunkPtr Parser::ReadRoot() {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    m_lex.Next();
    ReadChunkBody(*root, 0);
    if (!m_stopped && Current() != Token::End) Report(Current() == Token::Close ? kNoChunkToClose : kExpectEos);
    root->m_Info = m_lex.GetPath();
    return root;
}

void Parser::HandleDisable() {
    if (Current() != Token::Disable) return;
    if (m_dropNext) Report(kTwiceDisable);
    m_dropNext = true;
    m_lex.Next();
}

void Parser::ReadChunkBody(v3d_CUtilQlmChunk& chunk, int depth) {
    HandleDisable();
    while (Current() == Token::Name) {
        const bool dropped = TakeDisable();
        v3d_CUtilQlmFieldPtr field = ReadField(depth);
        if (!dropped) chunk.m_Fields.PushBack(std::move(field));
        if (m_stopped) return;
        HandleDisable();
    }
    if (TakeDisable()) Report(kNothingToDisable);
}

v3d_CUtilQlmFieldPtr Parser::ReadField(int depth) {
    v3d_CUtilQlmFieldPtr field(new v3d_CUtilQlmField);
    field->m_Name = m_pool.Share(m_lex.GetText());
    if (m_keepPositions) field->m_Info = m_lex.PosText(m_lex.GetPos());
    m_lex.Next();
    for (;;) {
        HandleDisable();
        switch (Current()) {
            case Token::Int: {
                const bool dropped = TakeDisable();
                const int value = m_lex.GetInt();
                m_lex.Next();
                if (!dropped) field->m_Ints.PushBack(value);
                break;
            }
            case Token::Float: {
                const bool dropped = TakeDisable();
                const float value = m_lex.GetFloat();
                m_lex.Next();
                if (!dropped) field->m_Floats.PushBack(value);
                break;
            }
            case Token::Str: ReadStrValue(*field); break;
            case Token::Open:
                ReadSubChunk(*field, depth);
                if (m_stopped) return field;
                break;
            default: return field;
        }
    }
}

// Only a string literal may follow "&"; anything else is reported and left for the field to read.
void Parser::ReadStrValue(v3d_CUtilQlmField& field) {
    const bool dropped = TakeDisable();
    m_joined.assign(m_lex.GetText());
    m_lex.Next();
    while (Current() == Token::Join) {
        m_lex.Next();
        if (Current() != Token::Str) {
            Report(kExpectJoinStr);
            break;
        }
        m_joined.append(m_lex.GetText());
        m_lex.Next();
    }
    if (!dropped) field.m_Strs.PushBack(m_pool.Share(m_joined));
}

void Parser::ReadSubChunk(v3d_CUtilQlmField& field, int depth) {
    const bool dropped = TakeDisable();
    const v3d_UtilQlmTextPos brace = m_lex.GetPos();
    if (depth >= v3d_UtilQlmMaxDepth) {
        m_lex.Report(kTooDeep, brace, v3d_UtilIntToStr(v3d_UtilQlmMaxDepth));
        m_stopped = true;
        return;
    }
    m_lex.Next();
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    if (m_keepPositions) chunk->m_Info = m_lex.PosText(brace);
    ReadChunkBody(*chunk, depth + 1);
    if (!m_stopped) ExpectChunkEnd(brace);
    if (!dropped) field.m_Chunks.PushBack(std::move(chunk));
}

void Parser::ExpectChunkEnd(v3d_UtilQlmTextPos brace) {
    switch (Current()) {
        case Token::Close: m_lex.Next(); return;
        case Token::End: m_lex.Report(kChunkNotClosed, brace); return;
        default:
            Report(kExpectChunkEnd);
            SkipToMatchingClose();
            return;
    }
}

void Parser::SkipToMatchingClose() {
    int nested = 0;
    for (;;) {
        const Token token = Current();
        if (token == Token::End) return;
        m_lex.Next();
        if (token == Token::Open) {
            ++nested;
        } else if (token == Token::Close && nested-- == 0) {
            return;
        }
    }
}

}  // namespace

void v3d_UtilQlmTextLoadChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& /*info*/, v3d_CUtilStream* stream,
                              bool keepPositions, int& encoding, v3d_CUtilQlmChunkPtr& chunk) {
    encoding = 0;
    chunk.Reset();
    if (stream == nullptr) return;
    Parser parser(handler, stream, keepPositions);
    v3d_CUtilQlmChunkPtr root = parser.ReadRoot();
    encoding = parser.GetEncoding();
    chunk = std::move(root);
}

void v3d_UtilQlmTextOpenSeqRead(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* stream,
                                bool keepPositions, int& encoding, v3d_CUtilPtr<v3d_CUtilQlmSeqRead>& reader) {
    reader.Reset();
    v3d_CUtilQlmChunkPtr root;
    v3d_UtilQlmTextLoadChunk(handler, info, stream, keepPositions, encoding, root);
    reader = new v3d_CUtilQlmSeqReadData(handler, info, root.Get());
}
