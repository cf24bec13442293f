#include "util/quilm/access_path.h"

#include <climits>
#include <string_view>

#include "util/base/str_buf.h"

namespace {

constexpr v3d_UtilMsgDef kSyntaxFieldStart{
    "util/quilm/util_qlm/accesstree.syntax_fieldstart",
    "[0:]Syntax error in access path \"[1]\": Especting field name or field index at position [2]."};
constexpr v3d_UtilMsgDef kSyntaxChunkIdx{
    "util/quilm/util_qlm/accesstree.syntax_chunkidx",
    "[0:]Syntax error in access path \"[1]\": Especting chunk index at position [2]."};
constexpr v3d_UtilMsgDef kSyntaxChunkIdxEnd{"util/quilm/util_qlm/accesstree.syntax_chunkidxend",
                                            "[0:]Syntax error in access path \"[1]\": Especting ']' at position [2]."};
constexpr v3d_UtilMsgDef kSyntaxDot{"util/quilm/util_qlm/accesstree.syntax_dot",
                                    "[0:]Syntax error in access path \"[1]\": Especting '.' at position [2]."};
constexpr v3d_UtilMsgDef kFieldIdx{"util/quilm/util_qlm/accesstree.access_fieldidx",
                                   "[0:]Chunk \"[1]\" has no field at index [2]."};
constexpr v3d_UtilMsgDef kFieldTwice{"util/quilm/util_qlm/accesstree.access_fieldtwice",
                                     "[0:]Chunk \"[1]\" contains field \"[2]\" twice."};
constexpr v3d_UtilMsgDef kFieldNotFound{"util/quilm/util_qlm/accesstree.access_fieldnotfound",
                                        "[0:]Chunk \"[1]\" has no field \"[2]\"."};
constexpr v3d_UtilMsgDef kChunkIdx{"util/quilm/util_qlm/accesstree.access_chunkidx",
                                   "[0:]Field \"[1]\" has no chunk at index \"[2]\"."};
constexpr v3d_UtilMsgDef kRootChunk{"util/quilm/util_qlm/accesstree.access_rootchunk", "[0:]Tree is empty."};
constexpr v3d_UtilMsgDef kRootChunkCreate{"util/quilm/util_qlm/accesstree.access_rootchunk_create",
                                          "[0:]Tree is empty. Cannot create new tree."};

bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}
bool IsNameStart(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsNameChar(char c) noexcept {
    return IsNameStart(c) || IsDigit(c);
}

v3d_CUtilStr Suffixed(const v3d_CUtilStr& info, const char* open, int index, const char* close) {
    v3d_CUtilStrBuf text(info);
    text.Append(open);
    text.AppendInt(index);
    text.Append(close);
    return v3d_CUtilStr(text);
}

// One parsed field key: an index, or (index -1) a name.
struct FieldKey {
    int index = -1;
    std::string_view name;
};

// What a field step or a chunk step found or made.
template <class P>
struct StepResult {
    P found;
    v3d_CUtilStr info;
    bool success = false;
};

// One evaluation: the path, the parser's position and the flags, of which required drops off after
// the first missing element.
class PathWalk {
public:
    PathWalk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& path, bool required,
             bool create) noexcept
        : m_handler(handler), m_info(info), m_path(path), m_required(required), m_create(create) {}

    bool AtEnd() const noexcept { return m_pos >= m_path.GetLength(); }

    bool ParseFieldKey(FieldKey& key) {
        key = {};
        if (IsDigit(Peek())) return ParseNumber(key.index, kSyntaxFieldStart);
        if (!IsNameStart(Peek())) return SyntaxError(kSyntaxFieldStart);
        const int start = m_pos;
        while (IsNameChar(Peek())) ++m_pos;
        key.name = m_path.View().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(m_pos - start));
        return true;
    }

    bool ParseChunkIndex(int& index) {
        index = 0;
        if (Peek() != '[') return true;
        ++m_pos;
        if (!IsDigit(Peek())) return SyntaxError(kSyntaxChunkIdx);
        if (!ParseNumber(index, kSyntaxChunkIdx)) return false;
        if (Peek() != ']') return SyntaxError(kSyntaxChunkIdxEnd);
        ++m_pos;
        return true;
    }

    bool ParseDot() {
        if (Peek() != '.') return SyntaxError(kSyntaxDot);
        ++m_pos;
        return true;
    }

    StepResult<v3d_CUtilQlmFieldPtr> FieldStep(v3d_CUtilQlmChunk* chunk, const FieldKey& key) {
        StepResult<v3d_CUtilQlmFieldPtr> step;
        if (chunk == nullptr) return step;
        step.info = chunk->m_Info;
        if (key.index >= 0)
            FieldAtIndex(step, *chunk, key.index);
        else
            FieldByName(step, *chunk, key.name);
        if (!step.success) m_required = false;
        if (step.found) step.info = step.found->m_Info;
        return step;
    }

    StepResult<v3d_CUtilQlmChunkPtr> ChunkStep(v3d_CUtilQlmField* field, int index) {
        StepResult<v3d_CUtilQlmChunkPtr> step;
        if (field != nullptr && index >= 0) {
            step.info = field->m_Info;
            ChunkAtIndex(step, *field, index);
        }
        if (!step.success) m_required = false;
        if (step.found) step.info = step.found->m_Info;
        return step;
    }

    void Report(const v3d_UtilMsgDef& def) { v3d_UtilQlmReportError(m_handler, def, m_info); }

