/// Access paths: one string that names a field or a chunk deep inside a Quilm tree.
///
/// A path is a dotted list of field keys, each a field name (a letter or "_", then letters, digits
/// and "_") or a field index (decimal digits, the position in the chunk's field array), each but a
/// field path's last optionally followed by a sub-chunk index in brackets (0 when left out):
/// "shaders.d3d9_asm", "a[2].3", "a.b[1]". No blanks; names are case-sensitive. As a field path,
/// "a" is the field a; as a chunk path, the first sub-chunk of a.
///
/// Each evaluator takes a handler, an info text (argument 0 of every report, normally the position
/// of whatever asked), the path and two flags: required reports the first missing element of the
/// path (later ones follow from it and are not reported again), create makes every missing field
/// and chunk along the path, so that a path into an empty tree builds what it names. Made fields
/// and chunks get the position of their parent with ".index" or "[index]" added.
///
/// Failure: every report is a `v3d_CUtilQlmError` through `v3d_UtilMsgError` (thrown when the
/// handler is null). Syntax errors are reported whatever the flags say, with the byte offset where
/// the parser stood; an index too large for an int is a syntax error, and so, with create, is one more
/// than 65,536 past the end of its array (reported where its digits begin), since data names the
/// index and growing to it would take any amount of memory. A name found twice in one chunk is
/// reported, also without required, and the first stands. A failed evaluation yields null and leaves
/// the tree as it was, but for what create made before the failure.
///
/// Ownership: results are counted pointers into the tree; the tree belongs to the caller's thread.
#pragma once

#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

/// How far past an array's end an index from data may make it grow: farther out, the entries in
/// between would take any amount of memory.
inline constexpr long long v3d_UtilQlmCreateReach = 65536;

/// The field that the field path names below the chunk, or null. outInfo is the given info first;
/// when the path was read to its end, it is the position of the field found or made there, or of the
/// chunk in which it was sought (empty when that chunk is missing). An empty path yields null silently.
void v3d_UtilQlmAccessField(v3d_CUtilQlmFieldPtr& field, v3d_CUtilStr& outInfo, v3d_CUtilMsgHandler* handler,
                            const v3d_CUtilStr& info, v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& path, bool required,
                            bool create);
/// With create, a null root first becomes a new empty chunk.
void v3d_UtilQlmAccessFieldTree(v3d_CUtilQlmFieldPtr& field, v3d_CUtilStr& outInfo, v3d_CUtilMsgHandler* handler,
                                const v3d_CUtilStr& info, v3d_CUtilQlmChunkPtr& root, const v3d_CUtilStr& path,
                                bool required, bool create);

/// The chunk that the chunk path names below the given chunk, or null. outInfo is the given info
/// first; when a non-empty path was read to its end, it is the position of the chunk found or made
/// there, or of the field that should hold it (empty when that field is missing). The empty path
/// names the given chunk itself; a null one is then reported as an empty tree when required, and as
/// one that cannot be created when create is set.
void v3d_UtilQlmAccessChunk(v3d_CUtilQlmChunkPtr& result, v3d_CUtilStr& outInfo, v3d_CUtilMsgHandler* handler,
                            const v3d_CUtilStr& info, v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& path, bool required,
                            bool create);
/// With create, a null root first becomes a new empty chunk.
void v3d_UtilQlmAccessChunkTree(v3d_CUtilQlmChunkPtr& result, v3d_CUtilStr& outInfo, v3d_CUtilMsgHandler* handler,
                                const v3d_CUtilStr& info, v3d_CUtilQlmChunkPtr& root, const v3d_CUtilStr& path,
                                bool required, bool create);

/// The same without the position.
v3d_CUtilQlmFieldPtr v3d_UtilQlmPathField(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                          v3d_CUtilQlmChunk* chunk, const v3d_CUtilStr& path, bool required,
                                          bool create);
v3d_CUtilQlmFieldPtr v3d_UtilQlmPathFieldTree(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                              v3d_CUtilQlmChunkPtr& root, const v3d_CUtilStr& path, bool required,
                                              bool create);
v3d_CUtilQlmChunkPtr v3d_UtilQlmPathChunkTree(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                              v3d_CUtilQlmChunkPtr& root, const v3d_CUtilStr& path, bool required,
                                              bool create);
