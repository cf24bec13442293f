// The check that the actor tests make of one bad configuration's reports.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "util/stream/msg_recorder.h"

/// At least one error was reported, one of them under a key that starts with code, and every one names
/// its place in the configuration file ("cfg.qlm..." as argument 0), but those whose key starts with a
/// non-empty placeless (a report of a part that knows no file). what names the case in failures.
inline void ExpectConfigReports(const MsgRecorder& rec, std::string_view code, const std::string& what,
                                std::string_view placeless = {}) {
    EXPECT_FALSE(rec.errors.empty()) << what;
    bool found = false;
    for (const auto& e : rec.errors) {
        const std::string key(e.msg.m_Code.View());
        found = found || key.starts_with(code);
        if (!placeless.empty() && key.starts_with(placeless)) continue;
        EXPECT_TRUE(e.msg.GetArg(0).View().starts_with("cfg.qlm"))
            << what << ": " << key << " at " << e.msg.GetArg(0).View();
    }
    EXPECT_TRUE(found) << what << " gives no " << code;
}

/// One of the three faults that a bad-data table gives each actor: its name, the configuration (null
/// when the actor has no field of that kind) and the key its report starts with.
struct BadConfig {
    const char* what;
    const char* config;
    std::string_view code;
};

/// The three faults: an empty chunk, a field of the wrong kind and a named actor that does not exist.
inline std::array<BadConfig, 3> BadConfigs(const char* wrongKind, const char* missingActor,
                                           std::string_view missingCode = "frm/actor/frm_admin.name_not_found") {
    return {{{"empty", "", "util/quilm/util_qlm_extract.field_not_found"},
             {"wrong kind", wrongKind, "util/quilm/util_qlm_access."},
             {"missing actor", missingActor, missingCode}}};
}
