/*
 * Notes whether an error came through its own handler while passing reports on to the caller's.
 */
#include "game/base/report_watch.h"

namespace base {

ReportWatch::ReportWatch(v3d_CUtilMsgHandler* forward, Errors errors, const v3d_UtilMsgDef* warning)
    : m_local(new v3d_CUtilMsgHandler), m_forward(forward), m_errors(errors), m_warning(warning) {
    Attach(m_local.Get());
}

void ReportWatch::Info(const v3d_CUtilMsg& msg) {
    if (m_forward) m_forward->Info(msg);
}

void ReportWatch::Error(const v3d_CUtilMsg& msg) {
    if (m_warning != nullptr && msg.m_Code == m_warning->code) return Info(msg);
    // Set before the null check, so a failure counts even when nobody receives the report.
    m_failed = true;
    if (!m_forward) return;
    if (m_errors == Errors::AsInfo)
        m_forward->Info(msg);
    else
        m_forward->Error(msg);
}

}  // namespace base
