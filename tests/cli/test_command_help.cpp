// Every command's usage line is built from what the command declares: each
// option and argument it reads, and each kind of file it takes, is on the
// usage line of its --help, of `quarrex --help` and of its usage mistakes;
// convert takes exactly what the format table reads and writes.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunProcess.h"
#include "commands/CommandLine.h"
#include "commands/Commands.h"
#include "exchange/FileFormats.h"

namespace zq::cli {
namespace {

using fixture::RunQuarrex;

// The usage paragraph of a --help: its first line and the indented lines
// that carry it on.
std::string UsageParagraph(const std::string& help) {
    std::istringstream in(help);
    std::string paragraph, line;
    if (std::getline(in, line)) paragraph = line;
    while (std::getline(in, line) && !line.empty() && line[0] == ' ') paragraph += "\n" + line;
    return paragraph;
}

// The words of a usage text: what stands between blanks, brackets, "|" and
// a trailing ":" ("[--water H | --no-water]" gives --water, H, --no-water).
std::set<std::string> Words(const std::string& text) {
    std::set<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if (c == ' ' || c == '\n' || c == '[' || c == ']' || c == '|') {
            if (!word.empty() && word.back() == ':') word.pop_back();
            if (word.size() > 3 && word.substr(word.size() - 3) == "...") word.resize(word.size() - 3);
            if (!word.empty()) words.insert(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// Blanks and line breaks as one blank, so a wrapped usage reads as one line.
std::string OneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    return out;
}

TEST(CommandHelp, EveryUsageLineShowsEveryDeclaredOptionAndFile) {
    const std::string top = OneLine(RunQuarrex({"--help"}).out);
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        const CommandShape shape = Describe(command);
        ASSERT_FALSE(shape.declared.empty());
        const auto help = RunQuarrex({command.name, "--help"});
        ASSERT_EQ(help.exitCode, 0) << help.err;
        const std::string usage = UsageParagraph(help.out);
        EXPECT_EQ(usage.rfind(std::string("usage: quarrex ") + command.name + " ", 0), 0u) << usage;
        const std::set<std::string> words = Words(usage);
        for (const Declared& d : shape.declared) {
            EXPECT_TRUE(words.count(d.name)) << d.name << " in\n" << usage;
            if (!d.value.empty()) {
                EXPECT_NE(OneLine(usage).find(d.name + " " + d.value), std::string::npos) << d.value << " in\n"
                                                                                          << usage;
            }
            for (const std::string& e : d.files) EXPECT_TRUE(words.count(e)) << d.name << " " << e << " in\n" << usage;
        }
        // The same line in the tool's own help and in a usage mistake.
        EXPECT_NE(top.find(std::string(command.name) + " " + shape.usage), std::string::npos) << shape.usage;
        const auto mistake = RunQuarrex({command.name, "--no-such-option"});
        EXPECT_EQ(mistake.exitCode, 64);
        EXPECT_NE(mistake.err.find(std::string("(usage: quarrex ") + command.name + " " + shape.usage + ")\n"),
                  std::string::npos)
            << mistake.err;
    }
}

TEST(CommandHelp, ConvertTakesWhatTheFormatTableReadsAndWrites) {
    for (const Command& command : Commands()) {
        if (std::string(command.name) != "convert") continue;
        const CommandShape shape = Describe(command);
        std::vector<std::string> in, out;
        for (const Declared& d : shape.declared) {
            if (d.name == "IN") in = d.files;
            if (d.name == "OUT") out = d.files;
        }
        EXPECT_EQ(in, FormatExtensions(FormatUse::Read));
        EXPECT_EQ(out, FormatExtensions(FormatUse::Write));
        // Each extension the table reads is taken (a missing file, not a
        // file of the wrong kind), each one it does not read refused.
        for (const std::string& e : FormatExtensions(FormatUse::Read)) {
            const auto r = RunQuarrex({"convert", "/nonexistent/in" + e, "/nonexistent/out.zytera"});
            EXPECT_EQ(r.err.find("not a terrain source"), std::string::npos) << e << ": " << r.err;
        }
        const auto r = RunQuarrex({"convert", "/nonexistent/in.webp", "/nonexistent/out.zytera"});
        EXPECT_EQ(r.exitCode, 64);
        EXPECT_NE(r.err.find("not a terrain source"), std::string::npos) << r.err;
        return;
    }
    FAIL() << "no convert command";
}

// The rules of the command line are kept by the parser, each with its own
// message: an option without the one it needs, one of two required, two that
// contradict.
TEST(CommandHelp, DeclaredRulesAreKeptByTheParser) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"clearance", "t.zytrack", "--size", "10x10"}, "--size needs --plot"},
        {{"render", "t.zytrack"}, "missing OUT"},
        {{"render", "t.zytrack", "o.png", "--views", "v.txt"}, "give OUT or --views, not both"},
        {{"trees", "t.zytrack", "o.zytrack", "--count", "1", "--per-kind", "1,1,1"}, "give --count or --per-kind"},
        {{"trace", "t.zytrack", "--samples", "--", "x"}, "--samples needs a value"},
    };
    for (const auto& c : cases) {
        const auto r = RunQuarrex(c.args);
        EXPECT_EQ(r.exitCode, 64) << c.args.front() << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace zq::cli