private:
    char Peek() const noexcept { return m_path.GetCharAt(m_pos); }

    bool SyntaxError(const v3d_UtilMsgDef& def) {
        v3d_UtilQlmReportError(m_handler, def, m_info, m_path, m_pos);
        return false;
    }

    // Creating grows an array up to the index; data may ask for any index, so one far beyond the end is
    // refused where its digits begin instead of allocating gigabytes of empty entries.
    bool CanGrowTo(int index, int count, const v3d_UtilMsgDef& def) {
        if (index < INT_MAX && (long long)index - count <= v3d_UtilQlmCreateReach) return true;
        v3d_UtilQlmReportError(m_handler, def, m_info, m_path, m_numberPos);
        return false;
    }

    // Decimal digits at the position; a value beyond an int is reported where the digits begin.
    bool ParseNumber(int& value, const v3d_UtilMsgDef& def) {
        const int start = m_pos;
        m_numberPos = start;
        value = 0;
        for (; IsDigit(Peek()); ++m_pos) {
            const int digit = Peek() - '0';
            if (value > (INT_MAX - digit) / 10) {
                m_pos = start;
                return SyntaxError(def);
            }
            value = value * 10 + digit;
        }
        return true;
    }

    void FieldAtIndex(StepResult<v3d_CUtilQlmFieldPtr>& step, v3d_CUtilQlmChunk& chunk, int index) {
        step.found = chunk.m_Fields.GetAt(index);
        step.success = static_cast<bool>(step.found);
        if (step.success) return;
        if (m_required) v3d_UtilQlmReportError(m_handler, kFieldIdx, m_info, chunk.m_Info, index);
        // The largest int has no count to grow to.
        if (!m_create || !CanGrowTo(index, chunk.m_Fields.GetCount(), kSyntaxFieldStart)) return;
        step.found = new v3d_CUtilQlmField;
        step.found->m_Info = Suffixed(chunk.m_Info, ".", index, "");
        chunk.m_Fields.SetAtGrow(index, step.found);
    }

    void FieldByName(StepResult<v3d_CUtilQlmFieldPtr>& step, v3d_CUtilQlmChunk& chunk, std::string_view name) {
        for (const v3d_CUtilQlmFieldPtr& field : chunk.m_Fields) {
            if (!field || field->m_Name.View() != name) continue;
            if (step.found)
                v3d_UtilQlmReportError(m_handler, kFieldTwice, m_info, chunk.m_Info, name);
            else
                step.found = field;
        }
        step.success = static_cast<bool>(step.found);
        if (step.success) return;
        if (m_required) v3d_UtilQlmReportError(m_handler, kFieldNotFound, m_info, chunk.m_Info, name);
        if (!m_create) return;
        step.found = new v3d_CUtilQlmField;
        step.found->m_Name = v3d_CUtilStr(name);
        step.found->m_Info = Suffixed(chunk.m_Info, ".", chunk.m_Fields.GetCount(), "");
        chunk.m_Fields.PushBack(step.found);
    }

    void ChunkAtIndex(StepResult<v3d_CUtilQlmChunkPtr>& step, v3d_CUtilQlmField& field, int index) {
        step.found = field.m_Chunks.GetAt(index);
        step.success = static_cast<bool>(step.found);
        if (step.success) return;
        if (m_required) v3d_UtilQlmReportError(m_handler, kChunkIdx, m_info, field.m_Info, index);
        if (!m_create || !CanGrowTo(index, field.m_Chunks.GetCount(), kSyntaxChunkIdx)) return;
        step.found = QlmChunk_New();
        step.found->m_Info = index == 0 ? field.m_Info : Suffixed(field.m_Info, "[", index, "]");
        field.m_Chunks.SetAtGrow(index, step.found);
    }

    v3d_CUtilMsgHandler* m_handler;
    // Copies, since the caller's out info may be the same string as either.
    const v3d_CUtilStr m_info;
    const v3d_CUtilStr m_path;
    int m_pos = 0;
    int m_numberPos = 0;
    bool m_required;
    bool m_create;
};

