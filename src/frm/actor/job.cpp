/*
 * Holds what the typed jobs share: info, watched sender and command name.
 */
#include "frm/actor/job.h"

v3d_CFrmActorJob::v3d_CFrmActorJob(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd)
    : m_info(info), m_sender(sender), m_cmd(cmd.GetChars()) {}

v3d_CFrmActorJob::~v3d_CFrmActorJob() = default;
