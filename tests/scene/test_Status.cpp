#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <cctype>
#include <string>

#include "scene/Status.h"

namespace zq {
namespace {

TEST(Status, OkByDefaultWithNothingToSay) {
    const Status s;
    EXPECT_TRUE(s);
    EXPECT_TRUE(s.IsOk());
    EXPECT_EQ(s.Code(), StatusCode::Ok);
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(s.Text(), "");
}

// The message is the user's text: kept byte for byte, the file named before it.
TEST(Status, AFailureKeepsItsCodeMessageAndFile) {
    const Status file = Status::FileFailure("damaged terrain (truncated or impossible grid)", "/tmp/a b.zytera");
    EXPECT_FALSE(file);
    EXPECT_EQ(file.Code(), StatusCode::File);
    EXPECT_EQ(file.Message(), "damaged terrain (truncated or impossible grid)");
    EXPECT_EQ(file.Path(), "/tmp/a b.zytera");
    EXPECT_EQ(file.Text(), "/tmp/a b.zytera: damaged terrain (truncated or impossible grid)");

    const Status usage = Status::UsageMistake("--into applies to a .zytrack output");
    EXPECT_EQ(usage.Code(), StatusCode::Usage);
    EXPECT_EQ(usage.Text(), "--into applies to a .zytrack output");
}

// A reader of bytes cannot name the file; its caller names it once, and a
// file named deeper down (a track given by an option) is not renamed.
TEST(Status, AboutNamesTheFileOnlyWhereNoneIsNamed) {
    EXPECT_EQ(Status::FileFailure("not a valid Terragen terrain file").About("t.ter").Text(),
              "t.ter: not a valid Terragen terrain file");
    EXPECT_EQ(Status::FileFailure("not a track file", "track.zytrack").About("out.3ds").Path(), "track.zytrack");
    EXPECT_EQ(Status::Ok().About("x").Path(), "");
}

TEST(Result, HoldsAValueOrTheFailure) {
    const Result<int> value = 7;
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 7);
    EXPECT_TRUE(value.Error());

    const Result<int> failed = Status::FileFailure("no such file", "a.png");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.Error().Code(), StatusCode::File);
    EXPECT_EQ(failed.Error().Text(), "a.png: no such file");

    // A value that only moves moves out.
    Result<std::unique_ptr<int>> owned = std::make_unique<int>(3);
    const std::unique_ptr<int> taken = std::move(owned).Value();
    EXPECT_EQ(*taken, 3);
}

// Whether a line of source hands a failure's text back through a string
// parameter: any string named why, a string pointer named for a failure, or
// a string that is not const taken by reference under such a name.
bool ReportsThroughAString(const std::string& line) {
    // Read by hand rather than with <regex>: GCC 12 warns inside its regex
    // automaton under the sanitizer builds, where warnings are errors.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    const std::string type = "std::string";
    for (std::size_t at = line.find(type); at != std::string::npos; at = line.find(type, at + 1)) {
        std::size_t i = at + type.size();
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i >= line.size() || (line[i] != '*' && line[i] != '&')) continue;
        const char kind = line[i++];
        while (i < line.size() && isSpace(line[i])) ++i;
        std::size_t end = i;
        while (end < line.size() && isName(line[end])) ++end;
        const std::string name = line.substr(i, end - i);
        if (name == "why") return true;
        if (kind == '*' && (name == "error" || name == "problem" || name == "reason" || name == "failure" ||
                            name == "message"))
            return true;
        if (kind == '&' && (name == "error" || name == "problem" || name == "failure")) {
            std::size_t before = at;
            while (before > 0 && isSpace(line[before - 1])) --before;
            const bool isConst = before >= 5 && line.compare(before - 5, 5, "const") == 0 &&
                                 (before == 5 || !isName(line[before - 6]));
            if (!isConst) return true;
        }
    }
    return false;
}

TEST(Status, TheSourceCheckFindsEveryFormOfAStringOutParameter) {
    for (const char* line : {"bool Load(const std::string& path, std::string* why = nullptr);",
                             "bool Save(const std::string& path, std::string *error);",
                             "bool Parse(const std::string& text, Options& o, std::string& problem);",
                             "void Told(const std::string& why);"})
        EXPECT_TRUE(ReportsThroughAString(line)) << line;
    for (const char* line : {"Status Load(const std::string& path);", "void Failed(const std::string& reason);",
                             "std::string Message(const std::string& path, const std::string& error);",
                             "const std::string* input = nullptr;"})
        EXPECT_FALSE(ReportsThroughAString(line)) << line;
}

// Failures travel as a Status or a Result: no logic library hands what went
// wrong back through a string parameter filled in beside a bool.
TEST(Status, NoLogicLibraryReportsAFailureThroughAStringParameter) {
    std::string found;
    for (const char* library : {"scene", "geometry", "mesh", "editing", "document", "picture", "render", "exchange",
                                "generators", "workflow", "commands", "cli"}) {
        const std::filesystem::path folder = std::filesystem::path(ZQ_SOURCE_DIR) / library;
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp") continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
                if (ReportsThroughAString(line))
                    found += entry.path().lexically_relative(ZQ_SOURCE_DIR).string() + ":" + std::to_string(number) +
                             ": " + line + "\n";
        }
    }
    EXPECT_EQ(found, "") << "return a Status or a Result<T> instead";
}

}  // namespace
}  // namespace zq
