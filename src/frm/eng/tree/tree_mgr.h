/// Object-tree resources: Quilm files, text or binary, that describe a scene as a tree of named nodes,
/// each a transform with an optional position generator, model, shader and physics description.
///
/// The tree manager loads such files by name through the resource manager and keeps one entry per
/// name while anybody holds it; its index holds no references, and an entry leaves it when it dies.
/// An entry loads when made and again whenever the resource manager tells it that its file changed,
/// and then tells the observers of its change list. Its root is replaced whole by each load, so a
/// holder of the old root keeps a consistent old tree. Nodes are immutable once read.
///
/// File: top-level "format" (must be "vorak3d_std_inst_3x0" and come before "data") and "data",
/// whose last "root" field holds the root node; unknown fields are skipped. Failure: a missing file
/// leaves the entry without root silently; a wrong or missing format is reported as an error (thrown
/// without a handler), after which the entry keeps what was read; malformed values are the Quilm
/// reader's reports; nodes nested deeper than a Quilm reader builds chunks are reported and dropped.
/// `GetEntry` without a resource manager throws. Main thread only.
#pragma once

#include <map>
#include <string>

#include "comp/core/comp_obj.h"
#include "comp/core/res_mgr.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"
#include "util/cont/ptr_array.h"
#include "util/math/transl_quat.h"
#include "util/quilm/seq.h"

/// One node of a loaded tree.
class v3d_CEngFrmTreeMgrNode final : public v3d_CCompObj {
public:
    v3d_CUtilStr name;
    v3d_CUtilStr source;
    /// Translation, then the rotation quaternion (0, 0, 0, 1 by default).
    v3d_CUtilTranslQuat<float> transf{{0, 0, 0}, {0, 0, 0, 1}};
    v3d_CUtilStr posGen;
    v3d_CUtilStr model;
    v3d_CUtilStr shader;
    v3d_CUtilStr phys;
    int group = 0;
    int ilkInt = 0;
    v3d_CUtilStr ilkStr;
    bool reduce = false;
    v3d_CUtilPtrArrayBase<v3d_CEngFrmTreeMgrNode> children;
};

class v3d_CEngFrmTreeMgr;

class v3d_CEngFrmTreeMgrEntry final : public v3d_CCompSerObj {
public:
    static constexpr const char* kFormat = "vorak3d_std_inst_3x0";
    static constexpr v3d_UtilMsgDef kLoadInfo{"frm/eng/frm_treemgr.load_info",
                                              "[0:]Loading object tree resource \"[1]\"."};
    static constexpr v3d_UtilMsgDef kWrongFormat{"frm/eng/frm_treemgr.format",
                                                 "[0:]Found format \"[2]\" instead of '[1]'."};
    static constexpr v3d_UtilMsgDef kNoFormat{"frm/eng/frm_treemgr.no_format", "[0:]No format \"[1]\" found."};
    /// Nodes below this depth are dropped: no Quilm reader builds chunks deeper.
    static constexpr v3d_UtilMsgDef kTooDeep{"frm/eng/frm_treemgr.too_deep",
                                             "[0:]Object tree resource \"[1]\" is nested too deeply."};

    /// An empty entry, as state reading makes it; `Reload` after its fields are set.
    v3d_CEngFrmTreeMgrEntry() : m_observer(*this) {}
    v3d_CEngFrmTreeMgrEntry(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CDrvResMgr* resMgr,
                            const v3d_CUtilStr& name);
    ~v3d_CEngFrmTreeMgrEntry() override;

    /// Null when nothing was read.
    v3d_CEngFrmTreeMgrNode* GetRoot() const noexcept { return m_root.Get(); }
    const v3d_CUtilStr& GetName() const noexcept { return m_name; }
    /// Told once after each load that a change of the file caused.
    v3d_CUtilNotifyMgr& GetChangeList() noexcept { return m_changes; }
    void Reload();

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

private:
    friend class v3d_CEngFrmTreeMgr;

    class FileObserver final : public v3d_CUtilNotify {
    public:
        explicit FileObserver(v3d_CEngFrmTreeMgrEntry& entry) : m_entry(entry) {}
        void OnNotify() override;

    private:
        v3d_CEngFrmTreeMgrEntry& m_entry;
    };

    void Read(v3d_CUtilStream& stream);
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrNode> ReadData(v3d_CUtilQlmSeqRead& reader);
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrNode> ReadNode(v3d_CUtilQlmSeqRead& reader, int depth);
    void LeaveIndex();

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilPtr<v3d_CEngFrmTreeMgrNode> m_root;
    v3d_CUtilStr m_name;
    v3d_CUtilEye<v3d_CEngFrmTreeMgr> m_mgr;
    FileObserver m_observer;
    v3d_CUtilNotifyMgr m_changes;
    bool m_final = false;
    bool m_tooDeep = false;
};

class v3d_CEngFrmTreeMgr final : public v3d_CCompSerObj, public v3d_CUtilEyeBase {
public:
    static constexpr v3d_UtilMsgDef kNoResMgr{"frm/eng/frm_treemgr.create_entry_no_resmgr",
                                              "[0:]Tree manager has no resource manager."};

    /// An empty manager, as state reading makes it.
    v3d_CEngFrmTreeMgr() = default;
    v3d_CEngFrmTreeMgr(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CDrvResMgr* resMgr);
    ~v3d_CEngFrmTreeMgr() override;

    /// The entry of the name, loaded now when it is new; null for an empty name.
    void GetEntry(v3d_CUtilPtr<v3d_CEngFrmTreeMgrEntry>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& name);
    int GetEntryCount() const noexcept { return static_cast<int>(m_index.size()); }

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

private:
    friend class v3d_CEngFrmTreeMgrEntry;

    void Insert(v3d_CEngFrmTreeMgrEntry* entry);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    std::multimap<std::string, v3d_CEngFrmTreeMgrEntry*, std::less<>> m_index;
};
