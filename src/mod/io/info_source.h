/// The information sources of the overlay: actors that append one line to the collector of their
/// "infocollect" actor each time they are told "update" while their flag is on.
///
///     own chunk: name "info_mem" infocollect "info" extconfig_actor "config" extconfig_entry_info "info.mem"
///
/// The flag starts as the int of the entry (on when not 0; off without the configuration actor);
/// "set_info_on", "set_info_off" and "toggle_info" change it. "update" without a collector, or with
/// the flag off, appends nothing. The collector is fetched once, at set-up; a "infocollect" actor of
/// the wrong kind is reported by the call helper and leaves the source without one.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/info_collect.h"
#include "util/base/ptr.h"
#include "util/base/str_buf.h"

class v3d_CModIoInfoSource : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

    bool IsOn() const noexcept { return m_on; }
    v3d_CFrmInfoCollect* GetCollector() const noexcept { return m_collector.Get(); }

protected:
    /// Appends the source's line, with its "\n".
    virtual void AppendLine(v3d_CUtilStrBuf& text) = 0;

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmInfoCollect> m_collector;
    bool m_on = false;
};

/// "mod_io.infogeneral": the engine's build identifier.
class v3d_CModIoInfoGeneral final : public v3d_CModIoInfoSource {
protected:
    void AppendLine(v3d_CUtilStrBuf& text) override;
};

/// "mod_io.infomem": " MemStack=" and the environment's temporary allocator's three statistics of the
/// last completed frame, " Storage=" and the storage manager's three, each joined by "/"; a service
/// the environment lacks reads as zeros.
class v3d_CModIoInfoMem final : public v3d_CModIoInfoSource {
protected:
    void AppendLine(v3d_CUtilStrBuf& text) override;
};
