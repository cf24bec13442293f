#include "util/quilm/text_reader.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "util/base/number_text.h"
#include "util/quilm/field_slab.h"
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

/// Moves the scratch's elements from mark on to the end of the array, in one block, and pops them.
template <class T, class Scratch>
void MoveTail(v3d_CUtilArray<T>& array, Scratch& scratch, std::size_t mark) {
    const auto n = static_cast<int>(scratch.size() - mark);
    if (n == 0) return;
    array.SetCapacity(array.GetCount() + n);
    for (std::size_t i = mark; i < scratch.size(); ++i) array.PushBack(std::move(scratch[i]));
    scratch.resize(mark);
}

/// The grammar over the lexer's tokens. One token is always read ahead; `m_dropNext` is the pending
/// "@". The nesting depth is bounded, so the recursion is too. Values, sub-chunks and fields gather in
/// scratch arrays, so that each field's arrays and each chunk's field array are allocated once, at
/// their size.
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
    /// One value, or a sub-chunk, of the field; false when the field ends.
    bool ReadValue(int depth);
    void ReadStrValue();
    void ReadSubChunk(int depth);
    void ExpectChunkEnd(v3d_UtilQlmTextPos brace);
    void SkipToMatchingClose();

    /// Where the values of the field being read begin in the scratch arrays.
    struct Marks {
        std::size_t ints;
        std::size_t floats;
        std::size_t strs;
        std::size_t chunks;
    };
    /// Hands the field its values in arrays of the exact size, and pops them off the scratch.
    void MoveValues(v3d_CUtilQlmField& field, const Marks& marks);

    template <class T>
    using Scratch = std::vector<T, v3d_CUtilMemAllocator<T>>;

    v3d_CUtilQlmTextLex m_lex;
    bool m_keepPositions;
    bool m_dropNext = false;
    bool m_stopped = false;  // too deep: nothing more is read
    v3d_CUtilQlmStrPool m_pool;
    v3d_CUtilQlmFieldSlab m_fieldSlab;
    std::basic_string<char, std::char_traits<char>, v3d_CUtilMemAllocator<char>> m_joined;
    // The values of the fields being read, innermost last: a field inside a sub-chunk pushes its
    // values behind those of the field that holds the sub-chunk, and pops them when it ends.
    v3d_CUtilQlmTextLex::Ints m_ints;
    v3d_CUtilQlmTextLex::Floats m_floats;
    Scratch<v3d_CUtilStr> m_strs;
    Scratch<v3d_CUtilQlmChunkPtr> m_chunks;
    // The fields of the chunks being read, in the same way: each chunk gets its fields in one block.
    Scratch<v3d_CUtilQlmFieldPtr> m_fields;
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
    const std::size_t mark = m_fields.size();
    HandleDisable();
    while (Current() == Token::Name) {
        const bool dropped = TakeDisable();
        v3d_CUtilQlmFieldPtr field = ReadField(depth);
        if (!dropped) m_fields.push_back(std::move(field));
        if (m_stopped) break;
        HandleDisable();
    }
    if (!m_stopped && TakeDisable()) Report(kNothingToDisable);
    MoveTail(chunk.m_Fields, m_fields, mark);
}

v3d_CUtilQlmFieldPtr Parser::ReadField(int depth) {
    v3d_CUtilQlmFieldPtr field(m_fieldSlab.New());
    field->m_Name = m_pool.Share(m_lex.GetText());
    if (m_keepPositions) field->m_Info = m_lex.PosText(m_lex.GetPos());
    const Marks marks{m_ints.size(), m_floats.size(), m_strs.size(), m_chunks.size()};
    m_lex.Next();
    while (ReadValue(depth)) {
    }
    MoveValues(*field, marks);
    return field;
}

bool Parser::ReadValue(int depth) {
    HandleDisable();
    switch (Current()) {
        case Token::Int: {
            const bool dropped = TakeDisable();
            if (dropped) {
                m_lex.Next();
            } else {
                m_ints.push_back(m_lex.GetInt());
                m_lex.NextInts(m_ints);
            }
            return true;
        }
        case Token::Float: {
            const bool dropped = TakeDisable();
            if (dropped) {
                m_lex.Next();
            } else {
                m_floats.push_back(m_lex.GetFloat());
                m_lex.NextFloats(m_floats);
            }
            return true;
        }
        case Token::Str: ReadStrValue(); return true;
        case Token::Open: ReadSubChunk(depth); return !m_stopped;
        default: return false;
    }
}

void Parser::MoveValues(v3d_CUtilQlmField& field, const Marks& marks) {
    field.m_Ints.AppendRange(std::span<const int>(m_ints).subspan(marks.ints));
    field.m_Floats.AppendRange(std::span<const float>(m_floats).subspan(marks.floats));
    MoveTail(field.m_Strs, m_strs, marks.strs);
    MoveTail(field.m_Chunks, m_chunks, marks.chunks);
    m_ints.resize(marks.ints);
    m_floats.resize(marks.floats);
}

// Only a string literal may follow "&"; anything else is reported and left for the field to read.
void Parser::ReadStrValue() {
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
    if (!dropped) m_strs.push_back(m_pool.Share(m_joined));
}

void Parser::ReadSubChunk(int depth) {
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
    if (!dropped) m_chunks.push_back(std::move(chunk));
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
