/// Driver batches shared between the paint passes of all instances that draw the same geometry the same
/// way: the batch manager hands out one batch object per description of a draw, and each batch object
/// owns one prepared batch of the driver.
///
/// A description is what a draw record says about the data a batch copies: the owner (the graphics
/// environment whose driver holds the batch), the program, each stream's source identity, semantic and
/// set index, the record's source identity and its vertex, index, palette and sub-draw ranges.
///
/// Ownership: batch objects are counted; whoever paints with one holds it, and the last release
/// destroys its driver batch. The manager's index holds no references: a batch object leaves it when it
/// dies, and a manager that dies first leaves its batch objects working on their own. Failure: a record
/// without source (data that changes from draw to draw) gets no batch, and a driver that cannot build one
/// gives null. Nothing reports. Main thread only.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "comp/core/comp_obj.h"
#include "drv/interf/gfx_draw_rec.h"
#include "eng/interf/gfx_env.h"
#include "util/base/ptr.h"

class v3d_CEngGfxBatchObj : public v3d_CCompObj {
public:
    /// The driver's batch id; above 0.
    virtual int GetBatchId() = 0;
    /// Whether the driver could prepare the batch completely (`IsBatchValid` when it was made).
    virtual bool IsValid() = 0;
};

class v3d_CEngGfxBatchMgr : public v3d_CCompObj {
public:
    /// The batch of an equal description, or a new one; null without owner or record, for a record
    /// without source, or when the owner's driver makes no batch.
    virtual v3d_CUtilPtr<v3d_CEngGfxBatchObj> GetBatch(v3d_CEngGfxEnv* owner, const v3d_CDrvGfxDrawRec* rec) = 0;
};

class v3d_CEngUtilStdGfxBatchMgr;

/// What a batch is found by; ordered field by field, pointers as addresses.
struct v3d_CEngUtilGfxBatchDesc {
    struct Stream {
        const v3d_CUtilPtrBase* source = nullptr;
        std::uintptr_t sourceKey[2] = {};
        v3d_DrvGfxSemantic semantic = v3d_DrvGfxSemantic::TexCoord;
        int setIndex = 0;
    };

    const v3d_CEngGfxEnv* owner = nullptr;
    int progId = 0;
    std::vector<Stream> streams;
    const v3d_CUtilPtrBase* source = nullptr;
    std::uintptr_t sourceKey[2] = {};
    v3d_CDrvGfxRange ranges[4];  // vertices, indices, palette, sub-draws

    static v3d_CEngUtilGfxBatchDesc Of(const v3d_CEngGfxEnv* owner, const v3d_CDrvGfxDrawRec& rec);
    /// Negative, 0 or positive as this orders before, equal to or after other.
    int Compare(const v3d_CEngUtilGfxBatchDesc& other) const noexcept;
};

class v3d_CEngUtilStdGfxBatchObj final : public v3d_CEngGfxBatchObj {
public:
    v3d_CEngUtilStdGfxBatchObj(v3d_CEngUtilStdGfxBatchMgr* mgr, v3d_CEngGfxEnv* owner, v3d_CEngUtilGfxBatchDesc desc,
                               int batchId);
    ~v3d_CEngUtilStdGfxBatchObj() override;

    int GetBatchId() override { return m_batchId; }
    bool IsValid() override { return m_valid; }
    const v3d_CEngUtilGfxBatchDesc& GetDesc() const noexcept { return m_desc; }

private:
    friend class v3d_CEngUtilStdGfxBatchMgr;

    v3d_CEngUtilStdGfxBatchMgr* m_mgr;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_owner;
    v3d_CEngUtilGfxBatchDesc m_desc;
    int m_batchId;
    bool m_valid;
};

class v3d_CEngUtilStdGfxBatchMgr final : public v3d_CEngGfxBatchMgr {
public:
    v3d_CEngUtilStdGfxBatchMgr() = default;
    ~v3d_CEngUtilStdGfxBatchMgr() override;

    v3d_CUtilPtr<v3d_CEngGfxBatchObj> GetBatch(v3d_CEngGfxEnv* owner, const v3d_CDrvGfxDrawRec* rec) override;
    int GetBatchCount() const noexcept { return static_cast<int>(m_batches.size()); }

private:
    friend class v3d_CEngUtilStdGfxBatchObj;

    struct ByDesc {
        using is_transparent = void;
        bool operator()(const v3d_CEngUtilStdGfxBatchObj* a, const v3d_CEngUtilStdGfxBatchObj* b) const noexcept {
            return a->GetDesc().Compare(b->GetDesc()) < 0;
        }
        bool operator()(const v3d_CEngUtilStdGfxBatchObj* a, const v3d_CEngUtilGfxBatchDesc& b) const noexcept {
            return a->GetDesc().Compare(b) < 0;
        }
        bool operator()(const v3d_CEngUtilGfxBatchDesc& a, const v3d_CEngUtilStdGfxBatchObj* b) const noexcept {
            return a.Compare(b->GetDesc()) < 0;
        }
    };

    std::set<v3d_CEngUtilStdGfxBatchObj*, ByDesc> m_batches;
};
