/// Writing numbers into the Quilm text of the sample's generated files: floats always with a "." or a
/// lower-case "e", so that they read back as floats, and transforms as their seven floats.
#pragma once

#include <cstdio>
#include <string>

inline std::string QlmFloat(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    std::string out = text;
    if (out.find_first_of(".e") == std::string::npos) out += ".";
    return out;
}

/// Translation x y z, then quaternion x y z w, separated by blanks.
inline std::string QlmTransf(float tx, float ty, float tz, float qx, float qy, float qz, float qw) {
    std::string out;
    for (const float v : {tx, ty, tz, qx, qy, qz, qw}) out += QlmFloat(v) + " ";
    out.pop_back();
    return out;
}
