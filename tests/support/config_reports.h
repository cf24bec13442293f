// The check that the actor tests make of one bad configuration's reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "util/stream/msg_recorder.h"

/// At least one error was reported, one of them under a key that starts with code, and every one names
/// its place in the configuration file ("cfg.qlm..." as argument 0). what names the case in failures.
inline void ExpectConfigReports(const MsgRecorder& rec, std::string_view code, const std::string& what) {
    EXPECT_FALSE(rec.errors.empty()) << what;
    bool found = false;
    for (const auto& e : rec.errors) {
        const std::string key(e.msg.m_Code.View());
        found = found || key.starts_with(code);
        EXPECT_TRUE(e.msg.GetArg(0).View().starts_with("cfg.qlm"))
            << what << ": " << key << " at " << e.msg.GetArg(0).View();
    }
    EXPECT_TRUE(found) << what << " gives no " << code;
}
