/// The information collector's holder ("mod_io.infocollect"): owns the one text buffer
/// (`v3d_CFrmInfoCollect`) into which the graphics actor, the information sources, the frame-time
/// actor and the message overlay append their lines, and hands it out on "get_infocollectobj".
///
///     own chunk: name "info"
///
/// The collector is made at set-up and lives as long as anyone holds it. A line ends in "\n" and may
/// begin with a colour code, "#" and one of the letters "krgbycmw"; the painter draws the complete
/// lines and empties the buffer. Lines that nobody paints accumulate without limit. No commands.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/info_collect.h"
#include "util/base/ptr.h"

class v3d_CModIoInfoCollect final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;

    v3d_CFrmInfoCollect* GetCollector() const noexcept { return m_collector.Get(); }

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmInfoCollect> m_collector;
};
