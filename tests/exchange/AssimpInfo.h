/*
 * Runs the external assimp program on a file and turns its printed report into numbers that a test
 * can compare. RunAssimpInfo starts the program, keeps its text, reads the totals through
 * CountAfter and then takes the face count of each mesh from the table. A count of -1 means that
 * its label was not found.
 */
#pragma once

// Runs `assimp info` on a file and reads the counts it prints.

#include <sstream>
#include <string>
#include <vector>

#include "ExchangeTestUtil.h"
#include "RunProcess.h"

namespace zq::testutil {

struct AssimpInfo {
    bool ok = false;
    long meshes = -1, vertices = -1, faces = -1, materials = -1;
    std::vector<long> meshFaces;  // per mesh, in file order
    std::string output;
};

// The label must start a line, so the same word inside a line is not matched. The extra 1 skips
// the newline that was searched for, and stol passes over the padding before the number. It throws
// if no number follows.
inline long CountAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find("\n" + label);
    if (at == std::string::npos) return -1;
    return std::stol(text.substr(at + label.size() + 1));
}

// `assimp info FILE`, with post-processing (identical vertices joined).
inline AssimpInfo RunAssimpInfo(const std::string& assimp, const std::string& file) {
    AssimpInfo info;
    const auto run = fixture::RunProcess(assimp, {"info", file});
    // Stored before the exit code is checked, so a failed run still carries its text for the test
    // to print.
    info.output = run.out + run.err;
    if (run.exitCode != 0) return info;
    const std::string& t = run.out;
    info.meshes = CountAfter(t, "Meshes:");
    info.vertices = CountAfter(t, "Vertices:");
    info.faces = CountAfter(t, "Faces:");
    info.materials = CountAfter(t, "Materials:");
    // Lines like "    0 (TERA0000): [4 / 0 / 2 | triangle]".
    std::istringstream lines(t.substr(t.find("Meshes:  (name)") == std::string::npos ? 0 : t.find("Meshes:  (name)")));
    std::string line;
    // Drops the table's heading. The loop then ends at the first line that is not shaped like a
    // mesh entry.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const std::size_t open = line.find('('), close = line.find("):"), bar = line.find('|');
        if (open == std::string::npos || close == std::string::npos || bar == std::string::npos) break;
        // Searching backwards from the bar finds the slash before the face count: "[4 / 0 / 2 |
        // triangle]" gives 2.
        const std::size_t lastSlash = line.rfind('/', bar);
        info.meshFaces.push_back(std::stol(line.substr(lastSlash + 1)));
    }
    info.ok = info.faces >= 0;
    return info;
}

}  // namespace zq::testutil
