#pragma once

// The heights of a track or terrain file as `quarrex heights` prints them:
// one row of numbers per grid row, row 0 first.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "RunProcess.h"

namespace zq::fixture {

inline std::vector<std::vector<double>> QuarrexHeights(const std::string& path) {
    const auto r = RunQuarrex({"heights", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::vector<double>> rows;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        rows.emplace_back();
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) rows.back().push_back(std::stod(cell));
    }
    return rows;
}

}  // namespace zq::fixture