void CreateMissingRoot(v3d_CUtilQlmChunkPtr& root, bool create) {
    if (!root && create) root = QlmChunk_New();
}

}  // namespace

void v3d_UtilQlmAccessField(v3d_CUtilQlmFieldPtr& field, v3d_CUtilStr& outInfo, v3d_CUtilMsgHandler* handler,
                            const v3d_CUtilStr& info, v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& path, bool required,
                            bool create) {
    // Held before the out pointer lets go, which may be what keeps the chunk alive.
    v3d_CUtilQlmChunkPtr current(chunk);
    PathWalk walk(handler, info, path, required, create);
    field.Reset();
    outInfo = info;
    if (walk.AtEnd()) return;

    for (;;) {
        FieldKey key;
        if (!walk.ParseFieldKey(key)) return;
        StepResult<v3d_CUtilQlmFieldPtr> fieldStep = walk.FieldStep(current.Get(), key);
        if (walk.AtEnd()) {
            field = fieldStep.found;
            outInfo = fieldStep.info;
            return;
        }
        int index = 0;
        if (!walk.ParseChunkIndex(index)) return;
        current = walk.ChunkStep(fieldStep.found.Get(), index).found;
        if (!walk.ParseDot()) return;
    }
}

void v3d_UtilQlmAccessFieldTree(v3d_CUtilQlmFieldPtr& field, v3d_CUtilStr& outInfo, v3d_CUtilMsgHandler* handler,
                                const v3d_CUtilStr& info, v3d_CUtilQlmChunkPtr& root, const v3d_CUtilStr& path,
                                bool required, bool create) {
    CreateMissingRoot(root, create);
    v3d_UtilQlmAccessField(field, outInfo, handler, info, root.Get(), path, required, create);
}

void v3d_UtilQlmAccessChunk(v3d_CUtilQlmChunkPtr& result, v3d_CUtilStr& outInfo, v3d_CUtilMsgHandler* handler,
                            const v3d_CUtilStr& info, v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& path, bool required,
                            bool create) {
    // Held before the result lets go, which may be what keeps the chunk alive.
    v3d_CUtilQlmChunkPtr current(chunk);
    PathWalk walk(handler, info, path, required, create);
    result.Reset();
    outInfo = info;
    if (walk.AtEnd()) {
        result = current;
        if (!current && required) walk.Report(kRootChunk);
        if (!current && create) walk.Report(kRootChunkCreate);
        return;
    }

    while (current) {
        FieldKey key;
        if (!walk.ParseFieldKey(key)) return;
        const StepResult<v3d_CUtilQlmFieldPtr> fieldStep = walk.FieldStep(current.Get(), key);
        int index = 0;
        if (!walk.ParseChunkIndex(index)) return;
        StepResult<v3d_CUtilQlmChunkPtr> chunkStep = walk.ChunkStep(fieldStep.found.Get(), index);
        current = chunkStep.found;
        if (walk.AtEnd()) {
            result = current;
            outInfo = chunkStep.info;
            return;
        }
        if (!walk.ParseDot()) return;
    }
}

void v3d_UtilQlmAccessChunkTree(v3d_CUtilQlmChunkPtr& result, v3d_CUtilStr& outInfo, v3d_CUtilMsgHandler* handler,
                                const v3d_CUtilStr& info, v3d_CUtilQlmChunkPtr& root, const v3d_CUtilStr& path,
                                bool required, bool create) {
    CreateMissingRoot(root, create);
    v3d_UtilQlmAccessChunk(result, outInfo, handler, info, root.Get(), path, required, create);
}

v3d_CUtilQlmFieldPtr v3d_UtilQlmPathField(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                          v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& path, bool required,
                                          bool create) {
    v3d_CUtilQlmFieldPtr field;
    v3d_CUtilStr outInfo;
    v3d_UtilQlmAccessField(field, outInfo, handler, info, chunk, path, required, create);
    return field;
}

v3d_CUtilQlmFieldPtr v3d_UtilQlmPathFieldTree(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                              v3d_CUtilQlmChunkPtr& root, const v3d_CUtilStr& path, bool required,
                                              bool create) {
    v3d_CUtilQlmFieldPtr field;
    v3d_CUtilStr outInfo;
    v3d_UtilQlmAccessFieldTree(field, outInfo, handler, info, root, path, required, create);
    return field;
}

v3d_CUtilQlmChunkPtr v3d_UtilQlmPathChunkTree(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                              v3d_CUtilQlmChunkPtr& root, const v3d_CUtilStr& path, bool required,
                                              bool create) {
    v3d_CUtilQlmChunkPtr chunk;
    v3d_CUtilStr outInfo;
    v3d_UtilQlmAccessChunkTree(chunk, outInfo, handler, info, root, path, required, create);
    return chunk;
}
