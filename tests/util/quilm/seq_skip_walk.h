// One sequential walk that leaves values unread, for comparing readers of the same tree over every
// form (in memory, text, binary): readers agree when their transcripts are equal.
//
// The walk only reads what the remaining counts promise, so a reader's transcript does not depend on
// how it reports misuse. Per field, by its index i in its chunk:
//   i % 3 == 0: the first int, then the first string (skipping the rest of the ints and all floats);
//               the sub-chunks are left to `EndField`;
//   i % 3 == 1: all floats in one array read (skipping the ints); then every sub-chunk, walked the same;
//   i % 3 == 2: no values; only the first sub-chunk, whose fields are left to `EndChunk`.
// Infos are not recorded: each form gives its own.
#pragma once

#include <string>
#include <vector>

#include "util/base/number_text.h"
#include "util/quilm/seq.h"
#include "util/quilm/tree.h"

inline void QlmSkipWalkChunk(v3d_CUtilQlmSeqRead& reader, std::string& out) {
    out += "{" + std::to_string(reader.GetRemainField());
    for (int i = 0; reader.HasRemainField(); ++i) {
        out += " " + std::string(reader.BeginField().View());
        // A braced list is evaluated left to right.
        const int left[] = {reader.GetRemainInt(), reader.GetRemainFloat(), reader.GetRemainStr(),
                            reader.GetRemainChunk()};
        out += "(" + std::to_string(left[0]) + "," + std::to_string(left[1]) + "," + std::to_string(left[2]) + "," +
               std::to_string(left[3]) + ")";
        if (i % 3 == 0) {
            if (reader.GetRemainInt() > 0) out += " i" + std::to_string(reader.ReadInt());
            if (reader.GetRemainStr() > 0) out += " s'" + std::string(reader.ReadStr().View()) + "'";
            out += " left" + std::to_string(reader.GetRemainInt()) + std::to_string(reader.GetRemainFloat());
        } else if (i % 3 == 1) {
            std::vector<float> floats(static_cast<std::size_t>(reader.GetRemainFloat()));
            reader.ReadFloatArray(floats);
            for (float f : floats) out += " f" + std::string(v3d_UtilFloatToStr(f).View());
            while (reader.GetRemainChunk() > 0) {
                reader.BeginChunk();
                out += " ";
                QlmSkipWalkChunk(reader, out);
                reader.EndChunk();
            }
        } else if (reader.GetRemainChunk() > 0) {
            reader.BeginChunk();
            out += " {" + std::to_string(reader.GetRemainField()) + " skipped}";
            reader.EndChunk();
            out += " chunks" + std::to_string(reader.GetRemainChunk());
        }
        reader.EndField();
    }
    out += "}";
}

inline std::string QlmSkipWalk(v3d_CUtilQlmSeqRead& reader) {
    std::string out;
    QlmSkipWalkChunk(reader, out);
    reader.Finish();
    return out;
}

// The tree the walk is shown on:
//   a 1 2 3 4.5 "x" "y" { q 9 }       b 7 1.5 2.5 "z" { c 5 { d 1 } } { }       e "w" { n 1 } { m 2 }
//   g 8 9                             h 0.25 { k { deep 3 } }
inline v3d_CUtilQlmChunkPtr QlmSkipWalkTree() {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    auto sub = [](std::vector<std::pair<const char*, int>> fields) {
        v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
        for (const auto& [name, value] : fields) v3d_UtilQlmAddIntField(chunk.Get(), name, value);
        return chunk;
    };
    v3d_CUtilQlmField* a = QlmChunk_GetOrAddField(root.Get(), "a");
    for (int v : {1, 2, 3}) a->m_Ints.PushBack(v);
    a->m_Floats.PushBack(4.5f);
    a->m_Strs.PushBack("x");
    a->m_Strs.PushBack("y");
    a->m_Chunks.PushBack(sub({{"q", 9}}));

    v3d_CUtilQlmField* b = QlmChunk_GetOrAddField(root.Get(), "b");
    b->m_Ints.PushBack(7);
    b->m_Floats.PushBack(1.5f);
    b->m_Floats.PushBack(2.5f);
    b->m_Strs.PushBack("z");
    v3d_CUtilQlmChunkPtr b0 = sub({{"c", 5}});
    b0->m_Fields.GetAt(0)->m_Chunks.PushBack(sub({{"d", 1}}));
    b->m_Chunks.PushBack(b0);
    b->m_Chunks.PushBack(QlmChunk_New());

    v3d_CUtilQlmField* e = v3d_UtilQlmAddStrField(root.Get(), "e", "w");
    e->m_Chunks.PushBack(sub({{"n", 1}}));
    e->m_Chunks.PushBack(sub({{"m", 2}}));

    v3d_CUtilQlmField* g = QlmChunk_GetOrAddField(root.Get(), "g");
    g->m_Ints.PushBack(8);
    g->m_Ints.PushBack(9);

    v3d_CUtilQlmField* h = QlmChunk_GetOrAddField(root.Get(), "h");
    h->m_Floats.PushBack(0.25f);
    v3d_CUtilQlmChunkPtr k = QlmChunk_New();
    v3d_UtilQlmAddChunkField(k.Get(), "k", sub({{"deep", 3}}));
    h->m_Chunks.PushBack(k);
    return root;
}

// What the walk yields over that tree, worked out by hand from the rules above.
inline const char* QlmSkipWalkExpected() {
    return "{5"
           " a(3,1,2,1) i1 s'x' left00"
           " b(1,2,1,2) f1.5 f2.5 {1 c(1,0,0,1) i5 left00} {0}"
           " e(0,0,1,2) {1 skipped} chunks1"
           " g(2,0,0,0) i8 left10"
           " h(0,1,0,1) f0.25 {1 k(0,0,0,1) left00}"
           "}";
}
