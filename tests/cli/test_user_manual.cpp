// The user manual's command-line section lists what the tool has: every
// command quarrex --help names, and every extension convert reads and writes
// (the format table's).
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "Fixture.h"
#include "RunProcess.h"
#include "exchange/FileFormats.h"

namespace zq {
namespace {

std::string CommandLineSection() {
    const fixture::Bytes bytes = fixture::ReadFile(std::string(ZQ_SOURCE_DIR) + "/data/help/quarrex/index.htm");
    const std::string html(bytes.begin(), bytes.end());
    const std::size_t from = html.find("<h2 id=\"cli\">");
    if (from == std::string::npos) return {};
    return html.substr(from, html.find("<h2", from + 4) - from);
}

TEST(UserManual, CommandLineSectionListsEveryCommandAndFormat) {
    const std::string section = CommandLineSection();
    ASSERT_FALSE(section.empty());
    const auto help = fixture::RunQuarrex({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    std::istringstream in(help.out);
    bool commands = false;
    int listed = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == "Commands:") {
            commands = true;
        } else if (commands && line.rfind("  ", 0) == 0 && line[2] != ' ') {
            std::string name;
            std::istringstream(line) >> name;
            ++listed;
            EXPECT_NE(section.find("quarrex " + name + " "), std::string::npos) << name;
        } else if (commands && line.rfind("  ", 0) != 0) {
            commands = false;
        }
    }
    EXPECT_GE(listed, 10);
    // An extension stands on its own: ".tif" in ".tiff" does not count.
    const auto named = [&](const std::string& extension) {
        for (std::size_t at = section.find(extension); at != std::string::npos; at = section.find(extension, at + 1)) {
            const std::size_t end = at + extension.size();
            if (end == section.size() || !std::isalnum(static_cast<unsigned char>(section[end]))) return true;
        }
        return false;
    };
    for (const FileFormat& format : TerrainFormats())
        for (const std::string& extension : format.Extensions) EXPECT_TRUE(named(extension)) << extension;
}

}  // namespace
}  // namespace zq
