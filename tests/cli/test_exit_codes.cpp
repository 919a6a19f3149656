// Every failure a command meets comes to the user one way: its exit code is
// the failure's code (2 a file, 64 a usage mistake) and its line says what
// the failure says, the file first.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Fixture.h"
#include "RunProcess.h"
#include "commands/Commands.h"

namespace zq::cli {
namespace {

TEST(ExitCodes, EachKindOfOutcomeHasOneCode) {
    static_assert(ExitCode(StatusCode::Ok) == 0);
    static_assert(ExitCode(StatusCode::File) == 2);
    static_assert(ExitCode(StatusCode::Usage) == 64);
    EXPECT_EQ(kExitOk, 0);
    EXPECT_EQ(kExitLoadFailed, 2);
    EXPECT_EQ(kExitUsage, 64);
}

TEST(ExitCodes, ReportWritesTheFailureAsTheUserReadsIt) {
    std::ostringstream out, err;
    CommandContext ctx{{}, out, err};
    const Command convert{"convert", "", {}};

    EXPECT_EQ(Report(ctx, Status::FileFailure("damaged terrain (truncated or impossible grid)", "a b.zytera")), 2);
    EXPECT_EQ(err.str(), "quarrex: a b.zytera: damaged terrain (truncated or impossible grid)\n");

    err.str("");
    ctx.command = &convert;
    ctx.usage = "IN OUT";
    EXPECT_EQ(Report(ctx, Status::UsageMistake("--raw describes a .raw or .r16 grid, not this file", "h.png")), 64);
    EXPECT_EQ(err.str(),
              "quarrex convert: h.png: --raw describes a .raw or .r16 grid, not this file (usage: quarrex convert IN "
              "OUT)\n");

    err.str("");
    EXPECT_EQ(Report(ctx, Status::Ok()), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(), "");
}

// A reader's failure reaches the exit code unchanged: a file that is not
// what it claims is the file's (2), an option its format does not take is
// the user's (64).
TEST(ExitCodes, AReadersFailureDecidesTheExitCode) {
    const std::string dir = fixture::TempDir("cli-exit-codes");
    const std::string bad = fixture::WriteFile(dir + "/bad.zytera", {'N', 'O', 'P', 'E', 0, 0, 0, 0});
    fixture::ProcessResult r = fixture::RunQuarrex({"convert", bad, dir + "/out.png"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err, "quarrex: " + bad + ": not a terrain file (no TERA tag)\n");

    // Four floats, a 2 x 2 grid in metres: it has no value range to map.
    const std::string raw = fixture::WriteFile(dir + "/h.raw", fixture::Bytes(16, 0));
    r = fixture::RunQuarrex({"convert", raw, "--raw", "2x2:f32le", "--heights", "range:0,10", dir + "/out.zytera"});
    EXPECT_EQ(r.exitCode, 64) << r.err;
    EXPECT_NE(r.err.find(raw + ": a raw float grid has no fixed value range; give --heights fit:MIN,MAX or metres"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace zq::cli
