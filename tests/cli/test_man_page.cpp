// The manual page describes what the tool has: every command, every option
// and every edit operation its --help lists, every file format of the
// format table, and groff reads it cleanly.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "RunProcess.h"
#include "exchange/FileFormats.h"

namespace zq {
namespace {

using fixture::RunQuarrex;

const std::string kManPage = std::string(ZQ_SOURCE_DIR) + "/docs/quarrex.1";

// The page's text with roff's escaped minus signs made plain.
std::string ManText() {
    const fixture::Bytes bytes = fixture::ReadFile(kManPage);
    std::string text(bytes.begin(), bytes.end());
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
    return text;
}

// The first word of each entry of a --help section ("Options:" ...), as
// "  --seed N   the random seed" gives "--seed"; an entry's further lines
// are indented deeper.
std::vector<std::string> SectionWords(const std::string& help, const std::string& title) {
    std::vector<std::string> words;
    std::istringstream in(help);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(title, 0) == 0) {
            inside = true;
        } else if (inside && line.rfind("  ", 0) == 0) {
            std::string word;
            std::istringstream(line) >> word;
            if (line[2] != ' ') words.push_back(word);
        } else {
            inside = false;
        }
    }
    return words;
}

TEST(ManPage, DescribesEveryCommandOptionAndOperation) {
    const std::string page = ManText();
    ASSERT_FALSE(page.empty());
    const auto top = RunQuarrex({"--help"});
    const std::vector<std::string> commands = SectionWords(top.out, "Commands:");
    ASSERT_GE(commands.size(), 10u) << top.out;
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        EXPECT_NE(page.find(".SS \"" + command + " "), std::string::npos) << "no section for the command";
        const auto help = RunQuarrex({command, "--help"});
        ASSERT_EQ(help.exitCode, 0);
        // The section of this command runs to the next one.
        const std::size_t from = page.find(".SS \"" + command + " ");
        const std::string section = page.substr(from, page.find(".SS", from + 4) - from);
        for (const std::string& option : SectionWords(help.out, "Options:")) {
            if (option != "--help") {
                EXPECT_NE(section.find(option), std::string::npos) << option;
            }
        }
        for (const std::string& form : SectionWords(help.out, "Operations")) {
            const std::string name = form.substr(0, form.find_first_of("=@"));
            EXPECT_NE(section.find(name), std::string::npos) << name;
        }
    }
}

// The page's FILE FORMATS lists the rows of the format table, in its order:
// each row's extensions, what it is called, whether it is read and written,
// and whether it is height data.
TEST(ManPage, ListsEveryRowOfTheFormatTable) {
    const std::string page = ManText();
    const std::size_t from = page.find(".SH \"FILE FORMATS\"");
    ASSERT_NE(from, std::string::npos);
    const std::string section = page.substr(from, page.find(".SH", from + 4) - from);
    std::size_t at = 0;
    for (const FileFormat& format : TerrainFormats()) {
        std::string extensions;
        for (const std::string& e : format.Extensions) extensions += (extensions.empty() ? "" : " ") + e;
        const std::string use = format.Read && format.Write ? "read and written" : format.Read ? "read" : "written";
        const std::string heights = format.HeightsOnly   ? "; height data"
                                    : format.OpenHeights ? "; also read as height data"
                                                         : "";
        const std::string entry = ".TP\n.B " + extensions + "\n" + format.Description + ": " + use + heights + ".\n";
        const std::size_t found = section.find(entry, at);
        EXPECT_NE(found, std::string::npos) << entry;
        if (found != std::string::npos) at = found + entry.size();
    }
    EXPECT_EQ(section.find(".TP", at), std::string::npos) << "an entry no row of the table has";
}

TEST(ManPage, GroffReadsItWithoutWarnings) {
    if (!std::filesystem::exists("/usr/bin/groff")) GTEST_SKIP() << "no groff";
    const auto r = fixture::RunProcess("/usr/bin/groff", {"-man", "-ww", "-z", kManPage});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace zq
