/// The Quilm data actor ("mod_qlm.data"): one Quilm tree held at run time, loaded at set-up from
/// another actor, a resource or a file, and a selection in it (a field, a chunk and an index) on
/// which typed text commands query, edit, load and store.
///
/// The actor owns its tree through a counted root; the selection is counted too, so a selected field
/// or chunk stays alive and editable after the tree has been replaced, detached from the new tree,
/// until the selection changes. A command on a missing selection does nothing or answers the neutral
/// value (0, 0.0, "", null) silently; only the "field_access_..." commands report, through the access
/// checks, to the environment's message handler. An index outside the valid range reads as the neutral
/// value, and the set-at commands do nothing, silently, for a negative index or one more than 65,536
/// past the end of its array (`v3d_UtilQlmCreateReach`, as far as a creating path reaches). Missing
/// resources and files leave no root and format 0; their reports are those of the resource manager
/// and the file layer. The actor never sets its own state.
///
///     data { name "level_cfg" file "level.qlm" }
///     callStr "select_field_req_create" "doors[2].open"  then  callInt "field_assign_int" 1
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class v3d_CUtilStream;

class v3d_CModQlmData : public v3d_CFrmActor {
public:
    v3d_CModQlmData() noexcept;
    ~v3d_CModQlmData() override;

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

    int intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    float floatCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    v3d_CUtilStr strCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    v3d_CUtilQlmChunkPtr chunkCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void callInt(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, int param) override;
    void callFloat(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, float param) override;
    void callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, const v3d_CUtilStr& param) override;
    void callChunk(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, v3d_CUtilQlmChunk* param) override;

    /// The format code of the tree: 0x8000 binary, a text encoding code, or 0 when unknown.
    int GetFormat() const noexcept { return m_format; }
    const v3d_CUtilQlmChunkPtr& GetRoot() const noexcept { return m_root; }
    const v3d_CUtilQlmFieldPtr& GetSelectedField() const noexcept { return m_field; }
    const v3d_CUtilQlmChunkPtr& GetSelectedChunk() const noexcept { return m_chunk; }
    int GetSelectedIndex() const noexcept { return m_index; }

    /// Drops the tree and the selection, then loads the resource (nothing for an empty name); loc is
    /// argument 0 of the reports.
    void LoadRes(const v3d_CUtilStr& loc, const v3d_CUtilStr& name);
    /// The same for a file.
    void LoadFile(const v3d_CUtilStr& loc, const v3d_CUtilStr& path);
    /// Writes the tree in the current format into the file, which it replaces only when the whole
    /// store succeeded; afterwards the tree's positions point into the written file.
    void StoreFile(const v3d_CUtilStr& loc, const v3d_CUtilStr& path);

private:
    void ClearSelection() noexcept;
    void Reset() noexcept;
    void SelectField(const v3d_CUtilStr& loc, const v3d_CUtilStr& path, bool required, bool create);
    void SelectChunk(const v3d_CUtilStr& loc, const v3d_CUtilStr& path, bool required, bool create);
    void LoadStream(const v3d_CUtilStr& loc, v3d_CUtilStream* stream);

    v3d_CFrmAdminEntry m_entry;
    int m_format = 0;
    v3d_CUtilQlmChunkPtr m_root;
    v3d_CUtilQlmFieldPtr m_field;
    v3d_CUtilQlmChunkPtr m_chunk;
    int m_index = 0;
};
