// A small scene-like Quilm tree with every kind of value, extremes, repeated strings and names, empty
// fields and chunks, and nesting: what round trips and mutations of stored trees start from.
//   name "scene"   size 640 480   limits INT_MIN INT_MAX -1 0 INT_MIN   weights 1.5 -0 1e-40 3.4e38
//   tags "a" "" "size" "groesse" (in UTF-8) "a"   mixed 7 0.25 "m" { inner 1 } { }
//   node { pos 1  node { pos 4  name "leaf" } }   node { }   empty
#pragma once

#include <climits>

#include "util/quilm/tree.h"

inline v3d_CUtilQlmChunkPtr QlmIntChunk(const char* name, int value) {
    v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    v3d_UtilQlmAddIntField(chunk.Get(), name, value);
    return chunk;
}

inline v3d_CUtilQlmChunkPtr QlmSceneTree() {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    v3d_UtilQlmAddStrField(root.Get(), "name", "scene");
    v3d_CUtilQlmField* size = v3d_UtilQlmAddIntField(root.Get(), "size", 640);
    size->m_Ints.PushBack(480);
    v3d_CUtilQlmField* limits = v3d_UtilQlmAddIntField(root.Get(), "limits", INT_MIN);
    for (int v : {INT_MAX, -1, 0, INT_MIN}) limits->m_Ints.PushBack(v);
    v3d_CUtilQlmField* weights = QlmChunk_GetOrAddField(root.Get(), "weights");
    for (float v : {1.5f, -0.0f, 1e-40f, 3.4e38f}) weights->m_Floats.PushBack(v);
    v3d_CUtilQlmField* tags = v3d_UtilQlmAddStrField(root.Get(), "tags", "a");
    for (const char* v : {"", "size",
                          "gr\xC3\xB6\xC3\x9F"
                          "e",
                          "a"})
        tags->m_Strs.PushBack(v);
    v3d_CUtilQlmField* mixed = v3d_UtilQlmAddIntField(root.Get(), "mixed", 7);
    mixed->m_Floats.PushBack(0.25f);
    mixed->m_Strs.PushBack("m");
    mixed->m_Chunks.PushBack(QlmIntChunk("inner", 1));
    mixed->m_Chunks.PushBack(QlmChunk_New());
    v3d_CUtilQlmChunkPtr leaf = QlmIntChunk("pos", 4);
    v3d_UtilQlmAddStrField(leaf.Get(), "name", "leaf");
    v3d_CUtilQlmChunkPtr node = QlmIntChunk("pos", 1);
    v3d_UtilQlmAddChunkField(node.Get(), "node", leaf);
    v3d_UtilQlmAddChunkField(root.Get(), "node", node);
    v3d_UtilQlmAddChunkField(root.Get(), "node", QlmChunk_New());
    QlmChunk_GetOrAddField(root.Get(), "empty");
    return root;
}
