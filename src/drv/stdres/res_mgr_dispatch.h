/// The prefix dispatcher ("drv_stdres.resmgr_dispatch"): hands each request to the child manager whose
/// registered prefix is the longest one the name begins with, and gives the child the rest of the name.
///
///     type "drv_stdres.resmgr_dispatch"
///     param {
///         entries { prefix "tex/" type "drv_stdres.resmgr_file" param { ref_dir "[appdir]textures" } }
///                 { prefix "" type "drv_stdres.resmgr_file" param { ref_dir "[appdir]data" } }
///     }
///
/// Prefixes compare byte for byte: letter case counts and slashes are plain bytes. An empty prefix
/// takes every name that no longer prefix takes. The dispatcher holds one reference on each child and
/// releases them when it dies. `Done`, `Step` and `RefreshAll` reach every child in ascending byte order
/// of the prefixes. A name that no prefix takes, and a prefix registered twice (the later child wins),
/// are reported as errors to the handler given to `Init` (thrown without one); a child that the factory
/// cannot create has been reported by it and is left out.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "comp/core/res_mgr.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

inline constexpr v3d_UtilMsgDef kDrvStdResInsertTwice{"drv_imp/stdres/drv_stdres_dispatch.insert_twice",
                                                      "[0:]Prefix \"[1]\" registered twice."};
inline constexpr v3d_UtilMsgDef kDrvStdResPrefixNotFound{"drv/imp/stdres/drv_stdres_dispatch.prefix_not_found",
                                                         "[0:]No child resource manager found for \"[1]\". "};
inline constexpr v3d_UtilMsgDef kDrvStdResDispatchLogFound{
    "drv_imp/stdres/drv_stdres_dispatch.log_found",
    "[0:]Resource \"[1]\" with generosity '[2]' found having [3] bytes."};
inline constexpr v3d_UtilMsgDef kDrvStdResDispatchLogNotFound{"drv_imp/stdres/drv_stdres_dispatch.log_not_found",
                                                              "[0:]Resource \"[1]\" with generosity '[2]' not found."};

class v3d_CDrvStdResResMgrDispatch final : public v3d_CDrvResMgr {
public:
    /// Creates and sets up the children of "entries" in order, each with the position of its "type"
    /// field as info and with the arguments given here.
    void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
              v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CCompObj* passOn,
              v3d_CUtilQlmChunk* settings) override;
    void Done() override;
    void Step() override;
    /// Final is true unless the child says otherwise; the watcher goes to the child.
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher,
                     const v3d_CUtilStr& info, const v3d_CUtilStr& name, bool missingIsError,
                     v3d_DrvResGenerosity generosity) override;
    void RefreshAll() override;
    void Refresh(const v3d_CUtilStr& info, const v3d_CUtilStr& name) override;

    /// Registers the child under the prefix, replacing (and reporting) one registered there before.
    void Insert(const v3d_CUtilStr& info, const v3d_CUtilStr& prefix, v3d_CDrvResMgr* child);
    /// The child for the name and the length of its prefix; null, reported, when no prefix takes it.
    v3d_CDrvResMgr* FindChild(const v3d_CUtilStr& info, std::string_view name, std::size_t& prefixLength);
    int GetChildCount() const noexcept { return static_cast<int>(m_children.size()); }

private:
    using Table = std::map<std::string, v3d_CUtilPtr<v3d_CDrvResMgr>, std::less<>>;

    /// The entry of the longest prefix that the name begins with, or the end.
    Table::const_iterator FindLongestPrefix(std::string_view name) const;
    template <class F>
    void ForEachChild(F&& call);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    Table m_children;
    bool m_enableLog = false;
};
