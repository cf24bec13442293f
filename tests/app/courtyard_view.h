// Where the sample courtyard's fixed camera puts a world point on a screenshot, for the tests of the
// real program that look for a place of the scene on a picture.
#pragma once

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "screenshot.h"

namespace {

/// Where the level's camera puts a world point on a picture of the size: read from the camera node
/// of the scene tree, with the view port's opening (1 across and 0.75 up at distance 1).
struct CourtyardView {
    double eye[3] = {};
    double q[4] = {};

    /// The view of the staged courtyard's scene tree.
    CourtyardView() : CourtyardView(StagedTree()) {}
    /// The view of the camera node of the scene tree given.
    explicit CourtyardView(const std::string& tree) {
        const auto at = tree.find("name \"camera\"");
        EXPECT_NE(at, std::string::npos);
        if (at == std::string::npos) return;
        EXPECT_EQ(std::sscanf(tree.c_str() + at, "name \"camera\" transl %lf %lf %lf quat %lf %lf %lf %lf", &eye[0],
                              &eye[1], &eye[2], &q[0], &q[1], &q[2], &q[3]),
                  7);
    }
    static std::string StagedTree() {
        std::ifstream in(std::string(VELMORA_SAMPLE) + "/init/data/config/client/world/courtyard.tre",
                         std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    /// Pixel column and row of the world point.
    std::array<int, 2> Pixel(const Shot& picture, double x, double y, double z) const {
        const double p[3] = {x - eye[0], y - eye[1], z - eye[2]};
        // The inverse rotation: v' = v + 2 w (u x v) + 2 u x (u x v) with u = -(qx, qy, qz).
        const double u[3] = {-q[0], -q[1], -q[2]};
        const double c[3] = {u[1] * p[2] - u[2] * p[1], u[2] * p[0] - u[0] * p[2], u[0] * p[1] - u[1] * p[0]};
        const double cc[3] = {u[1] * c[2] - u[2] * c[1], u[2] * c[0] - u[0] * c[2], u[0] * c[1] - u[1] * c[0]};
        double v[3];
        for (int i = 0; i < 3; ++i) v[i] = p[i] + 2 * q[3] * c[i] + 2 * cc[i];
        return {static_cast<int>((0.5 + 0.5 * v[0] / v[2]) * picture.width),
                static_cast<int>((0.5 + 0.5 * v[1] / (0.75 * v[2])) * picture.height)};
    }
};

/// The luma of a mean colour.
inline double Luma(const std::array<double, 3>& c) {
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

}  // namespace
